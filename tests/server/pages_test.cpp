// The pictures and pages that replies point to.
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

using PagesTest = ServerTest;

// Follows links and paths out of game replies and fetches them with the same HTTP client, as a
// player's device would. Full links are first checked to start with this server's address, then
// cut down to the path the client needs. The tests cover generated pictures, the upload form with
// its ticket and stored result, and the privacy page.
const std::string kPng("\x89PNG\r\n\x1a\n", 8);

uint32_t BigEndian(const std::string& s, size_t at) {
  // Each byte goes through uint8_t first, since a plain char of 0x80 or more may be negative and
  // would fill the upper bits when widened. Bytes 00 00 02 58 give 600. The caller makes sure that
  // four bytes exist at the offset.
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
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It must stop the test, because the substr below relies on it.
    ASSERT_EQ(link.rfind(base, 0), 0u) << link;
    auto res = client_->Get(link.substr(base.size()).c_str());
    ASSERT_TRUE(res) << link;
    EXPECT_EQ(res->status, 200) << link;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    // A PNG signature takes 8 bytes and the IHDR chunk 25, which makes 33. A longer body also
    // keeps the width read below within range.
    ASSERT_GT(res->body.size(), 33u);
    EXPECT_EQ(res->body.substr(0, 8), kPng) << link;
    // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type,
    // so it starts at 16.
    EXPECT_GT(BigEndian(res->body, 16), 0u) << "width";
  }
  // The fixture's database has this file name, and a path that climbs out of the picture folder
  // must not reach it.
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

  // Skips the 7 characters of "ticket=" and takes the rest, so the ticket has to be the last
  // parameter of the page's address.
  const std::string ticket = page.substr(page.find("ticket=") + 7);
  // Only the signature is real; the 64 bytes after it are filler, which is enough for the upload
  // to be accepted.
  const std::string picture = kPng + std::string(64, '\x01');
  auto upload = [&](const std::string& with_ticket, const std::string& bytes) {
    httplib::MultipartFormDataItems items = {
        {"uid", Uid(s), "", ""},
        {"ticket", with_ticket, "", ""},
        {"picture", bytes, "qr.png", "image/png"},
    };
    auto res = client_->Post("/page/wechatUpload", items);
    // With no response at all the result is -1, which matches none of the expected statuses.
    return res ? res->status : -1;
  };
  // Each refusal has just one thing wrong: a bad ticket with a good picture, then a good ticket
  // with a GIF. The empty link afterwards shows that neither was stored.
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

  // Start defaults to the same device as above, so this is the same player with a new token.
  Start();  // a new session: the old link no longer works
  auto expired = client_->Get(page.c_str());
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->status, 403);
}

TEST_F(PagesTest, ThePrivacyPageIsServedWhereContactUsPointsTo) {
  Answer contact = Post("/userCenter/contactUs", R"({"languageCode":0})", "");
  ASSERT_EQ(contact.code, 1);
  // The value is passed to the client as it stands, so it has to be a path on this server.
  auto res = client_->Get(contact.data()["privacyPolicyUrl"].GetString());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("<html>"), std::string::npos);
}

}  // namespace
}  // namespace tb::server::testing
