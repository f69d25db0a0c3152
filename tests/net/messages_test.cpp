// Every server message of the hub, from one table: what it sends, what an accepted reply
// stores, what a refusal does, how a transport error and a time-out are handled, and what its
// retry sends.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

using State = CommunicateState;
using Hub = CommunicationCenter;

constexpr char kArgUuid[] = "0f0e0d0c-0b0a-4908-8706-050403020100";

// Where a message's "uuid" comes from. With kNone the body has none. With kArg the caller gives
// it, and a retry must carry the same one. With kNew the hub draws it at each sending, so a retry
// carries another.
enum class Uuid { kNone, kArg, kNew };

// One row: how to send a message and what must follow from it. Rows are filled by position, so a
// field added in the middle shifts the values after it; fields with defaults stand last so that a
// row can stop early. The name becomes part of the test's name, where GoogleTest accepts letters,
// digits and underscores and no duplicates.
struct MessageCase {
  std::string name;
  std::function<Request(Hub&)> send;
  std::string path;
  std::vector<std::pair<std::string, char>> keys;
  bool loading;
  ErrorForm form;
  State Hub::*state;
  Uuid uuid;
  // The text put after "data" in an accepted reply. When it is empty, Reply leaves the member out,
  // so such a row also shows that the message passes without any data.
  std::string accepted_data;
  std::function<void(Hub&)> accepted;
  // A refusal: which code, and whether it still passes and shows "msg" in the notice.
  bool refused_passes = false;
  bool refused_notice = true;
  // A code can have a meaning of its own for one message, as 2 has for the start message, the game
  // start and the payment, so the default stays clear of it. The pay row uses 0, its answer for a
  // payment not yet confirmed.
  int refused_code = 5;
  // Checks values in the decrypted body, which the list of keys and types cannot do; null for rows
  // that need no such check.
  std::function<void(const rapidjson::Value&)> body_check = nullptr;
};

// Test listings name a case by its message instead of dumping its bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.path; }

// Built at the first call and kept, so both suites below draw on one table. A new row's reply
// should carry values unlike the fixture's record (uid 77, level 12, 3 lives), or its accepted
// check could pass with nothing stored.
const std::vector<MessageCase>& Cases() {
  static const std::vector<MessageCase> cases = {
      {"appstart",
       [](Hub& h) { return h.SendAppStartEventToServer(); },
       "/comm/appstart",
       {{"languageCode", 'n'}},
       true,
       ErrorForm::kStandardTimerFirst,
       &Hub::SendAppStartEventToServerState,
       Uuid::kNone,
       R"({"userInfo":{"uid":5,"token":"tok-1","gameNode":3},"isNewUser":1})",
       [](Hub&) {
         EXPECT_EQ(UserData::userinfo()->uid, 5);
         EXPECT_EQ(UserData::isNewUser(), 1);
         EXPECT_EQ(UserData::SessionToken(), "tok-1");
       },
       false,
       false},
      {"userInfo",
       [](Hub& h) { return h.GetUserInfo(); },
       "/userCenter/userInfo",
       {{"uid", 'n'}, {"languageCode", 'n'}},
       false,
       ErrorForm::kStandard,
       &Hub::GetUserInfoState,
       Uuid::kNone,
       R"({"userInfo":{"uid":78,"heartNum":4},"invite":true})",
       [](Hub&) {
         EXPECT_EQ(UserData::userinfo()->heartNum, 4);
         EXPECT_TRUE(UserData::invite());
       }},
      {"goodsView",
       [](Hub& h) { return h.SendGetPropInformation(); },
       "/props/goodsView",
       {},
       true,
       ErrorForm::kStandard,
       &Hub::GetPropInformationState,
       Uuid::kNone,
       R"({"Props":[{"goodsId":1,"goodsName":"x","goodsPrice":10,"gooodsNum":2}]})",
       [](Hub&) {
         // The fixture's catalogue has nine entries, so a size of 1 shows that the list was
         // replaced and not added to.
         ASSERT_EQ(UserData::propinformation()->size(), 1u);
         EXPECT_EQ((*UserData::propinformation())[0].gooodsNum, 2);
       }},
      {"signView",
       [](Hub& h) { return h.SendDailySignIn(); },
       "/gameReward/signView",
       {{"uid", 'n'}},
       true,
       ErrorForm::kNoticeOnlyPassed,
       &Hub::DailySignInState,
       Uuid::kNone,
       R"({"signList":[{"signDay":1,"signReward":5}],"sign":true,"signDay":2})",
       [](Hub&) {
         EXPECT_EQ(UserData::SignList()->size(), 1u);
         EXPECT_TRUE(UserData::sign());
         EXPECT_EQ(UserData::signDay(), 2);
       },
       true,
       false},
      {"gameLevelRewadView",
       [](Hub& h) { return h.SendGameLevelRewad(); },
       "/game/gameLevelRewadView",
       {{"uid", 'n'}},
       true,
       ErrorForm::kStandard,
       &Hub::GameLevelRewadState,
       Uuid::kNone,
       R"({"userGameLevelReward":[{"rewardName":"r","gameLevle":5,"isvodeo":1}]})",
       [](Hub& h) {
         EXPECT_EQ(h.GameLevelRewadCode, 1);
         EXPECT_EQ((*UserData::UserGameLevelReward())[0].gameLevle, 5);
       },
       true,
       false},
      {"getGoods",
       [](Hub& h) { return h.SendGoogelPurchasing(); },
       "/appGameGoods/getGoods",
       {{"uid", 'n'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::GoogelPurchasingState,
       Uuid::kNone,
       R"({"goods":[{"id":"1","goodsId":"com.x.pack","priceType":1}]})",
       [](Hub&) { EXPECT_EQ((*UserData::GoogleGoods())[0].goodsId, "com.x.pack"); }},
      {"appActivities",
       [](Hub& h) { return h.SendEventPopups(); },
       "/userCenter/appActivities",
       {{"uid", 'n'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::EventPopupsState,
       Uuid::kNone,
       R"({"activities":[]})",
       [](Hub&) {
         ASSERT_TRUE(UserData::activities().has_value());
         EXPECT_TRUE(UserData::activities()->empty());
       },
       true,
       false},
      {"taskView",
       [](Hub& h) { return h.SendDailyQuest(); },
       "/dailyTask/taskView",
       {{"uid", 'n'}},
       true,
       ErrorForm::kStandard,
       &Hub::DailyQuestState,
       Uuid::kNone,
       R"({"dailyTaskList":[{"taskId":3,"finished":1}]})",
       [](Hub&) { EXPECT_EQ((*UserData::DailyTask())[0].taskId, 3); }},
      {"taskReward",
       [](Hub& h) { return h.SendGetTaskReward(4, kArgUuid); },
       "/dailyTask/taskReward",
       {{"uid", 'n'}, {"taskId", 'n'}, {"uuid", 's'}},
       true,
       ErrorForm::kStandard,
       &Hub::GetTaskRewardState,
       Uuid::kArg,
       "",
       [](Hub& h) { EXPECT_EQ(h.RewardText, "ok"); },
       false,
       true,
       5,
       [](const rapidjson::Value& b) { EXPECT_EQ(b["taskId"].GetInt(), 4); }},
      {"sign",
       [](Hub& h) { return h.SendGetDailySignIn(kArgUuid); },
       "/gameReward/sign",
       {{"uid", 'n'}, {"signDay", 'n'}, {"uuid", 's'}},
       true,
       ErrorForm::kStandard,
       &Hub::GetDailySignInState,
       Uuid::kArg,
       R"({"userInfo":{"uid":77,"coin":99}})",
       [](Hub&) { EXPECT_EQ(UserData::userinfo()->coin, 99); }},
      {"gameStart",
       [](Hub& h) { return h.SendGameStart(); },
       "/game/gameStart",
       {{"uid", 'n'}, {"gamelevel", 'n'}, {"prop", 's'}},
       true,
       ErrorForm::kStandard,
       &Hub::GameStartState,
       Uuid::kNone,
       R"({"userInfo":{"uid":77,"heartNum":2},"hasRedPack":1,"bullion":30,"videoUnlock":1,
           "videoUnlockCount":3,"unlockCoin":50})",
       [](Hub&) {
         EXPECT_EQ(UserData::userinfo()->heartNum, 2);
         EXPECT_EQ(UserData::hasRedPack(), 1);
         EXPECT_EQ(UserData::bullion(), 30);
         EXPECT_EQ(UserData::videoUnlock(), 1);
         EXPECT_EQ(UserData::videoUnlockCount(), 3);
         EXPECT_EQ(UserData::unlockCoin(), 50);
       },
       false,
       true,
       5,
       [](const rapidjson::Value& b) {
         EXPECT_EQ(b["uid"].GetInt(), 77);
         EXPECT_EQ(b["gamelevel"].GetInt(), 12);
         // Send sets the boost list to {0, 1, 0}. Its three places go out as boosts 7, 8 and 9,
         // each followed by # and its value, so the 1 in the middle gives 8#1.
         EXPECT_STREQ(b["prop"].GetString(), "7#0_8#1_9#0");
       }},
      {"gameOver",
       [](Hub& h) { return h.SendGameOver(2, 0, 1, 0, 3); },
       "/game/gameOver",
       {{"uid", 'n'}, {"gamelevel", 'n'}, {"prop", 's'}, {"isPass", 'n'}},
       false,
       ErrorForm::kPanelFirst,
       &Hub::GameOverState,
       Uuid::kNone,
       "",
       [](Hub&) {},
       true,
       false,
       5,
       [](const rapidjson::Value& b) {
         // The arguments 2, 0, 1, 0, 3 are paired with the numbers 1, 3, 4, 6, 5 in that order. 6
         // stands before 5, so the last argument, 3, belongs to 5.
         EXPECT_STREQ(b["prop"].GetString(), "1#2_3#0_4#1_6#0_5#3");
         // Not an argument of SendGameOver: it is read from UserData::isPass, which Send has set
         // to 1.
         EXPECT_EQ(b["isPass"].GetInt(), 1);
       }},
      {"gameNext",
       [](Hub& h) { return h.SendGameNext(); },
       "/game/gameNext",
       {{"uid", 'n'}},
       true,
       ErrorForm::kStandard,
       &Hub::GameNextState,
       Uuid::kNone,
       R"({"UserGameLevel":13})",
       [](Hub&) {
         // This reply holds a level and no record. The level goes into gameNode, 12 becoming 13,
         // and the rest of the record must survive.
         EXPECT_EQ(UserData::userinfo()->gameNode, 13);
         EXPECT_EQ(UserData::userinfo()->heartNum, 3);  // nothing else changes
       }},
      {"gameReward",
       [](Hub& h) { return h.SendGetGameRewad(11); },
       "/game/gameReward",
       {{"uid", 'n'}, {"gamelevel", 'n'}, {"uuid", 's'}},
       true,
       ErrorForm::kStandard,
       &Hub::GetGameRewadState,
       Uuid::kNew,
       R"({"userInfo":{"uid":77,"balance":500}})",
       [](Hub& h) {
         EXPECT_EQ(h.levelrewardText, "ok");
         EXPECT_EQ(UserData::userinfo()->balance, 500);
       },
       true,
       true,
       5,
       [](const rapidjson::Value& b) { EXPECT_EQ(b["gamelevel"].GetInt(), 11); }},
      {"gameDefeat",
       [](Hub& h) { return h.SendResurrection(2, kArgUuid); },
       "/game/gameDefeat",
       {{"uid", 'n'}, {"type", 'n'}, {"uuid", 's'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::resurrectionState,
       Uuid::kArg,
       "",
       [](Hub&) {}},
      {"gameVideoView",
       [](Hub& h) { return h.SendGameVideoView(); },
       "/gameReward/gameVideoView",
       {{"uid", 'n'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::GameVideoViewState,
       Uuid::kNone,
       R"({"shopVideoInfo":[{"videoNum":1,"type":2}],"shopGoodsInfo":{"goodsId":4}})",
       [](Hub&) {
         EXPECT_EQ((*UserData::commoditys())[0].type, 2);
         EXPECT_EQ(UserData::shopGoodsInfo()->goodsId, 4);
       },
       true,
       true},
      {"RecoverTl",
       [](Hub& h) { return h.SendAddLife(1, kArgUuid); },
       "/gameReward/RecoverTl",
       {{"uid", 'n'}, {"uuid", 's'}, {"type", 'n'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::addlifeState,
       Uuid::kArg,
       "",
       [](Hub&) {}},
      {"RecoverTlView",
       [](Hub& h) { return h.SendLifeShop(); },
       "/gameReward/RecoverTlView",
       {{"uid", 'n'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::LifeShopState,
       Uuid::kNone,
       R"({"recoverTlCoin":30,"recoverTlNum":1,"recoverTlCount":2})",
       [](Hub&) { EXPECT_EQ(UserData::lifeshop()->recoverTlCoin, 30); }},
      {"buyProp",
       [](Hub& h) { return h.SendBuyBoost(3, kArgUuid); },
       "/props/buyProp",
       {{"uid", 'n'}, {"goodsId", 'n'}, {"goodsNum", 'n'}, {"uuid", 's'}},
       true,
       ErrorForm::kStandard,
       &Hub::BuyBoostState,
       Uuid::kArg,
       "",
       [](Hub&) {},
       false,
       true,
       5,
       [](const rapidjson::Value& b) {
         EXPECT_EQ(b["goodsId"].GetInt(), 3);
         // The amount is what entry 3 of the fixture's catalogue gives, 10 times 3, and not its
         // price of 15 or a plain 1.
         EXPECT_EQ(b["goodsNum"].GetInt(), 30);
       }},
      {"MyWallet",
       [](Hub& h) { return h.SendWallet(); },
       "/userCenter/MyWallet",
       {{"uid", 'n'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::WalletState,
       Uuid::kNone,
       R"({"rewardCount":1,"rewardCountToday":2,"userBullion":3})",
       [](Hub&) { EXPECT_EQ(UserData::wallet()->userBullion, 3); }},
      {"cashLogHistory",
       [](Hub& h) { return h.SendUserWallet(); },
       "/userCenter/cashLogHistory",
       {{"uid", 'n'}, {"languageCode", 'n'}},
       true,
       ErrorForm::kStandard,
       &Hub::UserWalletState,
       Uuid::kNone,
       R"({"cashList":[{"id":1,"rewardName":"a"}]})",
       [](Hub&) { EXPECT_EQ((*UserData::userWallet())[0].rewardName, "a"); }},
      {"exchangeView",
       [](Hub& h) { return h.SendWaysToConvert(); },
       "/userCenter/exchangeView",
       {{"uid", 'n'}, {"languageCode", 'n'}},
       true,
       ErrorForm::kNoticeThenStandard,
       &Hub::WaysToConvertState,
       Uuid::kNone,
       R"({"allCards":[{"cardId":2,"cardItems":[]}],"uploadwechat":"/up"})",
       [](Hub&) {
         EXPECT_EQ((*UserData::waysToConverts())[0].cardId, 2);
         EXPECT_EQ(UserData::uploadwechat(), "/up");
       }},
      {"exchange",
       [](Hub& h) { return h.SendConvert("acc#name", 2, "item-7", kArgUuid); },
       "/userCenter/exchange",
       {{"uid", 'n'},
        {"uuid", 's'},
        {"receiveAccounts", 's'},
        {"cardId", 'n'},
        {"itemId", 's'},
        {"languageCode", 'n'}},
       true,
       ErrorForm::kNoticeThenStandard,
       &Hub::ConvertState,
       Uuid::kArg,
       "",
       [](Hub& h) { EXPECT_EQ(h.ErrorText(), "ok"); },
       true,
       true},
      {"exchangeLog",
       [](Hub& h) { return h.SendForRecord(); },
       "/userCenter/exchangeLog",
       {{"uid", 'n'}, {"languageCode", 'n'}},
       true,
       ErrorForm::kStandard,
       &Hub::ForRecordState,
       Uuid::kNone,
       R"({"exchangeLog":[{"cardId":1,"cardName":"c"}]})",
       [](Hub&) { EXPECT_EQ((*UserData::forRecords())[0].cardName, "c"); },
       true,
       false},
      {"invite",
       [](Hub& h) { return h.SendGetGoldBar("CODE1"); },
       "/userCenter/invite",
       {{"uid", 'n'}, {"inviteCode", 's'}, {"languageCode", 'n'}, {"uuid", 's'}},
       true,
       ErrorForm::kStandard,
       &Hub::GetGoldBarState,
       Uuid::kNew,
       "",
       [](Hub&) {
         // With no "data" in the reply, its own code and msg are what is stored; the text lands in
         // the member mag.
         EXPECT_EQ(UserData::inviteReward().code, 1);
         EXPECT_EQ(UserData::inviteReward().mag, "ok");
       }},
      {"inviteView",
       [](Hub& h) { return h.SendInvitation(); },
       "/userCenter/inviteView",
       {{"uid", 'n'}, {"languageCode", 'n'}},
       true,
       ErrorForm::kNoticeOnly,
       &Hub::InvitationState,
       Uuid::kNone,
       R"({"inviteInfo":{"inviteCode":"ABC","inviteNumber":2,"disabled":false}})",
       [](Hub&) { EXPECT_EQ(UserData::inviteInfo()->inviteCode, "ABC"); }},
      {"contactUs",
       [](Hub& h) { return h.SendContacUs(); },
       "/userCenter/contactUs",
       {{"languageCode", 'n'}},
       true,
       ErrorForm::kStandard,
       &Hub::ContacUsState,
       Uuid::kNone,
       R"({"contactUs":[{"url":"https://x.test","name":"n"}],"privacyPolicyUrl":"https://p.test",
           "privacyPolicyName":"P"})",
       [](Hub&) {
         EXPECT_EQ((*UserData::contactUsWayslist())[0].name, "n");
         EXPECT_EQ(UserData::privacyPolicyUrl(), "https://p.test");
         EXPECT_EQ(UserData::privacyPolicyName(), "P");
       }},
      {"login",
       [](Hub& h) {
         return h.SendFaceBookLogIn("fb1", "Ann", "https://pic.test/a", "proof-of-fb1");
       },
       "/comm/login",
       {{"userInfo", 'o'}, {"languageCode", 'n'}},
       true,
       ErrorForm::kStandardLoggedOut,
       &Hub::LogInState,
       Uuid::kNone,
       R"({"loginUser":{"uid":90,"loginState":1,"token":"tok-2","tpname":"Ann"}})",
       [](Hub& h) {
         EXPECT_EQ(UserData::userinfo()->uid, 90);
         EXPECT_EQ(UserData::SessionToken(), "tok-2");
         EXPECT_EQ(h.ErrorText(), "ok");
       },
       true,
       true,
       5,
       [](const rapidjson::Value& b) {
         // The outer key list says no more than that userInfo is an object, so its members, their
         // order and their types are compared here.
         const auto keys = HubTest::KeysOf(b["userInfo"]);
         const std::vector<std::pair<std::string, char>> expected = {
             {"uid", 'n'},    {"tpid", 's'},   {"tpname", 's'},
             {"tpIcon", 's'}, {"tptype", 's'}, {"tpToken", 's'}};
         EXPECT_EQ(keys, expected);
         EXPECT_STREQ(b["userInfo"]["tpToken"].GetString(), "proof-of-fb1");
         EXPECT_STREQ(b["userInfo"]["tptype"].GetString(), "1");
         EXPECT_STREQ(b["userInfo"]["tpIcon"].GetString(), "https://pic.test/a");
       }},
      {"gameVideoReward",
       [](Hub& h) { return h.SendWatchStoreVideo(2, kArgUuid); },
       "/gameReward/gameVideoReward",
       {{"uid", 'n'}, {"type", 'n'}, {"uuid", 's'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::StoreVideoState,
       Uuid::kArg,
       "",
       [](Hub& h) {
         // Kind 2 passes StoreVideoState1 beside the message's common StoreVideoState.
         // StoreVideoState2 has to stay as it was, since it belongs to kind 4.
         EXPECT_EQ(h.StoreVideoState1, State::Passed);
         EXPECT_EQ(h.StoreVideoState2, State::Communicating);
       }},
      {"pay",
       [](Hub& h) { return h.SendPayInfo(kArgUuid, "receipt-1"); },
       "/appGameGoods/pay",
       {{"uid", 'n'}, {"orderDetail", 's'}, {"uuid", 's'}},
       true,
       ErrorForm::kNoticeAndPanelFirst,
       &Hub::PayInfoState,
       Uuid::kArg,
       "",
       [](Hub&) { EXPECT_FALSE(World::Current().settings().HasKey("payLoad")); },
       false,
       true,
       0},
      {"rouletteItem",
       [](Hub& h) { return h.SendTurntable(); },
       "/roulette/item",
       {{"languageCode", 'n'}, {"uid", 'n'}},
       true,
       ErrorForm::kStandard,
       &Hub::SendTurntableState,
       Uuid::kNone,
       R"({"luckRoundInfo":{"truntable":[{"id":1,"rewardName":"coins"}],"luckyCount":2,
           "luckyRoundDiskCount":5}})",
       [](Hub&) {
         EXPECT_EQ((*UserData::truntables())[0].rewardName, "coins");
         EXPECT_EQ(UserData::luckyCount(), 2);
         EXPECT_EQ(UserData::luckyRoundDiskCount(), 5);
       }},
      {"getLuckyReward",
       [](Hub& h) { return h.SendGetLuckyReward(kArgUuid); },
       "/roulette/getLuckyReward",
       {{"languageCode", 'n'}, {"uid", 'n'}, {"uuid", 's'}},
       true,
       ErrorForm::kStandard,
       &Hub::SendGetLuckyRewardState,
       Uuid::kArg,
       R"({"item":{"id":3,"rewardNum":10},"luckyCount":3,"luckyRoundDiskCount":5})",
       [](Hub&) {
         EXPECT_EQ(UserData::rotaryreward()->id, 3);
         // Here the counts stand directly in "data", not inside luckRoundInfo as in the
         // rouletteItem reply, yet they end up in the same two values of UserData.
         EXPECT_EQ(UserData::luckyCount(), 3);
         EXPECT_EQ(UserData::TurnTableMsg(), "ok");
       }},
  };
  return cases;
}

// The forms that open the notice when an error comes before the time-out. Afterwards the set is
// smaller, as kNoticeOnly and kNoticeOnlyPassed then show nothing, so the time-out test lists its
// forms itself and does not use this function.
bool LiveErrorShowsNotice(ErrorForm f) {
  return f == ErrorForm::kNoticeThenStandard || f == ErrorForm::kNoticeAndPanelFirst ||
         f == ErrorForm::kNoticeOnly || f == ErrorForm::kNoticeOnlyPassed;
}
// Written as an exclusion, so a form added to ErrorForm counts as showing the panel until it is
// named here. For example, kStandard gives the panel alone, kNoticeAndPanelFirst gives both, and
// kNoticeOnly gives just the notice.
bool LiveErrorShowsPanel(ErrorForm f) {
  return f != ErrorForm::kNoticeOnly && f != ErrorForm::kNoticeOnlyPassed;
}

// Runs each of its tests once per row, with the hub and the player record set up anew. The tests
// share one pattern: Send, then a reply, an error or a lapse of time, then a comparison of the
// state, the panels and the request's outcome with the row.
class Messages : public HubTest, public ::testing::WithParamInterface<MessageCase> {
 protected:
  const MessageCase& c() { return GetParam(); }
  // Prepares what some rows depend on, then sends the row's message. The saved receipt must exist
  // beforehand, or the pay row's check that it is gone would prove nothing; the boost list and
  // isPass feed the gameStart and gameOver bodies. The result is the newest recorded request, so
  // it must be taken before anything else is sent.
  const FakeHttpClient::Request& Send() {
    world_.settings().SetString("payLoad", "receipt-1");
    UserData::boostlist() = {0, 1, 0};  // striped chosen before the level
    UserData::isPass() = 1;
    request_ = c().send(hub());
    return http().last();
  }
  // The caller's handle on the message. It outlives a single HTTP request: it stays pending while
  // the retry panel waits, and the retry's reply settles it.
  Request request_;
  State StateNow() { return hub().*(c().state); }
  // Meant for rows whose body has an id, because RapidJSON asserts when a member is missing. The
  // text is copied out before the parsed body goes away.
  std::string UuidOf(const FakeHttpClient::Request& r) { return BodyOf(r)["uuid"].GetString(); }
};

TEST_P(Messages, SendsItsKeysInOrderWithTheirTypes) {
  // States start as Communicating, so the last check would hold even if sending did nothing to the
  // state. Starting from Passed proves that a send puts it back.
  hub().*(c().state) = State::Passed;
  const auto& request = Send();
  EXPECT_EQ(request.url, std::string(kBase) + c().path);
  EXPECT_EQ(request.path(), c().path);
  const auto body = BodyOf(request);
  EXPECT_EQ(KeysOf(body), c().keys);
  if (c().body_check) c().body_check(body);
  if (c().uuid == Uuid::kArg) {
    EXPECT_EQ(UuidOf(request), kArgUuid);
  }
  if (c().uuid == Uuid::kNew) {
    EXPECT_TRUE(std::regex_match(
        UuidOf(request), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                    "[0-9a-f]{12}")));
  }
  // The device field goes with the start message and no other.
  EXPECT_EQ(request.Field("device").has_value(), c().path == "/comm/appstart");
  EXPECT_EQ(LoadingShown(), c().loading);
  EXPECT_EQ(StateNow(), State::Communicating);
}

TEST_P(Messages, AcceptedReplyIsStoredAndPasses) {
  Send();
  Reply(c().path, 1, "ok", c().accepted_data);
  EXPECT_EQ(StateNow(), State::Passed);
  EXPECT_FALSE(LoadingShown());
  EXPECT_FALSE(RetryShown());
  c().accepted(hub());
  EXPECT_TRUE(request_.accepted());
  EXPECT_EQ(request_.msg(), "ok");
}

TEST_P(Messages, RefusedReply) {
  Send();
  Reply(c().path, c().refused_code, "nope", "{}");
  // State and outcome are separate. A row such as signView passes its state on a refusal, while
  // its request still reads refused, with the server's code and text.
  EXPECT_EQ(StateNow(), c().refused_passes ? State::Passed : State::Communicating);
  EXPECT_EQ(NoticeShown(), c().refused_notice);
  if (c().refused_notice) {
    EXPECT_EQ(NoticeText(), "nope");
  }
  EXPECT_FALSE(LoadingShown());
  if (c().path == "/comm/appstart") {
    // Its refusal offers to log in again: the same request goes on.
    EXPECT_TRUE(RetryShown());
    EXPECT_TRUE(request_.pending());
  } else {
    EXPECT_TRUE(request_.refused());
    EXPECT_EQ(request_.code(), c().refused_code);
    EXPECT_EQ(request_.msg(), "nope");
  }
  Advance(1.6);
  EXPECT_FALSE(NoticeShown()) << "the notice lasts 1.5 seconds";
}

TEST_P(Messages, TransportErrorFollowsItsForm) {
  Send();
  FailPending(c().path, "HTTP/1.1 502 Bad Gateway");
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(NoticeShown(), LiveErrorShowsNotice(c().form));
  EXPECT_EQ(RetryShown(), LiveErrorShowsPanel(c().form));
  if (RetryShown()) {
    EXPECT_EQ(RetryText(), "Cannot reach the server. Check your connection and try again.")
        << "not the transport's words";
    EXPECT_EQ(RetryButtonText(), "Click to retry");
  }
  // signView is the one row with kNoticeOnlyPassed: its state passes although nothing was stored
  // and its request counts as failed. The other rows stay Communicating after an error.
  EXPECT_EQ(StateNow(),
            c().form == ErrorForm::kNoticeOnlyPassed ? State::Passed : State::Communicating);
  // With the panel the request waits for the player; without it, it has failed for good.
  EXPECT_EQ(request_.outcome(), RetryShown() ? RequestOutcome::kPending : RequestOutcome::kFailed);
}

// The retry panel left any other way than its button (hidden, or replaced by another message's
// panel) ends the request as failed: its screen stops waiting.
TEST_P(Messages, ARetryPanelLeftAnotherWayFailsTheRequest) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "hidden");
    Send();
    FailPending(c().path);
    // signView and inviteView open no panel for an error, so they have nothing to leave. The skip
    // returns from the whole test in its first round.
    if (!RetryShown()) GTEST_SKIP() << "no retry panel for this message's errors";
    ASSERT_TRUE(request_.pending());
    if (replaced)
      Retry().Show("Other", "OK", [] {});
    else
      Retry().Hide();
    // Read at once, with no frame in between: closing or replacing the panel settles the request
    // within the call.
    EXPECT_TRUE(request_.failed());
    Retry().Hide();
  }
}

TEST_P(Messages, ErrorAfterTheTimeOutShowsOnlyWhatItsFormShowsUnconditionally) {
  Send();
  // By 20.05 seconds the time-out has put up its own panel. It is hidden before the error is
  // delivered, so whatever shows afterwards comes from the error. FailPending still finds the
  // request, which means the time-out leaves it with the HTTP client and its end can come in late.
  Advance(20.05);
  ASSERT_TRUE(RetryShown());
  EXPECT_EQ(RetryText(), "Connection timed out");
  Retry().Hide();
  FailPending(c().path);
  const ErrorForm f = c().form;
  // Fewer forms react than before the time-out. kStandard opens the panel for an early error but
  // not here, and kNoticeOnly loses its notice, while kNoticeAndPanelFirst still shows both.
  // kNoticeOnlyPassed no longer passes its state either.
  EXPECT_EQ(NoticeShown(),
            f == ErrorForm::kNoticeThenStandard || f == ErrorForm::kNoticeAndPanelFirst);
  EXPECT_EQ(RetryShown(), f == ErrorForm::kNoticeAndPanelFirst || f == ErrorForm::kPanelFirst);
  EXPECT_EQ(StateNow(), State::Communicating);
}

TEST_P(Messages, LateReplyIsIgnoredAndTheRetrySendsAgain) {
  const auto& first = Send();
  // The body and the id are taken now, while this request is the newest. After the retry last()
  // means another one, and the first is found again by its id.
  const std::string first_body = BodyOf(first).IsObject() ? first.Field("param").value() : "";
  const uint64_t first_id = first.id;
  Advance(25);
  // A well-formed reply with an accepting code, so that lateness is the one reason to ignore it.
  // If it were used, the state would pass.
  http().Respond(first_id, 200,
                 "{\"code\":1,\"msg\":\"late\",\"data\":" +
                     (c().accepted_data.empty() ? "{}" : c().accepted_data) + "}");
  Frame();
  EXPECT_EQ(StateNow(), State::Communicating);
  EXPECT_EQ(RetryText(), "Connection timed out");
  EXPECT_TRUE(RetryShown());

  Tap(kRetryButton);
  EXPECT_FALSE(RetryShown());
  ASSERT_EQ(SentTo(c().path), 2u);
  const auto& again = http().last();
  EXPECT_EQ(KeysOf(BodyOf(again)), c().keys);
  if (c().uuid == Uuid::kArg) {
    EXPECT_EQ(UuidOf(again), kArgUuid);
  }
  if (c().uuid == Uuid::kNew) {
    EXPECT_NE(UuidOf(again), UuidOf(http().request(first_id)));
  }
  // Rows with an id are checked through it above, and a kNew body is bound to differ. For the rest
  // the encrypted field is compared just as it was sent.
  if (c().uuid == Uuid::kNone && c().path != "/comm/appstart") {
    EXPECT_EQ(again.Field("param"), first_body) << "same message, same body";
  }
  EXPECT_TRUE(request_.pending()) << "the retry goes on with the same request";
  // Reply takes the oldest pending request of the path. The late answer has already used up the
  // first, so this one reaches the retry.
  Reply(c().path, 1, "ok", c().accepted_data);
  EXPECT_EQ(StateNow(), State::Passed);
  EXPECT_TRUE(request_.accepted());
}

// Makes one test per row and test body, named after the row, as in
// AllMessages/Messages.RefusedReply/signView, so that a failure or a filter points at one message.
INSTANTIATE_TEST_SUITE_P(AllMessages, Messages, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The messages whose state passes after every reply: screens and the start-up go on after them
// whatever the server said.
std::vector<MessageCase> CasesThatAlwaysPass() {
  // Rows are picked by refused_passes, so one that is added to the table or changed there joins or
  // leaves this suite by itself.
  std::vector<MessageCase> cases;
  for (const MessageCase& c : Cases())
    // A login's unreadable answer offers a retry instead (the server replaced the token).
    if (c.refused_passes && c.path != "/comm/login") cases.push_back(c);
  return cases;
}

// A suite of its own, so that the test below runs on the chosen rows alone. GoogleTest ties a
// TEST_P to the suite it names, so the tests of Messages are not repeated for this class.
class AlwaysPasses : public Messages {};

// Data of the wrong shape is refused (nothing stored, an error naming the message), but it
// holds the player up no more than a refusal does: the state passes and no retry panel opens.
TEST_P(AlwaysPasses, MalformedDataStoresNothingAndStillPasses) {
  Send();
  // Taken after the send, because Send itself writes the boost list and isPass; an earlier
  // snapshot could differ without the reply having stored anything.
  const std::string before = UserDataSnapshot();
  LogCapture log;
  Reply(c().path, 1, "ok", R"("not an object")");
  EXPECT_EQ(StateNow(), State::Passed);
  EXPECT_FALSE(RetryShown());
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(UserDataSnapshot(), before);
  // Two of them read nothing from "data", so there is nothing to refuse.
  if (c().path != "/game/gameOver" && c().path != "/userCenter/exchange") {
    // The state passes but the request fails: code that waits on the state goes on, while the
    // holder of the handle can tell that the reply was not usable.
    EXPECT_TRUE(request_.failed());
    // One single line has to be at error level and name both the path and "data". Separate
    // searches of the log could each be met by a different line.
    bool refused = false;
    for (const auto& line : log.lines())
      refused |= line.level == LogLevel::kError && line.text.find(c().path) != std::string::npos &&
                 line.text.find("\"data\"") != std::string::npos;
    EXPECT_TRUE(refused) << log.Joined();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryReplyPasses, AlwaysPasses, ::testing::ValuesIn(CasesThatAlwaysPass()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tb::testing

namespace tb::testing {
namespace {

// The table is reached by Message: each row must sit at its own message's place, and no two
// rows may share a path or a send operation.
TEST(MessageTable, EveryRowSitsAtItsMessageWithAPathOfItsOwn) {
  std::set<std::string_view> paths, names;
  // Counts the enumeration from 0 up to kCount, which therefore has to stay last, with no gaps in
  // the values before it.
  for (size_t i = 0; i < static_cast<size_t>(Message::kCount); ++i) {
    const MessageDef& def = MessageFor(static_cast<Message>(i));
    EXPECT_EQ(def.message, static_cast<Message>(i)) << def.name;
    EXPECT_TRUE(paths.insert(def.path).second) << def.path;
    EXPECT_TRUE(names.insert(def.name).second) << def.name;
  }
  // Catches rows beyond the last message, which the loop would not visit. The name is qualified
  // because the test class Messages above hides the function of that name in this scope.
  EXPECT_EQ(tb::Messages().size(), static_cast<size_t>(Message::kCount));
}

}  // namespace
}  // namespace tb::testing
