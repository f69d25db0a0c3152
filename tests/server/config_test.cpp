// The server's settings file: what it sets, what it leaves at the defaults, and the broken files
// it refuses with the place they are broken.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "server/server_config.h"

namespace tb::server::testing {
namespace {

// Tests the reading of the server's settings, mostly by altering the shipped file in one place.
// DefaultText reads that file, Changed edits it at a JSON pointer and writes it back as text, and
// ErrorOf parses the text and returns the error message, or an empty string on success. A refused
// case thus differs from a working file by a single member, and its message must name that member
// or the part holding it. Other tests check the shipped values, the forms of a player's text and
// the language codes.
std::string DefaultText() {
  std::ifstream in(ServerConfig::DefaultPath());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped settings with the member at `pointer` set to `json`, or removed when it is empty.
std::string Changed(const std::string& pointer, const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(DefaultText().c_str());
  if (json.empty()) {
    // Erasing an array element closes the gap, so taking out the last one leaves a shorter list
    // and not a null.
    rapidjson::Pointer(pointer.c_str()).Erase(doc);
  } else {
    // The value is built with the document's allocator because Set moves it into the document.
    // With an allocator of its own, its memory would be gone at the end of this block, before the
    // document is written out.
    rapidjson::Document value(&doc.GetAllocator());
    value.Parse(json.c_str());
    // Set adds a member that is not there yet, which is how a case can introduce a name the file
    // does not have.
    rapidjson::Pointer(pointer.c_str()).Set(doc, value);
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return buffer.GetString();
}

// The message of the ConfigError that reading throws; empty when it reads.
std::string ErrorOf(const std::string& text) {
  try {
    // Only a ConfigError becomes a message; an exception of another type leaves this function and
    // fails the test.
    ServerConfig::Parse(text);
  } catch (const ConfigError& e) {
    return e.what();
  }
  return {};
}

TEST(ServerConfig, TheShippedFileSetsEveryPartAndLeavesUnnamedValuesAtTheirDefaults) {
  const ServerConfig c = ServerConfig::Load(ServerConfig::DefaultPath());
  EXPECT_EQ(c.aes_key, "TbRup1682Vqy5520");
  EXPECT_EQ(c.max_param_bytes, 65536u);
  EXPECT_EQ(c.heart_capacity, 5);
  EXPECT_EQ(c.start_coin, 500);
  EXPECT_EQ(c.level_reward_per_level, 2);
  EXPECT_EQ(c.free_reward_levels, std::vector<int>{1});
  ASSERT_EQ(c.boosts.size(), 9u);
  EXPECT_EQ(c.boosts[6].name.en, "Multicolor Candy");
  EXPECT_EQ(c.boosts[6].pack, 1);
  ASSERT_EQ(c.tasks.size(), 3u);
  EXPECT_EQ(c.tasks[1].kind, TaskKind::kSpinWheel);
  EXPECT_EQ(c.tasks[2].kind, TaskKind::kShopVideos);
  EXPECT_EQ(c.sign_days.size(), 7u);
  ASSERT_EQ(c.wheel.size(), 10u);
  // Ids and positions differ by one here: index 9 holds the sector with id 10.
  EXPECT_EQ(c.wheel[9].id, 10);
  EXPECT_EQ(c.wheel[9].weight, 1);
  EXPECT_EQ(c.special_offer.reward_coins, 300);
  ASSERT_EQ(c.store_products.size(), 3u);
  EXPECT_EQ(c.store_products[1].gold_bars, 5);
  EXPECT_EQ(c.store_products[0].gold_bars, 0);
  ASSERT_EQ(c.ways.size(), 5u);
  EXPECT_EQ(c.ways[2].account, AccountForm::kNumberAndName);
  EXPECT_EQ(c.ways[4].account, AccountForm::kNone);
  EXPECT_FALSE(c.ways[4].needs_login);
  EXPECT_TRUE(c.ways[0].needs_login);
  EXPECT_EQ(c.ways[0].vouchers[0].new_user_num, 1);
  EXPECT_EQ(c.ways[0].vouchers[1].new_user_num, -1);
  EXPECT_EQ(c.ways[4].vouchers[0].coins, 1000);
  EXPECT_EQ(c.contact_ways.size(), 2u);

  // The comparison is with a default-built ServerConfig and not a number, so the test still holds
  // when that default changes.
  const ServerConfig without = ServerConfig::Parse(Changed("/levels/rewardPerLevel", ""));
  EXPECT_EQ(without.level_reward_per_level, ServerConfig().level_reward_per_level);
  // A whole section may be missing too, and its list then stays empty.
  const ServerConfig no_shop = ServerConfig::Parse(Changed("/shop", ""));
  EXPECT_TRUE(no_shop.shop_videos.empty());
}

TEST(ServerConfig, ABrokenFileIsRefusedNamingWhereItIsBroken) {
  struct Case {
    std::string pointer, json, where;
  };
  // The cases mix wrong types, figures out of range, an unknown name and lists of the wrong
  // length. Pointers use slashes, while messages use dots and brackets: /boosts/2/goodsId is
  // reported as boosts[2].goodsId. Removing /boosts/8 leaves eight of the nine boosts, so the
  // message names the list as a whole.
  const std::vector<Case> cases = {
      {"/lives/heartContainer", R"("5")", "lives.heartContainer"},
      {"/lives/heartContainer", "0", "lives.heartContainer"},
      {"/lives/refundOnWin", "1", "lives.refundOnWin"},
      {"/port", "1.5", "port"},
      {"/maxParamBytes", "0", "maxParamBytes"},
      {"/maxParamBytes", "-4", "maxParamBytes"},
      {"/aesKey", R"("short")", "aesKey"},
      {"/storeSecret", R"("")", "storeSecret"},
      {"/httpMaxThreads", "8", "httpMaxThreads"},
      {"/lives", "[]", "lives"},
      {"/levels/freeRewardLevels", R"(["1"])", "freeRewardLevels[0]"},
      {"/boosts/8", "", "boosts"},
      {"/boosts/2/goodsId", "7", "boosts[2].goodsId"},
      {"/boosts/2/gooodsNum", "0", "boosts[2].gooodsNum"},
      {"/dailyTasks/0/counts", R"("jumps")", "dailyTasks[0].counts"},
      {"/dailyTasks/0/target", "0", "dailyTasks[0].target"},
      {"/signIn/days", "[]", "signIn.days"},
      {"/wheel/sectors/0/weight", "-1", "wheel.sectors[0].weight"},
      {"/wheel/sectors/9", "", "wheel.sectors"},
      {"/shop/special/type", "2", "shop"},
      {"/exchange/ways/0/account", R"("both")", "ways[0].account"},
      {"/exchange/ways/0/cardItems/0/point", R"("x")", "ways[0].cardItems[0].point"},
      {"/exchange/ways/0/cardItems/0/point", "0", "ways[0].cardItems[0].point"},
      {"/storeProducts/0/coins", R"("500")", "storeProducts[0].coins"},
      // A player's text: one text, or both languages and nothing else.
      {"/boosts/0/goodsName", "3", "boosts[0].goodsName"},
      {"/boosts/0/goodsName", R"(["a", "b"])", "boosts[0].goodsName"},
      {"/dailyTasks/0/taskTitle", R"({"zh": "a"})", "dailyTasks[0].taskTitle"},
      {"/dailyTasks/0/taskTitle", R"({"en": "a"})", "dailyTasks[0].taskTitle"},
      {"/wheel/sectors/0/rewardName", R"({"zh": "a", "en": "b", "fr": "c"})",
       "wheel.sectors[0].rewardName"},
      {"/exchange/ways/0/describe", R"({"zh": 1, "en": "b"})", "ways[0].describe.zh"},
      {"/contact/privacyPolicyName", R"({"zh": "a", "en": null})", "privacyPolicyName.en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer + " = " + c.json);
    const std::string error = ErrorOf(Changed(c.pointer, c.json));
    // A broken file that was accepted fails here as well, because an empty message cannot contain
    // the place.
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
  EXPECT_NE(ErrorOf("{").find("not JSON"), std::string::npos);
  // This is valid JSON, but the top level has to be an object.
  EXPECT_FALSE(ErrorOf("[]").empty());
  // The unchanged file must read without error, or the refusals above could have a cause other
  // than the change.
  EXPECT_EQ(ErrorOf(DefaultText()), "");
}

TEST(ServerConfig, APlayersTextIsOneTextForBothLanguagesOrAnObjectNamingEach) {
  const ServerConfig one = ServerConfig::Parse(Changed("/boosts/0/goodsName", R"("Moves")"));
  EXPECT_EQ(one.boosts[0].name, (Text{"Moves", "Moves"}));
  // English comes first in this object and Chinese second, so the texts must be found by their
  // names and not by their order.
  const ServerConfig both =
      ServerConfig::Parse(Changed("/boosts/0/goodsName", R"({"en": "Moves", "zh": "步数"})"));
  EXPECT_EQ(both.boosts[0].name.In(Lang::kChinese), "步数");
  EXPECT_EQ(both.boosts[0].name.In(Lang::kEnglish), "Moves");
}

TEST(ServerConfig, TheLanguageCodeNamesChineseOrEnglishAndAnythingElseIsEnglish) {
  // The code is compared as text and not read as a number: "00" and " 0" would both be zero as
  // numbers, yet they give English.
  const std::vector<std::pair<std::string, Lang>> cases = {
      {"0", Lang::kChinese}, {"1", Lang::kEnglish},  {"", Lang::kEnglish},
      {"2", Lang::kEnglish}, {"00", Lang::kEnglish}, {" 0", Lang::kEnglish}};
  for (const auto& [code, lang] : cases) EXPECT_EQ(LangOfCode(code), lang) << '"' << code << '"';
}

}  // namespace
}  // namespace tb::server::testing
