// The daily rewards over real HTTP against the development server, with the ad stand-ins
// scripted by the configuration to play every video to its end: a new player signs in on day 1,
// spins the wheel, claims the finished wheel task and the ladder step of a won level, and each
// grant shows in the player record the server sends afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "data/user_data.h"
#include "engine/config.h"
#include "engine/node.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/ui_input.h"
#include "engine/ui_driver.h"
#include "kit/ui/layout.h"
#include "net/communication_center.h"
#include "scenes/game_layer.h"
#include "sdk/ad_stand_ins.h"
#include "server/game_server.h"
#include "server/server_config.h"
#include "shop/bonus_spin.h"
#include "startup/daily_quest.h"
#include "tests/harness/temp_dir.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

constexpr char kKey[] = "TbDev2026Key0001";
constexpr char kRows[] = "MapCanvas/RewardScreens/DailyQuest/Box/List/Viewport/Content";

class RewardsAgainstServer : public OverHttpTest {
 protected:
  RewardsAgainstServer() {
    SetLogToStderr(false);
    InstallUiInput(world_);
    InstallSpriteSizes(world_);
    server_ = std::make_unique<server::GameServer>(
        server::ServerConfig::Load(server::ServerConfig::DefaultPath()), dir_ / "server.sqlite",
        false);
    port_ = server_->Bind("127.0.0.1", 0);
    runner_ = std::thread([this] { server_->Run(); });
    server_->WaitUntilReady();
    hub_ = InstallGameLayer(
        world_, Config({{"server_base_url", "http://127.0.0.1:" + std::to_string(port_)},
                        {"aes_key", kKey},
                        {"admob_app_key", "ca-app-pub-0000000000000000~0000000001"},
                        {"admob_rewarded_id", "ca-app-pub-0000000000000000/0000000002"},
                        {"admob_interstitial_id", "ca-app-pub-0000000000000000/0000000003"},
                        {"facebook_ads_placement", "000000000000001_000000000000002"},
                        {"ironsource_app_key", "0000de01"},
                        {"ads_fill_rate", "1"},
                        {"ads_load_seconds", "0"},
                        {"ads_video_seconds", "0.3"},
                        {"ads_viewer", "watch"}}));
    Frame();
  }
  ~RewardsAgainstServer() override {
    world_.set_http(nullptr);
    server_->Stop();
    runner_.join();
  }

  bool Tap(const std::string& path) {
    Node* node = world_.Find(path);
    return node && node->active_in_hierarchy() && TapNode(world_, *node);
  }
  // Until `path` shows, with the ad stand-ins' reports delivered on the way.
  bool UntilShown(const std::string& path, double limit) {
    return UntilOnWallClock(
        [&] {
          AdStandIns::Of(world_).Flush();
          return Visible(path);
        },
        limit);
  }
  bool Visible(const std::string& path) {
    Node* node = world_.Find(path);
    return node && node->active_in_hierarchy();
  }
  // Sends through the hub and waits for the reply to be accepted.
  void Await(CommunicateState CommunicationCenter::*state) {
    ASSERT_TRUE(UntilOnWallClock([&] { return hub_->*state == CommunicateState::Passed; }, 15))
        << hub_->ErrorText();
  }
  userInfo Record() {
    hub_->GetUserInfo();
    [&] { Await(&CommunicationCenter::GetUserInfoState); }();
    return *UserData::userinfo();
  }

  TempDir dir_;
  std::unique_ptr<server::GameServer> server_;
  std::thread runner_;
  int port_ = 0;
};

TEST_F(RewardsAgainstServer, EachRewardOfTheDayReachesThePlayerRecord) {
  hub_->SendAppStartEventToServer();
  Await(&CommunicationCenter::SendAppStartEventToServerState);
  hub_->SendDailySignIn();
  Await(&CommunicationCenter::DailySignInState);
  ASSERT_TRUE(UserData::sign());
  ASSERT_EQ(UserData::signDay(), 1);
  // A won level 1, so that its ladder step can be claimed.
  hub_->SendGameStart();
  Await(&CommunicationCenter::GameStartState);
  UserData::isPass() = 1;
  hub_->SendGameOver(0, 0, 0, 0, 0);
  Await(&CommunicationCenter::GameOverState);
  hub_->SendGameLevelRewad();
  Await(&CommunicationCenter::GameLevelRewadState);
  ASSERT_EQ(hub_->GameLevelRewadCode, 1);
  UserData::invite() = true;

  Node* canvas = ui::CanvasRoot("MapCanvas");
  ui::Place(canvas, {0, 0}, {1080, 1920});
  InstallRewardScreens(canvas, *hub_);
  InstallBonusSpin(canvas, *hub_);
  Frame();

  // Day 1 of the sign-in.
  userInfo before = Record();
  ASSERT_TRUE(Visible("MapCanvas/RewardScreens/SignIn"));
  ASSERT_TRUE(Tap("MapCanvas/RewardScreens/SignIn/Box/Ok"));
  ASSERT_TRUE(UntilOnWallClock([&] { return !Visible("MapCanvas/RewardScreens/SignIn"); }, 15))
      << hub_->ErrorText();
  userInfo after = Record();
  EXPECT_GT(after.coin + after.balance, before.coin + before.balance) << "sign-in granted nothing";

  // A spin of the wheel, paid with a video.
  ASSERT_TRUE(Tap("MapCanvas/WheelButton"));
  ASSERT_TRUE(UntilOnWallClock([&] { return Visible("MapCanvas/BonusSpin"); }, 15));
  ASSERT_TRUE(UntilOnWallClock([&] { return Tap("MapCanvas/BonusSpin/Image/BuyPlay"); }, 5));
  ASSERT_TRUE(UntilShown("MapCanvas/BonusSpin/rewardWindow", 20)) << hub_->ErrorText();
  EXPECT_EQ(UserData::luckyCount(), 1);
  ASSERT_TRUE(Tap("MapCanvas/BonusSpin/rewardWindow/Close"));
  ASSERT_TRUE(Tap("MapCanvas/BonusSpin/Image/closeButton"));
  Frame();

  // The wheel task is finished now: its reward after a video.
  before = Record();
  ASSERT_TRUE(Tap("MapCanvas/DailyTaskButton"));
  ASSERT_TRUE(UntilOnWallClock([&] { return world_.Get(kRows).child_count() > 0; }, 15));
  Frame();
  std::string claim;
  Node& rows = world_.Get(kRows);
  for (size_t i = 0; i < rows.child_count(); ++i)
    if (Visible(rows.child(i)->Path() + "/GetButton")) claim = rows.child(i)->Path();
  ASSERT_FALSE(claim.empty()) << "no finished task to claim";
  ASSERT_TRUE(Tap(claim + "/GetButton"));
  ASSERT_TRUE(UntilShown(claim + "/NoButton", 20)) << hub_->ErrorText();
  ASSERT_TRUE(Tap("MapCanvas/RewardScreens/DailyQuest/rewardpanel/Box/Ok"));
  after = Record();
  EXPECT_GT(after.coin + after.balance, before.coin + before.balance) << "the task granted nothing";

  // The ladder step of level 1, claimed at once.
  before = after;
  ASSERT_TRUE(Tap("MapCanvas/RewardScreens/DailyQuest/Box/button2"));
  ASSERT_TRUE(
      UntilOnWallClock([&] { return world_.Find(std::string(kRows) + "/levelrewardEntry0"); }, 15));
  Frame();
  ASSERT_TRUE(Tap(std::string(kRows) + "/levelrewardEntry0/JumpButton"));
  ASSERT_TRUE(UntilOnWallClock(
      [&] { return Visible("MapCanvas/RewardScreens/DailyQuest/rewardpanel"); }, 15))
      << hub_->ErrorText();
  after = Record();
  EXPECT_GT(after.balance, before.balance) << "the ladder step granted no gold bars";
}

}  // namespace
}  // namespace tb::testing
