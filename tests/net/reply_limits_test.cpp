// What the hub keeps of replies that are too much or out of sense: every list a reply fills is
// cut to its first json::kMaxListItems items (with a log line naming it), and counts, days and
// prices below zero are refused with the notice of unreadable data, storing nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

using Hub = CommunicationCenter;

// One row of the oversized-list test: which request to send, which reply to give it, and how to
// count what was stored. A new list in a reply is covered by adding a row, with no new test body.
struct ListCase {
  const char* name;
  std::function<void(Hub&)> send;
  const char* path;
  std::string data;  // "LIST" stands for the oversized list
  const char* list;  // where it sits in the reply
  // One valid JSON element of the list, repeated until the list is far past the limit.
  std::string item;
  // A function and not a number, because the table is built before the reply exists and the count
  // has to be read after it.
  std::function<size_t()> kept;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ListCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.path; }

// Counts a list that was never stored as 0, so such a case fails its comparison instead of reading
// an empty optional.
template <class T>
size_t SizeOf(const std::optional<std::vector<T>>& list) {
  return list ? list->size() : 0;
}

// The table is built on the first call and shared after that. Its lambdas capture nothing, so no
// state passes from one case to the next through it.
const std::vector<ListCase>& ListCases() {
  static const std::vector<ListCase> cases = {
      {"goodsView", [](Hub& h) { h.SendGetPropInformation(); }, "/props/goodsView",
       R"({"Props":LIST})", "data.Props", R"({"goodsId":1})",
       [] { return SizeOf(UserData::propinformation()); }},
      {"signView", [](Hub& h) { h.SendDailySignIn(); }, "/gameReward/signView",
       R"({"signList":LIST,"sign":true,"signDay":1})", "data.signList", R"({"signDay":1})",
       [] { return SizeOf(UserData::SignList()); }},
      {"gameLevelRewadView", [](Hub& h) { h.SendGameLevelRewad(); }, "/game/gameLevelRewadView",
       R"({"userGameLevelReward":LIST})", "data.userGameLevelReward", R"({"gameLevle":5})",
       [] { return SizeOf(UserData::UserGameLevelReward()); }},
      {"getGoods", [](Hub& h) { h.SendGoogelPurchasing(); }, "/appGameGoods/getGoods",
       R"({"goods":LIST})", "data.goods", R"({"goodsId":"com.x.pack"})",
       [] { return SizeOf(UserData::GoogleGoods()); }},
      {"appActivities", [](Hub& h) { h.SendEventPopups(); }, "/userCenter/appActivities",
       R"({"activities":LIST})", "data.activities", R"({"id":1})",
       [] { return SizeOf(UserData::activities()); }},
      {"taskView", [](Hub& h) { h.SendDailyQuest(); }, "/dailyTask/taskView",
       R"({"dailyTaskList":LIST})", "data.dailyTaskList", R"({"taskId":3})",
       [] { return SizeOf(UserData::DailyTask()); }},
      {"gameVideoView", [](Hub& h) { h.SendGameVideoView(); }, "/gameReward/gameVideoView",
       R"({"shopVideoInfo":LIST})", "data.shopVideoInfo", R"({"videoNum":1})",
       [] { return SizeOf(UserData::commoditys()); }},
      {"cashLogHistory", [](Hub& h) { h.SendUserWallet(); }, "/userCenter/cashLogHistory",
       R"({"cashList":LIST})", "data.cashList", R"({"id":1})",
       [] { return SizeOf(UserData::userWallet()); }},
      {"exchangeView", [](Hub& h) { h.SendWaysToConvert(); }, "/userCenter/exchangeView",
       R"({"allCards":LIST})", "data.allCards", R"({"cardId":2})",
       [] { return SizeOf(UserData::waysToConverts()); }},
      {"exchangeViewItems", [](Hub& h) { h.SendWaysToConvert(); }, "/userCenter/exchangeView",
       R"({"allCards":[{"cardId":2,"cardItems":LIST}]})", "data.allCards[0].cardItems",
       R"({"id":"a"})",
       [] {
         // The oversized list sits inside the single card of the reply, so the count is taken from
         // the first stored card. If no card was stored the result is 0, which fails the test
         // without indexing an empty vector.
         const auto& ways = UserData::waysToConverts();
         return ways && !ways->empty() ? SizeOf((*ways)[0].cardItems) : 0;
       }},
      {"exchangeLog", [](Hub& h) { h.SendForRecord(); }, "/userCenter/exchangeLog",
       R"({"exchangeLog":LIST})", "data.exchangeLog", R"({"cardId":1})",
       [] { return SizeOf(UserData::forRecords()); }},
      {"contactUs", [](Hub& h) { h.SendContacUs(); }, "/userCenter/contactUs",
       R"({"contactUs":LIST})", "data.contactUs", R"({"name":"n"})",
       [] { return SizeOf(UserData::contactUsWayslist()); }},
      {"rouletteItem", [](Hub& h) { h.SendTurntable(); }, "/roulette/item",
       R"({"luckRoundInfo":{"truntable":LIST,"luckyCount":1,"luckyRoundDiskCount":5}})",
       "data.luckRoundInfo.truntable", R"({"id":1})",
       [] { return SizeOf(UserData::truntables()); }},
  };
  return cases;
}

// WithParamInterface adds only the parameter. HubTest already brings the gtest base class, which
// TestWithParam would bring a second time.
class OversizedList : public HubTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(OversizedList, KeepsTheFirstItemsAndSaysSo) {
  const ListCase& c = GetParam();
  std::string list = "[";
  // The comma goes before every item but the first: {"id":1} gives [{"id":1},{"id":1},... with no
  // trailing comma. The parentheses are needed, since without them the item would belong to the
  // else branch alone.
  for (int i = 0; i < 100000; ++i) list += (i ? "," : "") + c.item;
  list += "]";
  std::string data = c.data;
  // The search is case-sensitive, so keys such as "signList" don't match. A row without the LIST
  // mark makes replace throw std::out_of_range.
  data.replace(data.find("LIST"), 4, list);
  c.send(hub());
  // Created before the reply is delivered, so that the line logged while the reply is read falls
  // within its lifetime.
  LogCapture log;
  Reply(c.path, 1, "ok", data);
  EXPECT_EQ(c.kept(), json::kMaxListItems);
  // The closing quote is part of the match, so "data.allCards" can't pass for
  // "data.allCards[0].cardItems".
  EXPECT_TRUE(log.Contains(std::string("\"") + c.list + "\" holds more than")) << log.Joined();
}

// Names come from the name field because gtest needs them unique and free of slashes, while two
// rows share the path /userCenter/exchangeView.
INSTANTIATE_TEST_SUITE_P(EveryListMessage, OversizedList, ::testing::ValuesIn(ListCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The counts a reply carries beside its records: refused below zero like a record's fields.
TEST_F(HubTest, NegativeCountsBesideTheRecordsAreRefusedWithTheUnreadableNotice) {
  struct Case {
    std::function<void(Hub&)> send;
    const char* path;
    std::string data;
  };
  // The values cover both -1, just under the limit, and -2147483648, the lowest 32-bit integer,
  // which has no positive counterpart in that type.
  const std::vector<Case> cases = {
      {[](Hub& h) { h.SendDailySignIn(); }, "/gameReward/signView",
       R"({"signList":[],"sign":true,"signDay":-2147483648})"},
      {[](Hub& h) { h.SendGameStart(); }, "/game/gameStart",
       R"({"userInfo":{"uid":1},"bullion":-1})"},
      {[](Hub& h) { h.SendTurntable(); }, "/roulette/item",
       R"({"luckRoundInfo":{"truntable":[],"luckyCount":-1}})"},
      {[](Hub& h) { h.SendGetLuckyReward("u"); }, "/roulette/getLuckyReward",
       R"({"item":{"id":3},"luckyRoundDiskCount":-3})"},
      {[](Hub& h) { h.GetUserInfo(); }, "/userCenter/userInfo",
       R"({"userInfo":{"uid":1,"heartNum":-2147483648}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // Taken anew for each case and before the request, so a change made by sending would show as
    // well. It also catches a half-applied reply, such as a stored uid beside a refused bullion.
    const std::string before = UserDataSnapshot();
    c.send(hub());
    Reply(c.path, 1, "ok", c.data);
    EXPECT_EQ(UserDataSnapshot(), before);
    // The refusal may appear as a plain notice or in the retry panel, depending on the request.
    // Either will do, provided the text is the same.
    EXPECT_TRUE(NoticeShown() || RetryShown());
    EXPECT_EQ(NoticeShown() ? NoticeText() : RetryText(),
              "The server sent data the game cannot read");
    // Closes the panel so that it can't satisfy the RetryShown() check of the next case.
    Retry().Hide();
  }
}

// A session token that every request would carry in a header past what servers take is
// refused where it arrives, and the old one stays.
TEST_F(HubTest, AnOversizedSessionTokenIsRefusedAtLogin) {
  // One byte over the limit; the second login below uses exactly 1024, so the two together pin the
  // boundary.
  const std::string huge(1025, 'a');
  hub().SendAppStartEventToServer();
  Reply("/comm/appstart", 1, "ok", R"({"userInfo":{"uid":5,"token":")" + huge + R"("}})");
  EXPECT_EQ(UserData::SessionToken(), "");
  EXPECT_EQ(RetryText(), "The server sent data the game cannot read");
  Retry().Hide();
  hub().SendAppStartEventToServer();
  Reply("/comm/appstart", 1, "ok",
        R"({"userInfo":{"uid":5,"token":")" + std::string(1024, 'b') + R"("}})");
  EXPECT_EQ(UserData::SessionToken(), std::string(1024, 'b')) << "1024 bytes are still taken";
}

}  // namespace
}  // namespace tb::testing
