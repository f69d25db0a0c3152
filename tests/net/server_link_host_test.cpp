// The transport and the request timers reach the hub only through ServerLinkHost, and every
// single instance is found one way (FindSingleton).

#include "net/server_link_host.h"

#include <gtest/gtest.h>

#include "engine/mono_singleton.h"
#include "engine/ui/text.h"
#include "kit/localization.h"
#include "net/communication_center.h"
#include "net/network_communication.h"
#include "net/retry_panel.h"
#include "net/timeout_timer.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

// A host that is not the hub: what the lower pieces asked of it.
class StandInHost : public ServerLinkHost {
 public:
  void HideLoading() override { ++hide_loading_calls; }
  void ShowError(const std::string& text) override { notices.push_back(text); }
  int hide_loading_calls = 0;
  std::vector<std::string> notices;
};

class LinkHost : public GameTest {
 protected:
  LinkHost() {
    host_ = world_.CreateNode("Host")->AddComponent<StandInHost>();
    panel_ = RetryPanel::Build();
  }
  StandInHost* host_;
  RetryPanel* panel_;
};

TEST_F(LinkHost, Code9StopsThroughTheHostAndSilencesLaterTimeOuts) {
  NetworkCommunication::Instance()->SendPost("http://game.test/x", {{"param", "p"}}, nullptr,
                                             nullptr);
  NetworkCommunication::Instance()->SendPost(
      "http://game.test/y", {{"param", "p"}}, [](const WWWPostResult&) {}, nullptr);
  http().RespondPending("/y", 200, R"({"code":9,"msg":"account closed"})");
  Frame();
  EXPECT_TRUE(host_->ISCode_9);
  EXPECT_EQ(host_->hide_loading_calls, 1);
  EXPECT_TRUE(panel_->IsShown());
  EXPECT_EQ(panel_->text1->text(), "account closed");
  panel_->Hide();

  TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer();
  timer->ShowReminderWhenTimeout = true;
  timer->StartTiming(1);
  Advance(1.1);
  EXPECT_TRUE(timer->IsTimeout);
  EXPECT_TRUE(host_->notices.empty());
  EXPECT_FALSE(panel_->IsShown());
  EXPECT_EQ(host_->hide_loading_calls, 1);
}

TEST_F(LinkHost, ATimeOutWithoutRetryIsTheHostsNotice) {
  TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer();
  timer->ShowReminderWhenTimeout = true;
  timer->StartTiming(2);
  Advance(2.1);
  EXPECT_EQ(host_->hide_loading_calls, 1);
  EXPECT_EQ(host_->notices, std::vector<std::string>{Localization::Get(138)});
}

// The hub, the transport and the retry panel are each found the same way: kept while alive,
// searched again once destroyed, never two ways to two different answers.
TEST_F(LinkHost, OneLookupFindsEverySingleInstance) {
  EXPECT_EQ(FindSingleton<ServerLinkHost>(), host_);
  EXPECT_EQ(RetryPanel::Instance(), panel_);
  EXPECT_EQ(CommunicationCenter::Existing(), nullptr) << "a stand-in host is not a hub";

  host_->node().Destroy();
  panel_->node().Destroy();
  Frame();
  EXPECT_EQ(FindSingleton<ServerLinkHost>(), nullptr);
  EXPECT_EQ(RetryPanel::Instance(), nullptr) << "a retry panel is never made on first use";

  CommunicationCenter* hub = CommunicationCenter::Build();
  EXPECT_EQ(CommunicationCenter::Existing(), hub);
  EXPECT_EQ(CommunicationCenter::Instance(), hub);
  EXPECT_EQ(FindSingleton<ServerLinkHost>(), hub) << "the hub is the host";
  ASSERT_NE(RetryPanel::Instance(), nullptr) << "the hub brings its retry panel";
  EXPECT_EQ(&RetryPanel::Instance()->node(), hub->node().FindChild("RetryPanel"));
}

}  // namespace
}  // namespace tb::testing
