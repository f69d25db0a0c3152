// The level road over real HTTP against the development server: start-up to the map, a level
// won with its reward claimed and the next level opened, and a lost level retried.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/ui/ui_input.h"
#include "engine/ui_driver.h"
#include "kit/level/level_controller.h"
#include "kit/level/tutorial.h"
#include "kit/resources/resources_keeper.h"
#include "kit/view/board_view.h"
#include "net/communication_center.h"
#include "scenes/game.h"
#include "scenes/start.h"
#include "server/game_server.h"
#include "server/server_config.h"
#include "tests/harness/temp_dir.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

constexpr char kKey[] = "TbDev2026Key0001";
constexpr char kMap[] = "LevelsMap/CanvasMap/BackGround/LevelMap";
constexpr char kStart[] = "LevelsMap/CanvasMap/BackGround/StartGameButton";
constexpr char kSignIn[] = "LevelsMap/CanvasMap/RewardScreens/SignIn/Box/Ok";
constexpr char kPlay[] = "CanvasGlobal/MenuPlay/Image/Play";

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class LevelRoadAgainstServer : public OverHttpTest {
 protected:
  LevelRoadAgainstServer() {
    // The level flow as a player who has seen the tutorials (kit/level/tutorial.h).
    MarkAllTutorialsSeen(world_.settings());
    SetLogToStderr(false);
    InstallUiInput(world_);
    world_.scenes().Register("start", BuildStartScene);
    RegisterGameScene(world_);
    const int port = FreePort();
    // No activities: their pop-up would show on the first map only when its pictures beat the
    // map there, and the road taps the map.
    server::ServerConfig config = server::ServerConfig::Load(server::ServerConfig::DefaultPath());
    config.activities.clear();
    server_ = std::make_unique<server::GameServer>(config, dir_ / "server.sqlite", false);
    server_->Bind("127.0.0.1", port);
    runner_ = std::thread([this] { server_->Run(); });
    server_->WaitUntilReady();
    Install(port, kKey);
    world_.scenes().Load("start");
    Frame();
  }
  ~LevelRoadAgainstServer() override {
    world_.set_http(nullptr);
    if (server_) server_->Stop();
    if (runner_.joinable()) runner_.join();
  }

  bool Shown(const char* path) {
    Node* node = world_.Find(path);
    return node && node->active_in_hierarchy();
  }
  bool Tap(const char* path) {
    Node* node = world_.Find(path);
    return node && TapNode(world_, *node);
  }
  LevelController* Controller() { return LevelController::Instance(); }
  GameState State() { return Controller() ? Controller()->game_state() : GameState::kMap; }
  bool Until(const std::function<bool()>& condition, double seconds = 20) {
    return UntilOnWallClock(condition, seconds);
  }
  // From the start screen's Play to the level-start menu of the player's level.
  void ToLevelStart() {
    ASSERT_TRUE(Tap("StartCanvas/Panel/Play"));
    ASSERT_TRUE(Until([&] { return Shown(kMap); }));
    // A new player's first map of the day greets with the sign-in calendar.
    ASSERT_TRUE(Until([&] { return Shown(kSignIn); }, 5));
    ASSERT_TRUE(Tap(kSignIn));
    ASSERT_TRUE(Until([&] { return !Shown(kSignIn); }, 5));
    ASSERT_TRUE(Tap(kStart));
    ASSERT_TRUE(Until([&] { return Shown(kPlay); }, 5));
  }
  // Play on the level-start menu, until play begins.
  void StartLevel() {
    ASSERT_TRUE(Tap(kPlay));
    ASSERT_TRUE(Until([&] { return State() == GameState::kPlaying; }));
  }

  TempDir dir_;
  std::unique_ptr<server::GameServer> server_;
  std::thread runner_;
};

TEST_F(LevelRoadAgainstServer, AWonLevelClaimsItsRewardAndGoesOnToTheNext) {
  ToLevelStart();
  const int lives = ResourcesKeeper::Current().lives();
  StartLevel();
  EXPECT_EQ(ResourcesKeeper::Current().lives(), lives - 1);
  EXPECT_EQ(Controller()->level(), 1);
  // The board's animations run on game time: faster here, the network keeps its own pace.
  world_.set_time_scale(4);
  ASSERT_TRUE(Until(
      [&] {
        if (State() == GameState::kWin) return true;
        auto* view = world_.FindComponent<BoardView>();
        if (view && view->ready() && State() == GameState::kPlaying)
          view->PlayMove(*Controller()->Hint());
        return false;
      },
      120));
  world_.set_time_scale(1);
  const int balance = UserData::userinfo()->balance;
  const char* reward = "CanvasGlobal/MenuComplete/Image/Buttons/GetReward";
  ASSERT_TRUE(Until([&] { return Shown(reward); }, 5));
  ASSERT_TRUE(Until([&] { return Tap(reward); }, 2));
  // The reward, the next level, then the map goes on to level 2's start.
  ASSERT_TRUE(Until([&] { return Shown(kMap) && Shown(kPlay); }));
  EXPECT_GT(UserData::userinfo()->balance, balance);
  EXPECT_EQ(UserData::userinfo()->gameNode, 2);
  EXPECT_EQ(ResourcesKeeper::Current().current_level(), 2);
  EXPECT_EQ(CommunicationCenter::Existing()->GameOverState, CommunicateState::Passed);
}

TEST_F(LevelRoadAgainstServer, ALostLevelReportsItselfAndTheRetryStartsItAgain) {
  ToLevelStart();
  StartLevel();
  const int lives = UserData::userinfo()->heartNum;
  // The board's own loss is the kit's; here the level is given up where it stands.
  Controller()->SetGameState(GameState::kGameOver);
  const char* again = "CanvasGlobal/MenuFailed/Image/Buttons/Again";
  ASSERT_TRUE(Until([&] { return Shown(again); }, 5));
  ASSERT_TRUE(Until(
      [&] { return CommunicationCenter::Existing()->GameOverState == CommunicateState::Passed; }));
  ASSERT_TRUE(Until([&] { return Tap(again); }, 2));
  ASSERT_TRUE(Until([&] { return State() == GameState::kPlaying; }));
  EXPECT_EQ(Controller()->level(), 1);
  // The server charged the retry's life.
  EXPECT_EQ(UserData::userinfo()->heartNum, lives - 1);
}

}  // namespace
}  // namespace tb::testing
