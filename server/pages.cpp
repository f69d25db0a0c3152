/*
 * Builds complete HTML pages as strings. The public page functions write their own body markup and
 * hand it to Page, which adds the head, the style and the closing tags. Page inserts the body as
 * it is, so text from a caller has to pass through HtmlEscape first.
 */
#include "server/pages.h"

namespace tb::server {
namespace {

std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         HtmlEscape(title) +
         "</title>"
         "<style>body{font-family:sans-serif;max-width:40em;margin:2em auto;padding:0 1em;"
         "line-height:1.5}h1{color:#b5487a}</style></head><body>" +
         body + "</body></html>";
}

}  // namespace

// Works in one pass, so the ampersand of an entity just written is not escaped again. Both quote
// marks are replaced, which lets the result stand inside a quoted attribute.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The sentence about tokens also depends on MessageService::Run clearing the reply token before it
// stores an answer.
std::string PrivacyPage() {
  return Page("Privacy Policy",
              "<h1>Tile Bloom privacy policy</h1>"
              "<p>This development server keeps, for each player: a player number, the device "
              "description the game sends at start, the game's progress and balances, payout "
              "requests with the account entered for them, and an uploaded WeChat QR picture.</p>"
              "<p>Session tokens are stored only as a one-way hash. Nothing is shared with third "
              "parties. Delete the server's database file to remove all data.</p>");
}

std::string UploadPage(int64_t uid, const std::string& ticket, bool has_picture) {
  std::string state = has_picture ? "<p>A QR code is stored; a new upload replaces it.</p>"
                                  : "<p>No QR code is stored yet.</p>";
  // The form has no action, so the browser posts it back to the page's own address. The multipart
  // encoding is what makes it send the file's contents along with the hidden uid and ticket.
  return Page("WeChat QR code",
              "<h1>Upload your WeChat QR code</h1>" + state +
                  "<form method=\"post\" enctype=\"multipart/form-data\">"
                  "<input type=\"hidden\" name=\"uid\" value=\"" +
                  std::to_string(uid) +
                  "\">"
                  "<input type=\"hidden\" name=\"ticket\" value=\"" +
                  HtmlEscape(ticket) +
                  "\">"
                  "<p><input type=\"file\" name=\"picture\" accept=\"image/png,image/jpeg\"></p>"
                  "<p><button type=\"submit\">Upload</button></p></form>");
}

std::string MessagePage(const std::string& text) {
  return Page("Tile Bloom", "<h1>Tile Bloom</h1><p>" + HtmlEscape(text) + "</p>");
}

}  // namespace tb::server
