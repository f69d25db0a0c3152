/*
 * Plays the server's part in exchanges with the request hub and checks what the player, the stored
 * data and the log then show. Typically a test calls one of the hub's send operations, the fake
 * HTTP client holds the request, and Reply, Answer or FailPending finishes the oldest one waiting
 * on that path and runs a frame, after which states, panels and UserData can be read. A request
 * stays open until the test answers it, so replies can come out of order or not at all. Time moves
 * through Advance, which also runs down the notice.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/config.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "kit/localization.h"
#include "net/communication_center.h"
#include "net/network_communication_url.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

using State = CommunicateState;

class Hub : public HubTest {};

// Reaches each state through the pointer to member in its table row, so a new row is covered
// without a change here. Later tests lean on this start value: a state that still reads
// Communicating after a reply was not passed by it.
TEST_F(Hub, EveryStateStartsCommunicating) {
  for (const MessageDef& def : Messages())
    EXPECT_EQ(hub().*def.state, State::Communicating) << def.name;
  EXPECT_EQ(hub().StoreVideoState1, State::Communicating);
  EXPECT_EQ(hub().StoreVideoState2, State::Communicating);
  EXPECT_EQ(hub().GameLevelRewadCode, 0);
  EXPECT_FALSE(hub().ISCode_9);
}

TEST_F(Hub, UuidsAreFreshVersion4Texts) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = CommunicationCenter::uuid();
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

// The first timer to run out closes the notice. The first notice opens at 0 s and lasts 1.5 s; the
// second replaces its text at 1.0 s without extending it. At 1.45 s the panel is still up, and at
// 1.55 s it is gone, although the second text was up for about half a second.
TEST_F(Hub, NoticeIsNotQueued) {
  hub().ShowError("first");
  Advance(1.0);
  hub().ShowError("second");
  EXPECT_EQ(NoticeText(), "second");
  Advance(0.45);
  EXPECT_TRUE(NoticeShown());
  Advance(0.1);
  EXPECT_FALSE(NoticeShown()) << "closes with the earliest notice";
}

// This message has no members, so its plain body is shorter than one 16-byte AES block and is
// padded up to one. At two characters a byte that gives the 32 characters.
TEST_F(Hub, EmptyBodyIsOneEncryptedBlock) {
  hub().SendGetPropInformation();
  EXPECT_EQ(http().last().Field("param")->size(), 32u);
}

// The overlay keeps no count of the requests behind it. The replies come in the opposite order to
// the sends, to show that a state follows its own message while the overlay goes with whichever
// reply is first.
TEST_F(Hub, TwoRequestsInOneFrameShareTheOverlay) {
  hub().SendDailyQuest();
  hub().SendTurntable();
  ASSERT_EQ(http().requests().size(), 2u);
  Reply("/roulette/item", 1, "ok", R"({"luckRoundInfo":{"luckyCount":1}})");
  EXPECT_FALSE(LoadingShown()) << "the first reply hides the shared overlay";
  EXPECT_EQ(hub().SendTurntableState, State::Passed);
  EXPECT_EQ(hub().DailyQuestState, State::Communicating);
  Reply("/dailyTask/taskView", 1, "ok", R"({"dailyTaskList":[]})");
  EXPECT_EQ(hub().DailyQuestState, State::Passed);
}

// Reply picks the oldest pending request of the path, so the second call still finds one waiting.
// The repeated message is neither merged nor dropped, and the later reply's coin, 2, is the one
// that stays.
TEST_F(Hub, SameMessageTwiceBothRepliesCount) {
  hub().GetUserInfo();
  hub().GetUserInfo();
  Reply("/userCenter/userInfo", 1, "ok", R"({"userInfo":{"uid":77,"coin":1}})");
  EXPECT_EQ(hub().GetUserInfoState, State::Passed);
  Reply("/userCenter/userInfo", 1, "ok", R"({"userInfo":{"uid":77,"coin":2}})");
  EXPECT_EQ(UserData::userinfo()->coin, 2);
}

// Replies whose "data" has the wrong shape: an error line naming the message and the member,
// nothing stored, the retry panel instead of a screen that waits for ever.
TEST_F(Hub, WrongJsonTypesAreRefusedWithoutTouchingUserData) {
  struct Case {
    std::function<void()> send;
    std::string path;
    std::string data;
    std::string member;
  };
  // Each row breaks one thing: a text for a number, a good userInfo beside a bad invite, a missing
  // userInfo, a number beyond a 32-bit int (4294967296 is 2 to the power 32), an object for a
  // list, a fault deep in nested lists, and a "data" that is no object. The second row guards
  // against storing by halves: its coin of 1 is readable, yet must not be kept once the invite is
  // refused.
  const std::vector<Case> cases = {
      {[&] { hub().GetUserInfo(); }, "/userCenter/userInfo", R"({"userInfo":{"coin":"9"}})",
       "data.userInfo.coin"},
      {[&] { hub().GetUserInfo(); }, "/userCenter/userInfo",
       R"({"userInfo":{"coin":1},"invite":"yes"})", "data.invite"},
      {[&] { hub().GetUserInfo(); }, "/userCenter/userInfo", R"({"invite":true})", "data.userInfo"},
      {[&] { hub().SendGameStart(); }, "/game/gameStart",
       R"({"userInfo":{"uid":1},"bullion":4294967296})", "data.bullion"},
      {[&] { hub().SendGetPropInformation(); }, "/props/goodsView", R"({"Props":{"goodsId":1}})",
       "data.Props"},
      {[&] { hub().SendWaysToConvert(); }, "/userCenter/exchangeView",
       R"({"allCards":[{"cardItems":[{"point":"10"}]}]})", "data.allCards[0].cardItems[0].point"},
      {[&] { hub().SendWallet(); }, "/userCenter/MyWallet", R"("wallet")", "data"},
  };
  for (const Case& c : cases) {
    const userInfo before = *UserData::userinfo();
    const auto catalogue = UserData::propinformation();
    LogCapture log;
    c.send();
    Reply(c.path, 1, "ok", c.data);
    EXPECT_TRUE(log.Contains(c.path)) << log.Joined();
    // The quotes make the match exact: the last row expects "data" alone, which a longer name such
    // as "data.Props" would otherwise satisfy.
    EXPECT_TRUE(log.Contains("\"" + c.member + "\"")) << c.member << "\n" << log.Joined();
    EXPECT_EQ(json::ToJson(*UserData::userinfo()), json::ToJson(before)) << c.path;
    EXPECT_EQ(UserData::propinformation()->size(), catalogue->size());
    EXPECT_FALSE(UserData::invite());
    EXPECT_FALSE(UserData::waysToConverts().has_value());
    EXPECT_FALSE(UserData::wallet().has_value());
    EXPECT_TRUE(RetryShown()) << c.path;
    EXPECT_EQ(RetryText(), "The server sent data the game cannot read");
    EXPECT_FALSE(LoadingShown());
    // Without this the next round's RetryShown check could pass on this round's panel.
    Retry().Hide();
  }
  // The panel's retry sends the message again, and a good reply then passes.
  hub().GetUserInfo();
  Reply("/userCenter/userInfo", 1, "ok", R"({"userInfo":"x"})");
  EXPECT_EQ(hub().GetUserInfoState, State::Communicating);
  Tap(kRetryButton);
  Reply("/userCenter/userInfo", 1, "ok", R"({"USERINFO":{"UID":77,"Coin":5}})");
  EXPECT_EQ(hub().GetUserInfoState, State::Passed);
  EXPECT_EQ(UserData::userinfo()->coin, 5) << "members match without regard to case";
}

TEST_F(Hub, TheSessionTokenNeverReachesTheLog) {
  LogCapture log;
  hub().SendAppStartEventToServer();
  Reply("/comm/appstart", 1, "ok", R"({"userInfo":{"uid":5,"Token":"tok-XYZ-1"}})");
  hub().GetUserInfo();
  Reply("/userCenter/userInfo", 1, "ok", R"({"userInfo":{"uid":5,"token":"tok-XYZ-1"}})");
  hub().SendFaceBookLogIn("fb", "Ann", "");
  Reply("/comm/login", 1, "ok", R"({"loginUser":{"uid":5,"token":"tok-XYZ-2"}})");
  EXPECT_EQ(UserData::SessionToken(), "tok-XYZ-2");
  // Guards the next check, which would also pass if nothing had been logged.
  EXPECT_TRUE(log.Contains("SendFaceBookLogIn reply")) << "replies are logged";
  EXPECT_FALSE(log.Contains("tok-XYZ")) << log.Joined();
}

// With code 2 the panel takes its text from "msg", and its button opens updateUrl instead of
// sending again. So the count of start messages stays at 1 and the state does not pass.
TEST_F(Hub, AppStartCode2OffersTheUpdateAndStaysPut) {
  hub().SendAppStartEventToServer();
  Reply("/comm/appstart", 2, "Please update", R"({"updateUrl":"https://store.test/app"})");
  EXPECT_EQ(RetryText(), "Please update");
  EXPECT_EQ(RetryButtonText(), "Update now") << "in the player's language";
  EXPECT_FALSE(NoticeShown());
  Tap(kRetryButton);
  EXPECT_EQ(world_.platform().opened_urls(), std::vector<std::string>{"https://store.test/app"});
  EXPECT_EQ(hub().SendAppStartEventToServerState, State::Communicating);
  EXPECT_EQ(SentTo("/comm/appstart"), 1u);

  // A later screen may take over the update offer.
  std::string seen;
  hub().update_required = [&](const std::string& msg, const std::string& url) {
    seen = msg + "|" + url;
  };
  hub().SendAppStartEventToServer();
  Reply("/comm/appstart", 2, "Update", R"({"updateUrl":"https://store.test/b"})");
  EXPECT_EQ(seen, "Update|https://store.test/b");
}

TEST_F(Hub, AppStartRefusedOffersALoginAgain) {
  hub().SendAppStartEventToServer();
  Reply("/comm/appstart", 5, "Server busy");
  EXPECT_EQ(RetryText(), "Server busy");
  EXPECT_EQ(RetryButtonText(), "Log in again") << "in the player's language";
  Tap(kRetryButton);
  EXPECT_EQ(SentTo("/comm/appstart"), 2u);
}

TEST_F(Hub, AppStartSendsTheDeviceFieldAndItsSecretBeforeParam) {
  UserData::AndroidDeviceInfo() = R"({"model":"desk"})";
  hub().SendAppStartEventToServer();
  // A copy, since last() means the second request after the next send and these fields are still
  // needed for the comparison.
  const HttpFields form = http().last().form;
  ASSERT_EQ(form.size(), 3u);
  EXPECT_EQ(form[0], (std::pair<std::string, std::string>{"device", R"({"model":"desk"})"}));
  EXPECT_EQ(form[1].first, "deviceSecret");
  EXPECT_GE(form[1].second.size(), 16u);
  EXPECT_EQ(form[2].first, "param");
  // The secret is drawn once and kept: the next start sends the same one.
  hub().SendAppStartEventToServer();
  EXPECT_EQ(http().last().form[1], form[1]);
}

// The data of a refusal is read in part: sign turns from true to false, while the list of one day
// stays as it was.
TEST_F(Hub, RefusedSignViewKeepsTheCalendarButPasses) {
  UserData::SignList() = std::vector<DailySignIn>{{1, 5, 1, 1}};
  UserData::sign() = true;
  hub().SendDailySignIn();
  Reply("/gameReward/signView", 3, "no", R"({"sign":false})");
  EXPECT_FALSE(UserData::sign());
  EXPECT_EQ(UserData::SignList()->size(), 1u);
  EXPECT_EQ(hub().DailySignInState, State::Passed);

  // An accepted empty calendar is empty, not none.
  hub().SendDailySignIn();
  Reply("/gameReward/signView", 1, "ok", R"({"signList":[],"sign":true,"signDay":1})");
  ASSERT_TRUE(UserData::SignList().has_value());
  EXPECT_TRUE(UserData::SignList()->empty());
}

// Code 2 to a game start calls the add_life_check hook in place of the notice that a refusal such
// as code 5 shows. The overlay goes, but the state stays Communicating because no level has
// started.
TEST_F(Hub, GameStartWithoutLivesRunsTheAddLifeCheck) {
  int checks = 0;
  hub().add_life_check = [&] { ++checks; };
  hub().SendGameStart();
  Reply("/game/gameStart", 2, "No lives");
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(hub().GameStartState, State::Communicating);
  EXPECT_FALSE(LoadingShown());
  EXPECT_FALSE(NoticeShown());
}

// The code kept is the hub's own and not the server's: a reply of 4 is stored as 2, where an
// accepted one gives 1.
TEST_F(Hub, LevelRewardViewRefusedSetsCode2) {
  hub().SendGameLevelRewad();
  Reply("/game/gameLevelRewadView", 4, "x");
  EXPECT_EQ(hub().GameLevelRewadCode, 2);
  EXPECT_FALSE(UserData::UserGameLevelReward().has_value());
}

// A refusal and a transport error both clear loginState and keep the record. They differ in the
// state: the refusal passes it, while the error leaves it Communicating.
TEST_F(Hub, LoginRefusedOrFailedMarksThePlayerLoggedOut) {
  UserData::userinfo()->loginState = 1;
  hub().SendFaceBookLogIn("fb", "Ann", "");
  Reply("/comm/login", 3, "denied");
  EXPECT_EQ(UserData::userinfo()->loginState, 0);
  EXPECT_EQ(UserData::userinfo()->uid, 77) << "the record is kept";
  EXPECT_EQ(hub().LogInState, State::Passed);

  // Set back to 1, or the second half would find the 0 left by the first and prove nothing.
  UserData::userinfo()->loginState = 1;
  hub().SendFaceBookLogIn("fb", "Ann", "");
  FailPending("/comm/login");
  EXPECT_EQ(UserData::userinfo()->loginState, 0);
  EXPECT_EQ(hub().LogInState, State::Communicating);
}

// The server replaced the token with the login it could not report: the retry must fetch the
// new record, or the next request would carry the old token and end the session.
TEST_F(Hub, AnUnreadableLoginOffersARetryThatCompletesTheLogin) {
  UserData::SetSessionToken("old-token");
  Request login = hub().SendFaceBookLogIn("fb", "Ann", "");
  Reply("/comm/login", 1, "ok", R"({"loginUser":"not a record"})");
  ASSERT_TRUE(RetryShown());
  // The same handle stays pending while the panel is up and is accepted after the retry. The old
  // token stays in place until a readable record brings a new one.
  EXPECT_TRUE(login.pending());
  EXPECT_EQ(UserData::SessionToken(), "old-token");
  Tap(kRetryButton);
  ASSERT_EQ(SentTo("/comm/login"), 2u);
  Reply("/comm/login", 1, "welcome", R"({"loginUser":{"uid":77,"token":"new-token"}})");
  EXPECT_TRUE(login.accepted());
  EXPECT_EQ(UserData::SessionToken(), "new-token");
  EXPECT_EQ(hub().LogInState, State::Passed);
}

// A request ends with its owner: nothing bound to a gone owner is called, and a routine of the
// owner awaiting it ends; the hub still stores the reply.
TEST_F(Hub, ARequestEndsWithItsOwner) {
  Node* screen = world_.CreateNode("Screen");
  int called = 0;
  Request request = hub().Send(screen, Message::kTaskView);
  request.Then([&](const Request&) { ++called; });
  // The frame runs before the reply arrives, so the callback has lost its owner by then, while the
  // request itself carries on to its outcome.
  screen->Destroy();
  Frame();
  Reply("/dailyTask/taskView", 1, "ok", R"({"dailyTaskList":[]})");
  EXPECT_TRUE(request.accepted());
  EXPECT_EQ(called, 0);
  EXPECT_EQ(hub().DailyQuestState, State::Passed);

  Node* other = world_.CreateNode("Other");
  Request second = hub().Send(other, Message::kTaskView);
  // The counterpart with a living owner. The counter is still 0 here, so 10 means one call with an
  // accepted request; a second such call would make it 20, and another outcome would add 100.
  second.Then([&](const Request& r) { called += r.accepted() ? 10 : 100; });
  Reply("/dailyTask/taskView", 1, "ok", R"({"dailyTaskList":[]})");
  EXPECT_EQ(called, 10);
}

// The result stands beside "code" and "msg" and not inside "data", so the whole body is written
// out with Answer. An empty invite code is sent as an empty text, not left out.
TEST_F(Hub, InviteStoresTheTopLevelResult) {
  hub().SendGetGoldBar("");
  Answer("/userCenter/invite", R"({"code":1,"msg":"You got 5","result":7})");
  EXPECT_EQ(UserData::inviteReward().result, 7);
  EXPECT_EQ(UserData::inviteReward().mag, "You got 5");
  EXPECT_EQ(BodyOf(http().last())["inviteCode"].GetString(), std::string());
}

// The receipt saved under payLoad must outlive a payment that is not confirmed. Code 0 keeps it
// and leaves the state waiting; code 2 counts as confirmed, so the receipt is removed and the
// state passes.
TEST_F(Hub, PayCode0KeepsThePayloadAndCode2Confirms) {
  world_.settings().SetString("payLoad", "receipt-9");
  hub().SendPayInfo(CommunicationCenter::uuid(), "receipt-9");
  Reply("/appGameGoods/pay", 0, "not yet");
  EXPECT_EQ(world_.settings().GetString("payLoad"), "receipt-9");
  EXPECT_EQ(hub().PayInfoState, State::Communicating);
  hub().SendPayInfo(CommunicationCenter::uuid(), "receipt-9");
  Reply("/appGameGoods/pay", 2, "done");
  EXPECT_FALSE(world_.settings().HasKey("payLoad"));
  EXPECT_EQ(hub().PayInfoState, State::Passed);
}

TEST_F(Hub, StoreVideoOfKind4PassesTheGoldBarState) {
  hub().SendWatchStoreVideo(4, CommunicationCenter::uuid());
  Reply("/gameReward/gameVideoReward", 1, "ok");
  EXPECT_EQ(hub().StoreVideoState2, State::Passed);
  EXPECT_EQ(hub().StoreVideoState1, State::Communicating);
}

// A request that cannot be made sends nothing, and the player is told so instead of waiting
// behind a screen that never changes.
TEST_F(Hub, NothingIsSentWhenTheBodyCannotBeMade) {
  LogCapture log;
  UserData::propinformation().reset();  // the boost catalogue is not known yet
  // The amount to buy is looked up in the catalogue (30 for boost 3), so without it the body
  // cannot be completed.
  hub().SendBuyBoost(3, CommunicationCenter::uuid());
  EXPECT_TRUE(http().requests().empty());
  EXPECT_FALSE(LoadingShown());
  EXPECT_TRUE(log.Contains("boost no. 3")) << log.Joined();
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(NoticeText(), "The request could not be sent, please try again later");
  EXPECT_EQ(hub().BuyBoostState, State::Communicating);
  // Lets the first notice run out, so that the next one must come from the next failure.
  Advance(1.6);
  EXPECT_FALSE(NoticeShown());

  // Five characters cannot be an AES key, which has 16, 24 or 32 bytes. This time the encryption
  // fails, with the same result for the player.
  ServerLinkConfig::Set(kBase, "short");
  hub().SendDailyQuest();
  EXPECT_TRUE(http().requests().empty());
  EXPECT_FALSE(LoadingShown());
  EXPECT_TRUE(log.Contains("AES key"));
  EXPECT_TRUE(NoticeShown());

  Localization::LoadLanguage(Localization::kChinese);
  hub().SendDailyQuest();
  EXPECT_EQ(NoticeText(), "请求无法发送，请稍后再试");
}

TEST_F(Hub, ActivityPicturesArriveInActivityOrder) {
  std::vector<int> arrivals;
  // Records the places in order of arrival: 2, 0, 1. ActivityImages is ordered by place in the
  // list instead, and the flag goes up once the last missing picture is in.
  hub().on_activity_picture = [&](int i, const std::string&) { arrivals.push_back(i); };
  hub().SendEventPopups();
  Reply("/userCenter/appActivities", 1, "ok",
        R"({"activities":[{"imageUrl":"http://img.test/0.png"},{"imageUrl":"http://img.test/1.png"},
                          {"imageUrl":"http://img.test/2.png"}]})");
  EXPECT_EQ(hub().EventPopupsState, State::Passed) << "the pictures are not waited for";
  ASSERT_EQ(SentTo("/2.png") + SentTo("/0.png") + SentTo("/1.png"), 3u);
  http().RespondPending("/2.png", 200, "two");
  Frame();
  http().RespondPending("/0.png", 200, "zero");
  Frame();
  EXPECT_FALSE(hub().Isreday());
  http().RespondPending("/1.png", 200, "one");
  Frame();
  EXPECT_TRUE(hub().Isreday());
  EXPECT_EQ(hub().ActivityImages(), (std::vector<std::string>{"zero", "one", "two"}));
  EXPECT_EQ(arrivals, (std::vector<int>{2, 0, 1}));
}

TEST_F(Hub, ActivityPicturesThatFailOrDoNotExistLeaveTheFlagDown) {
  hub().SendEventPopups();
  Reply("/userCenter/appActivities", 1, "ok", R"({"activities":[]})");
  EXPECT_EQ(http().requests().size(), 1u) << "nothing to download";
  EXPECT_FALSE(hub().Isreday());

  hub().SendEventPopups();
  Reply(
      "/userCenter/appActivities", 1, "ok",
      R"({"activities":[{"imageUrl":"http://img.test/a.png"},{"imageUrl":"http://img.test/b.png"}]})");
  http().RespondPending("/a.png", 200, "a");
  // One failed picture is enough to keep the flag down, although the other one arrived.
  http().RespondPending("/b.png", 404, "");
  Frame();
  EXPECT_FALSE(hub().Isreday());
}

}  // namespace
}  // namespace tb::testing

namespace tb::testing {
namespace {

// Replaces the address and key that the fixture installed; the next request must use both. The
// trailing slash is dropped from the base address because message paths start with one, and
// joining them would otherwise give two in a row.
TEST_F(Hub, BaseAddressAndKeyComeFromTheConfiguration) {
  ServerLinkConfig::UseConfig(
      Config({{"server_base_url", "http://10.0.0.5:9000/"}, {"aes_key", "Another16CharKey"}}));
  EXPECT_EQ(NetworkCommunicationURL::DOMAIN_NAME(), "http://10.0.0.5:9000");
  hub().SendDailyQuest();
  EXPECT_EQ(http().last().url, "http://10.0.0.5:9000/dailyTask/taskView");
  EXPECT_NO_THROW(AESEncryption::Decrypt("Another16CharKey", *http().last().Field("param")));
}

}  // namespace
}  // namespace tb::testing
