// The client's request hub, over real HTTP, against the development server: all 32 messages in
// the order a player meets them, each one accepted.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "data/user_data.h"
#include "net/aes_encryption.h"
#include "net/communication_center.h"
#include "server/game_server.h"
#include "server/secrets.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

// Both the hub and FriendsCode encrypt with this key, so it must equal the one in the settings the
// server loads.
constexpr char kKey[] = "TbDev2026Key0001";

// Joins the real hub to a real server and watches both ends of each message. The hub's state
// fields tell when it has accepted a reply, and the server's observer records the path and code of
// what it answered. A step of the test counts as done when both agree.
class HubAgainstServer : public OverHttpTest {
 protected:
  // The observer is set before port_ has its value, which is fine because it touches only mutex_
  // and answers_, both built before running_.
  HubAgainstServer()
      : running_(server::ServerConfig::Load(server::ServerConfig::DefaultPath()),
                 [this](server::GameServer& server) {
                   server.set_observer([this](const std::string& path, int code) {
                     // Requests are answered while the test is polling, so the record is locked
                     // here and in both readers.
                     std::lock_guard<std::mutex> lock(mutex_);
                     answers_.emplace_back(path, code);
                   });
                 }),
        port_(running_.port()) {
    Install(port_, kKey);
  }
  // The connections close before the server stops, or it waits for their keep-alive to run out.
  ~HubAgainstServer() override { world_.set_http(nullptr); }

  // The server's reply code to the last request of `path`, once it has answered.
  int LastCode(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Searched from the newest entry back, because a path can occur twice: /game/gameStart is sent
    // two times and the second answer is the one wanted then.
    for (auto it = answers_.rbegin(); it != answers_.rend(); ++it) {
      if (it->first == path) return it->second;
    }
    return -1;
  }
  size_t Answered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_.size();
  }
  // A second player, made over plain HTTP, whose invitation code the hub's player enters.
  std::string FriendsCode() {
    httplib::Client client("127.0.0.1", port_);
    auto post = [&](const char* path, const std::string& body, const std::string& token,
                    const std::string& device) {
      httplib::Params form;
      if (!device.empty()) {
        form.emplace("device", device);
        form.emplace("deviceSecret", server::testing::DeviceSecretOf(device));
      }
      form.emplace("param", AESEncryption::Encrypt(kKey, body));
      auto res = client.Post(path, {{"Token", token}, {"appVersion", "0.1.0"}}, form);
      rapidjson::Document doc;
      doc.Parse(res ? res->body.c_str() : "{}");
      return doc;
    };
    // An empty token with a new device name makes the server create a player, separate from the
    // hub's, so the code entered later is not the hub player's own.
    rapidjson::Document start = post("/comm/appstart", "{}", "", "friend-device");
    const auto& info = start["data"]["userInfo"];
    return info["inviteCode"].GetString();
  }

  // What the observer writes is declared first: the server goes before it.
  std::mutex mutex_;
  std::vector<std::pair<std::string, int>> answers_;
  server::testing::RunningServer running_;
  // Declared after running_, from which it is initialised; members are built in the order of
  // declaration.
  int port_ = 0;
};

// Sends the messages one at a time and waits for each to be accepted, since later ones build on
// what earlier ones did on the server and in UserData.
TEST_F(HubAgainstServer, AllMessagesAreAcceptedInANormalFlow) {
  ASSERT_GT(port_, 0);
  ASSERT_TRUE(UserData::AndroidDeviceInfo().has_value());
  const std::string friends_code = FriendsCode();
  // The predicate keeps a reference to the hub's state, not a copy: the table is built before
  // anything is sent, and each poll must see the current value.
  auto passed = [](CommunicateState& state) {
    return [&state] { return state == CommunicateState::Passed; };
  };
  CommunicationCenter& h = *hub_;
  struct Step {
    const char* path;
    std::function<void()> send;
    std::function<bool()> done;
  };
  const std::string order = "GPA.hub-1", product = "com.quillbox.tilebloom_1.99";
  // Bought for the player the hub has become by then.
  const auto payload = [&] {
    // Runs when the pay step is sent, not when the table is built, because userinfo is filled by
    // the replies to earlier steps.
    return server::testing::SignedReceipt(order, product,
                                          std::to_string(UserData::userinfo()->uid));
  };
  // The order is part of the test. An attempt is started before it is continued or ended, the win
  // comes before its reward and the next level, the spin before the task reward, and the login
  // before the invitation, which is refused to a player who is not logged in.
  const std::vector<Step> steps = {
      {"/comm/appstart", [&] { h.SendAppStartEventToServer(); },
       passed(h.SendAppStartEventToServerState)},
      {"/userCenter/userInfo", [&] { h.GetUserInfo(); }, passed(h.GetUserInfoState)},
      {"/props/goodsView", [&] { h.SendGetPropInformation(); }, passed(h.GetPropInformationState)},
      {"/gameReward/signView", [&] { h.SendDailySignIn(); }, passed(h.DailySignInState)},
      {"/game/gameLevelRewadView", [&] { h.SendGameLevelRewad(); }, passed(h.GameLevelRewadState)},
      {"/appGameGoods/getGoods", [&] { h.SendGoogelPurchasing(); },
       passed(h.GoogelPurchasingState)},
      {"/userCenter/appActivities", [&] { h.SendEventPopups(); }, passed(h.EventPopupsState)},
      {"/dailyTask/taskView", [&] { h.SendDailyQuest(); }, passed(h.DailyQuestState)},
      {"/game/gameStart",
       [&] {
         // SendGameStart takes no arguments, so the choice of boosts is left in UserData
         // beforehand.
         UserData::boostlist() = {0, 1, 0};
         h.SendGameStart();
       },
       passed(h.GameStartState)},
      {"/game/gameDefeat", [&] { h.SendResurrection(1, CommunicationCenter::uuid()); },
       passed(h.resurrectionState)},
      {"/game/gameOver",
       [&] {
         // The result is also passed through UserData and has to be set before the send.
         UserData::isPass() = 1;
         h.SendGameOver(0, 0, 0, 0, 0);
       },
       passed(h.GameOverState)},
      {"/game/gameReward", [&] { h.SendGetGameRewad(UserData::userinfo()->gameNode); },
       passed(h.GetGameRewadState)},
      {"/game/gameNext", [&] { h.SendGameNext(); }, passed(h.GameNextState)},
      {"/roulette/item", [&] { h.SendTurntable(); }, passed(h.SendTurntableState)},
      {"/roulette/getLuckyReward", [&] { h.SendGetLuckyReward(CommunicationCenter::uuid()); },
       passed(h.SendGetLuckyRewardState)},
      {"/dailyTask/taskReward", [&] { h.SendGetTaskReward(2, CommunicationCenter::uuid()); },
       passed(h.GetTaskRewardState)},
      {"/gameReward/sign", [&] { h.SendGetDailySignIn(CommunicationCenter::uuid()); },
       passed(h.GetDailySignInState)},
      {"/gameReward/gameVideoView", [&] { h.SendGameVideoView(); }, passed(h.GameVideoViewState)},
      {"/gameReward/gameVideoReward",
       [&] { h.SendWatchStoreVideo(2, CommunicationCenter::uuid()); }, passed(h.StoreVideoState)},
      {"/game/gameStart",
       [&] {
         // A second attempt is opened and left running so that lives are not full when RecoverTl
         // is sent, as a full player is refused. The boosts are cleared so the first attempt's
         // choice is not sent again.
         UserData::boostlist() = {0, 0, 0};
         h.SendGameStart();
       },
       passed(h.GameStartState)},
      {"/gameReward/RecoverTlView", [&] { h.SendLifeShop(); }, passed(h.LifeShopState)},
      {"/gameReward/RecoverTl", [&] { h.SendAddLife(2, CommunicationCenter::uuid()); },
       passed(h.addlifeState)},
      {"/props/buyProp", [&] { h.SendBuyBoost(1, CommunicationCenter::uuid()); },
       passed(h.BuyBoostState)},
      {"/appGameGoods/pay", [&] { h.SendPayInfo(CommunicationCenter::uuid(), payload()); },
       passed(h.PayInfoState)},
      {"/userCenter/MyWallet", [&] { h.SendWallet(); }, passed(h.WalletState)},
      {"/userCenter/cashLogHistory", [&] { h.SendUserWallet(); }, passed(h.UserWalletState)},
      {"/userCenter/exchangeView", [&] { h.SendWaysToConvert(); }, passed(h.WaysToConvertState)},
      {"/comm/login",
       [&] {
         // The proof is made with the running server's own login secret, so it holds whatever
         // settings were loaded.
         h.SendFaceBookLogIn("fb-hub", "Ann", "https://example.com/a.png",
                             server::LoginProof(running_.server().config().login_secret, "fb-hub"));
       },
       passed(h.LogInState)},
      {"/userCenter/exchange",
       [&] { h.SendConvert("ann@example.com", 106, "g1", CommunicationCenter::uuid()); },
       passed(h.ConvertState)},
      {"/userCenter/exchangeLog", [&] { h.SendForRecord(); }, passed(h.ForRecordState)},
      {"/userCenter/inviteView", [&] { h.SendInvitation(); }, passed(h.InvitationState)},
      {"/userCenter/invite", [&] { h.SendGetGoldBar(friends_code); }, passed(h.GetGoldBarState)},
      {"/userCenter/contactUs", [&] { h.SendContacUs(); }, passed(h.ContacUsState)},
  };

  // A set, so the repeated /game/gameStart counts once: 33 steps give 32 paths.
  std::set<std::string> paths;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path);
    // Taken before the send. At the second /game/gameStart the hub's state may still be Passed
    // from the first, so the state alone could end the wait too early; the count shows that a new
    // answer was made.
    const size_t answered = Answered();
    step.send();
    // The count can rise before the hub has handled the reply, hence both conditions. A failure
    // stops the test here, since the remaining steps would fail only as a consequence.
    ASSERT_TRUE(UntilOnWallClock([&] { return step.done() && Answered() > answered; }))
        << "no accepted reply";
    // The hub's view is checked against the server's: the code it sent for this path must be 1 as
    // well.
    EXPECT_EQ(LastCode(step.path), 1);
    paths.insert(step.path);
  }
  EXPECT_EQ(paths.size(), 32u);
  EXPECT_EQ(UserData::userinfo()->loginState, 1);
  EXPECT_EQ(UserData::inviteReward().code, 1);
}

}  // namespace
}  // namespace tb::testing
