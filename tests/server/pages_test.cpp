// The pictures and pages that replies point to.
#include "tests/server/raw_client.h"
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

using PagesTest = ServerTest;

// Takes links out of replies and follows them with a plain HTTP client, the way the game or a
// browser would. Pictures must come back as PNG, the upload page must accept a picture only with
// the ticket from its own link, and the privacy page must open. The PNG signature below serves
// both sides: it is expected at the head of served pictures and put in front of the bytes that are
// uploaded. Its length is given explicitly.
const std::string kPng("\x89PNG\r\n\x1a\n", 8);

// Each byte goes through uint8_t first, because a plain char may be signed and a byte of 0x80 or
// more would spread its sign over the higher bits. Bytes 00 00 00 80 give 128. The caller must
// make sure that four bytes exist at the offset.
uint32_t BigEndian(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

TEST_F(PagesTest, EveryPictureAReplyNamesIsAPng) {
  Session s = Start();
  std::vector<std::string> links;
  Answer wheel = Send(s, "/roulette/item", "{\"languageCode\":0,\"uid\":" + Uid(s) + "}");
  links.push_back(wheel.data()["luckRoundInfo"]["truntable"][0]["image"].GetString());
  Answer ways = Send(s, "/userCenter/exchangeView", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}");
  links.push_back(ways.data()["allCards"][0]["icon"].GetString());
  Answer goods = Send(s, "/appGameGoods/getGoods", "{\"uid\":" + Uid(s) + "}");
  links.push_back(goods.data()["goods"][1]["goodsImage"].GetString());
  Answer invite = Send(s, "/userCenter/inviteView", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}");
  links.push_back(invite.data()["inviteInfo"]["inviteImage"].GetString());
  Answer activities = Send(s, "/userCenter/appActivities", "{\"uid\":" + Uid(s) + "}");
  links.push_back(activities.data()["activities"][0]["imageUrl"].GetString());

  const std::string base = "http://127.0.0.1:" + std::to_string(port_);
  for (const std::string& link : links) {
    // Links are absolute and must name this very server; the base is then cut off because the
    // client is already bound to the host and wants a path.
    ASSERT_EQ(link.rfind(base, 0), 0u) << link;
    auto res = client_->Get(link.substr(base.size()).c_str());
    ASSERT_TRUE(res) << link;
    EXPECT_EQ(res->status, 200) << link;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    // The signature takes 8 bytes and the IHDR chunk 25, so a picture with any content is longer
    // than 33. The check also covers the read of the width at offset 16.
    ASSERT_GT(res->body.size(), 33u);
    EXPECT_EQ(res->body.substr(0, 8), kPng) << link;
    EXPECT_GT(BigEndian(res->body, 16), 0u) << "width";
  }
  auto missing = client_->Get("/img/../server.sqlite");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(PagesTest, TheUploadPageStoresTheQrPictureForItsPlayerOnly) {
  Session s = Start();
  Answer ways = Send(s, "/userCenter/exchangeView", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}");
  const std::string page = ways.data()["uploadwechat"].GetString();
  auto form = client_->Get(page.c_str());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  EXPECT_NE(form->body.find("multipart/form-data"), std::string::npos);

  // Skips the 7 characters of "ticket=" and takes everything behind them, which works as long as
  // the ticket is the last parameter.
  const std::string ticket = page.substr(page.find("ticket=") + 7);
  // The signature is followed by filler, not by real PNG chunks; the upload is expected to pass
  // all the same.
  const std::string picture = kPng + std::string(64, '\x01');
  // As the page's form sends it: to the page's own address.
  auto upload = [&](const std::string& with_ticket, const std::string& bytes) {
    httplib::MultipartFormDataItems items = {
        {"uid", Uid(s), "", ""},
        {"ticket", with_ticket, "", ""},
        {"picture", bytes, "qr.png", "image/png"},
    };
    const std::string to = "/page/wechatUpload?uid=" + Uid(s) + "&ticket=" + with_ticket;
    auto res = client_->Post(to.c_str(), items);
    // A lost connection becomes -1, which equals none of the expected statuses.
    return res ? res->status : -1;
  };
  // Both refusals come before the good upload, so the empty weChatQrCode shows that neither stored
  // anything. The first has a wrong ticket, the second a right ticket but bytes that are not PNG.
  EXPECT_EQ(upload(std::string(64, '0'), picture), 403);
  EXPECT_EQ(upload(ticket, "GIF89a..."), 415);
  EXPECT_EQ(UserInfo(s).data()["userInfo"]["weChatQrCode"].GetStringLength(), 0u);
  ASSERT_EQ(upload(ticket, picture), 200);

  const std::string link = UserInfo(s).data()["userInfo"]["weChatQrCode"].GetString();
  const std::string base = "http://127.0.0.1:" + std::to_string(port_);
  ASSERT_EQ(link.rfind(base + "/upload/", 0), 0u) << link;
  auto stored = client_->Get(link.substr(base.size()).c_str());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, picture);

  Start();  // a new session: the old link no longer works
  auto expired = client_->Get(page.c_str());
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->status, 403);
}

TEST_F(PagesTest, AnUploadIsRefusedFromItsHeadersBeforeItsBodyIsSent) {
  Session s = Start();
  Answer ways = Send(s, "/userCenter/exchangeView", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}");
  const std::string page = ways.data()["uploadwechat"].GetString();
  const std::string valid = page.substr(page.find("/page/"));
  struct Case {
    const char* what;
    std::string target;
    // Only announced in Content-Length; no such body is ever produced.
    size_t length;
    // The spaces around the number match it in the status line and not inside some longer number.
    const char* status;
  };
  // The third case pairs a genuine ticket with another uid, so a ticket must count only for its
  // own player. The last goes one byte past the picture limit plus 64 KiB.
  const Case cases[] = {
      {"no ticket", "/page/wechatUpload", 1000, " 403 "},
      {"a forged ticket", "/page/wechatUpload?uid=" + Uid(s) + "&ticket=" + std::string(64, '0'),
       1000, " 403 "},
      {"another player's number",
       "/page/wechatUpload?uid=999&" + valid.substr(valid.find("ticket")), 1000, " 403 "},
      {"a picture over the limit", valid, config_.max_upload_bytes + 64 * 1024 + 1, " 413 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(port_);
    // Written by hand because an ordinary client would go on to send the body. The blank line ends
    // the headers, and the server has to answer at that point.
    client.Send("POST " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                "multipart/form-data; boundary=x\r\nContent-Length: " + std::to_string(c.length) +
                "\r\n\r\n");
    // Nothing of the body is sent: the answer comes from the headers alone.
    EXPECT_NE(client.ReadToClose().find(c.status), std::string::npos);
  }
}

TEST_F(PagesTest, ThePrivacyPageIsServedWhereContactUsPointsTo) {
  // Sent with an empty token: this message names no player, so it needs no session.
  Answer contact = Post("/userCenter/contactUs", R"({"languageCode":0})", "");
  ASSERT_EQ(contact.code, 1);
  auto res = client_->Get(contact.data()["privacyPolicyUrl"].GetString());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("<html>"), std::string::npos);
}

}  // namespace
}  // namespace tb::server::testing
