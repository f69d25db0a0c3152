/*
 * Turns a form body into a map of decoded names and values. ParseForm cuts the raw text at "&" and
 * each pair at its first "=", and decodes the halves only afterwards, so an escaped "%26" inside a
 * value does not split it. No input is refused.
 */
#include "server/form.h"

namespace tb::server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      // For "%41" this is 4 * 16 + 1 = 65, the letter A; the loop then skips both digits.
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);  // a stray "%" stays as it is
    }
  }
  return out;
}

}  // namespace

std::map<std::string, std::string> ParseForm(std::string_view body) {
  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string name = Decode(pair.substr(0, eq));
      std::string value =
          eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
      fields.emplace(std::move(name), std::move(value));
    }
    if (end == body.size()) break;
    start = end + 1;
  }
  return fields;
}

}  // namespace tb::server
