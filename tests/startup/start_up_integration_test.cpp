// The start-up road over real HTTP against the development server: from Play to the scene
// "game" (a stand-in here), and the same with the server down when Play is pressed.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "data/activity_pictures.h"
#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/settings.h"
#include "engine/ui/ui_input.h"
#include "engine/ui_driver.h"
#include "net/communication_center.h"
#include "net/retry_panel.h"
#include "scenes/start.h"
#include "server/game_server.h"
#include "server/server_config.h"
#include "tests/harness/temp_dir.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

constexpr char kKey[] = "TbDev2026Key0001";

// A loopback port that nothing listens on (bound once, then released).
int FreePort() {
  // The zero port in addr lets the kernel choose a free one, which getsockname then writes back.
  // The result is in host byte order.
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

// The constructor registers the scenes but loads none, and starts no server: each test decides
// whether the server or the start screen comes first.
class StartUpAgainstServer : public OverHttpTest {
 protected:
  StartUpAgainstServer() {
    SetLogToStderr(false);
    InstallUiInput(world_);
    world_.scenes().Register("start", BuildStartScene);
    world_.scenes().Register("game", [](World& w) { w.CreateNode("GameStandIn"); });
  }
  // The order matters: the world drops its HTTP client first, then Stop lets Run return, and only
  // then can the join finish. A thread still joinable when destroyed would end the whole process.
  // Both guards cover a test that ended before StartServer.
  ~StartUpAgainstServer() override {
    world_.set_http(nullptr);
    if (server_) server_->Stop();
    if (runner_.joinable()) runner_.join();
  }

  // Takes the port from the caller, so that a client can be pointed at it before the server
  // exists. The wait at the end keeps a following tap from racing the server thread.
  void StartServer(int port) {
    server_ = std::make_unique<server::GameServer>(
        server::ServerConfig::Load(server::ServerConfig::DefaultPath()), dir_ / "server.sqlite",
        false);
    server_->Bind("127.0.0.1", port);
    runner_ = std::thread([this] { server_->Run(); });
    server_->WaitUntilReady();
  }
  // Nothing has to listen on the port yet: the scene loads either way, and the first message goes
  // out on Play.
  void OpenStart(int port) {
    Install(port, kKey);
    world_.scenes().Load("start");
    Frame();
  }
  bool Tap(const char* path) {
    Node* node = world_.Find(path);
    return node && TapNode(world_, *node);
  }
  bool InGame() { return world_.Find("GameStandIn") != nullptr; }
  bool RetryShown() { return RetryPanel::Instance() && RetryPanel::Instance()->IsShown(); }

  // Declared first and so destroyed last: the directory holds the server's database file and must
  // outlive the server.
  TempDir dir_;
  std::unique_ptr<server::GameServer> server_;
  std::thread runner_;
};

TEST_F(StartUpAgainstServer, PlayReachesTheGameWithThePlayersRecordAndCatalogues) {
  const int port = FreePort();
  StartServer(port);
  OpenStart(port);
  // Starts at 1 so that the 0 read at the end proves the road wrote it; the default of -1 there
  // would give away a missing key.
  world_.settings().SetInt(LocalData::kTTtime, 1);
  ASSERT_TRUE(Tap("StartCanvas/Panel/Play"));
  // Real time, not stepped frames: the limit of 20 seconds has to cover every reply and the
  // one-second pause before the scene changes.
  ASSERT_TRUE(UntilOnWallClock([&] { return InGame(); }, 20));

  const CommunicationCenter& hub = *CommunicationCenter::Existing();
  EXPECT_EQ(hub.GameLevelRewadCode, 1);
  ASSERT_TRUE(UserData::userinfo().has_value());
  EXPECT_GT(UserData::userinfo()->uid, 0);
  EXPECT_FALSE(UserData::SessionToken().empty());
  EXPECT_TRUE(UserData::propinformation().has_value());
  EXPECT_TRUE(UserData::GoogleGoods().has_value());
  EXPECT_TRUE(UserData::activities().has_value());
  const LocalData& local = *LocalData::Instance();
  EXPECT_EQ(local.counts().heartContainer, UserData::userinfo()->heartContainer);
  // Rules out the comparison above passing with zero on both sides.
  EXPECT_GT(local.counts().heartContainer, 0);
  EXPECT_EQ(local.counts().gameNode, UserData::userinfo()->gameNode);
  EXPECT_EQ(world_.settings().GetInt(LocalData::kTTtime, -1), 0);
  EXPECT_FALSE(RetryShown());

  // The activity pictures the server serves arrive decoded for the pop-up.
  if (!UserData::activities()->empty()) {
    EXPECT_TRUE(UntilOnWallClock([] { return ActivityPictures::Current().Isreday(); }, 10));
  }
}

TEST_F(StartUpAgainstServer, WithTheServerDownPlayOffersARetryThatGoesOnOnceItIsUp) {
  // The port is picked before anything listens, so Play fails against the same address where the
  // server later comes up.
  const int port = FreePort();
  OpenStart(port);
  ASSERT_TRUE(Tap("StartCanvas/Panel/Play"));
  ASSERT_TRUE(UntilOnWallClock([&] { return RetryShown(); }, 20)) << "never a silent wait";
  EXPECT_FALSE(InGame());

  StartServer(port);
  // The retry button alone has to carry the road on; Play is not pressed again.
  ASSERT_TRUE(Tap("CommunicationCenter/RetryPanel/Panel/Button"));
  ASSERT_TRUE(UntilOnWallClock([&] { return InGame(); }, 20));
  EXPECT_FALSE(RetryShown());
}

}  // namespace
}  // namespace tb::testing
