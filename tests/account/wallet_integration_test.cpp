// The wallet screens against the development server over real HTTP: exchange requests in the
// history from review to done or failed (the bars back on failure), an invitation code entered,
// the own code copied, and the language the next request names.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "account/fb_manager.h"
#include "account/for_record_panel.h"
#include "account/get_gold_bars_panel.h"
#include "account/invite_friend_panel.h"
#include "account/language_panel.h"
#include "account/login_gate.h"
#include "account/user_wallet_panel.h"
#include "data/user_data.h"
#include "engine/config.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "kit/localization.h"
#include "kit/ui/layout.h"
#include "net/aes_encryption.h"
#include "net/communication_center.h"
#include "sdk/facebook_login_stand_in.h"
#include "testing/http_test_server.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

// Runs the client's own message hub over real HTTP against a server started in the same process,
// and checks the server's decisions together with what the screens show. The fixture starts the
// server, points the client at a relay in front of it, sends app start and then logs in, so a test
// body begins with a logged-in player. Replies arrive through real sockets, so requests are
// awaited on the wall clock before their results are read from UserData, a panel or the hub. The
// server's own clock can be moved on, which is how reviews end without waiting.
constexpr char kKey[] = "TbDev2026Key0001";
// Feeds both the server's start balance and the expected sums, so the two stay in step. It has to
// cover the 400 bars that two exchanges hold at once.
constexpr int kStartBars = 1000;

// Overrides the balance alone; the other settings, login_secret among them, come from the default
// config.
server::ServerConfig WithBars() {
  server::ServerConfig config = server::ServerConfig::Load(server::ServerConfig::DefaultPath());
  config.start_balance = kStartBars;
  return config;
}

// Between the client and the server: passes every message on and keeps the "languageCode"
// header each one arrived with, as the server saw it on the wire.
class HeaderTap {
 public:
  explicit HeaderTap(int server_port)
      : server_port_(server_port), loopback_([this](httplib::Server& server) {
          // The pattern takes every path, but only for POST; no other method is relayed here.
          server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
              // The handler runs on a thread of the HTTP server while the test reads the list. The
              // lock ends before the upstream call, so a reader does not wait for the server's
              // answer.
              std::lock_guard lock(mutex_);
              // "(none)" tells a missing header apart from one that was sent empty.
              language_codes_.push_back(
                  req.has_header("languageCode") ? req.get_header_value("languageCode") : "(none)");
            }
            httplib::Client upstream("127.0.0.1", server_port_);
            httplib::Headers headers;
            for (const auto& [name, value] : req.headers) {
              // These two belong to a single hop: Host names the tap's own port, and the upstream
              // client works out Content-Length for the body it sends.
              if (name != "Host" && name != "Content-Length") headers.emplace(name, value);
            }
            auto answer =
                upstream.Post(req.path, headers, req.body, req.get_header_value("Content-Type"));
            // No answer at all from the server becomes a 502. A refusal by the server is an
            // answer, and its status and body are passed on below.
            if (!answer) {
              res.status = 502;
              return;
            }
            res.status = answer->status;
            // Of the reply's headers only Content-Type is carried back.
            res.set_content(answer->body, answer->get_header_value("Content-Type"));
          });
        }) {}
  int port() const { return loopback_.port(); }
  // Gives "" as long as no message has come through.
  std::string LastLanguageCode() const {
    std::lock_guard lock(mutex_);
    return language_codes_.empty() ? "" : language_codes_.back();
  }

 private:
  int server_port_;
  mutable std::mutex mutex_;
  std::vector<std::string> language_codes_;
  // Declared last, so it is built after the mutex and the list that its handler uses, and
  // destroyed before them.
  LoopbackServer loopback_;
};

class WalletAgainstServer : public OverHttpTest {
 protected:
  WalletAgainstServer() : running_(WithBars()), port_(running_.port()), tap_(port_) {
    // The client gets the tap's port, not the server's, so its messages can be seen on the way.
    // The key must be the one the server decrypts with.
    Install(tap_.port(), kKey);
    Localization::LoadLanguage(Localization::kEnglish);
    hub_->SendAppStartEventToServer();
    // ASSERT macros cannot be used in a constructor, so a wait that times out here is recorded and
    // the test body still runs.
    EXPECT_TRUE(UntilOnWallClock(
        [this] { return hub_->SendAppStartEventToServerState == CommunicateState::Passed; }));
    InstallFacebookLoginStandIn(
        world_, Config({{"facebook_login_result", "success"},
                        {"facebook_login_id", "fb-wallet"},
                        {"facebook_login_name", "Ann Tester"},
                        {"facebook_login_picture", ""},
                        {"facebook_login_secret", running_.server().config().login_secret}}));
    FBManager::Instance()->FacebookLogin();
    EXPECT_TRUE(UntilOnWallClock(
        [this] { return hub_->LogInState == CommunicateState::Passed && LoginGate::LoggedIn(); },
        20));
  }
  // A destructor's body runs before its members are destroyed, so the world lets go of its HTTP
  // object while the tap and the server still exist.
  ~WalletAgainstServer() override { world_.set_http(nullptr); }

  // Sends a message and waits on the wall clock until its state passed.
  void Passed(const std::function<void(CommunicationCenter&)>& send,
              const std::function<CommunicateState(const CommunicationCenter&)>& state) {
    CommunicationCenter& hub = *hub_;
    // For a message sent before, this relies on the send taking the state off Passed; a leftover
    // Passed would end the wait at once.
    send(hub);
    // A timeout returns from this helper alone; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(UntilOnWallClock([&] { return state(hub) == CommunicateState::Passed; }));
  }
  void Exchange(const std::string& account) {
    hub_->SendConvert(account, 102, "p1", CommunicationCenter::uuid());
    ASSERT_TRUE(
        UntilOnWallClock([this] { return hub_->ConvertState == CommunicateState::Passed; }));
  }
  // The status lines of the history screen, shown afresh.
  std::vector<std::string> HistoryStatuses(ForRecordPanel& history) {
    Passed([](CommunicationCenter& h) { h.SendForRecord(); },
           [](const CommunicationCenter& h) { return h.ForRecordState; });
    // The panel may still be open from the last call. Closing it first makes Open a new showing,
    // filled from the records just fetched.
    history.Close();
    history.Open();
    Frame();
    std::vector<std::string> lines;
    for (size_t i = 0; i < history.Parent->child_count(); ++i) {
      Node* row = history.Parent->child(i);
      // Rows are reused between showings, so switched-off ones can remain as children and must be
      // skipped.
      if (row->active_in_hierarchy()) lines.push_back(ui::LabelText(row->Get("scheduleText")));
    }
    return lines;
  }
  // Asks the server anew on each call. Without a wallet it gives -1, which no expected balance
  // equals.
  int Bars() {
    Passed([](CommunicationCenter& h) { h.SendWallet(); },
           [](const CommunicationCenter& h) { return h.WalletState; });
    return UserData::wallet() ? UserData::wallet()->userBullion : -1;
  }

  // The order matters: port_ is read from running_, and tap_ is built from port_. On the way down
  // the tap goes before the server it forwards to.
  server::testing::RunningServer running_;
  int port_ = 0;
  HeaderTap tap_;
};

// The balance goes from 1000 to 600 while two requests of 200 are under review, then to 800 when
// one is done and the other has given its 200 back.
TEST_F(WalletAgainstServer, ExchangesGoFromReviewToDoneOrFailedAndAFailureGivesTheBarsBack) {
  ASSERT_EQ(Bars(), kStartBars);
  ForRecordPanel* history = ForRecordPanel::Build(nullptr);
  Exchange("ann@example.com");
  Exchange("fail@example.com");
  EXPECT_EQ(Bars(), kStartBars - 400) << "both held at once";
  const std::vector<std::string> review = HistoryStatuses(*history);
  EXPECT_EQ(review, (std::vector<std::string>(2, "under review")));

  // Adds 121 to the offset the server's clock already has; the history request that follows finds
  // both reviews over.
  running_.server().clock().SetOffset(running_.server().clock().offset() + 121);
  std::vector<std::string> after = HistoryStatuses(*history);
  // Sorted, so the check does not depend on which request the history lists first.
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<std::string>{"Redemption failed", "Successful redemption"}));
  EXPECT_EQ(Bars(), kStartBars - 200) << "the failed request's bars came back";

  UserWalletPanel* wallet = UserWalletPanel::Build(nullptr);
  Passed([](CommunicationCenter& h) { h.SendUserWallet(); },
         [](const CommunicationCenter& h) { return h.UserWalletState; });
  wallet->Open();
  Frame();
  EXPECT_EQ(wallet->Goldtext->text(), std::to_string(kStartBars - 200));
}

TEST_F(WalletAgainstServer, AFriendsCodeIsAcceptedOnceAndTheOwnCodeIsCopied) {
  // The friend, on another phone.
  httplib::Client client("127.0.0.1", port_);
  // The friend's app start is written by hand and goes straight to the server, so the hub and
  // UserData keep the state of the test's own player.
  httplib::Params form{{"device", "friends-phone"},
                       {"deviceSecret", server::testing::DeviceSecretOf("friends-phone")},
                       {"param", AESEncryption::Encrypt(kKey, "{}")}};
  auto res = client.Post("/comm/appstart", {{"appVersion", "0.1.0"}}, form);
  ASSERT_TRUE(res);
  rapidjson::Document start;
  start.Parse(res->body.c_str());
  const std::string friends_code = start["data"]["userInfo"]["inviteCode"].GetString();
  ASSERT_FALSE(friends_code.empty());

  GetGoldBarsPanel* enter = GetGoldBarsPanel::Build(nullptr);
  enter->server_link = hub_;
  enter->Open();
  Frame();
  enter->userinput->set_text(friends_code);
  enter->SendGetGoldBar();
  ASSERT_TRUE(UntilOnWallClock([enter] { return enter->rewardpanel->active_in_hierarchy(); }));
  EXPECT_FALSE(UserData::inviteReward().mag.empty());
  EXPECT_EQ(enter->rewardpanel->child(2)->Require<Text>().text(), UserData::inviteReward().mag);

  // The same code again: refused, the screen and the text stay, the press is over.
  enter->rewardpanel->SetActive(false);
  enter->userinput->set_text(friends_code);
  enter->SendGetGoldBar();
  // A refusal shows no reward panel to wait for, so the end of the press is the sign that the
  // reply was handled.
  ASSERT_TRUE(UntilOnWallClock([enter] { return !enter->sending(); }));
  EXPECT_FALSE(enter->rewardpanel->active_in_hierarchy());
  EXPECT_EQ(enter->userinput->text(), friends_code);
  EXPECT_EQ(hub_->ErrorText(), "You have already entered an invitation code.");

  Passed([](CommunicationCenter& h) { h.SendInvitation(); },
         [](const CommunicationCenter& h) { return h.InvitationState; });
  InviteFriendPanel* invite = InviteFriendPanel::Build(nullptr);
  invite->Open();
  Frame();
  const std::string own_code = UserData::inviteInfo()->inviteCode;
  ASSERT_FALSE(own_code.empty());
  EXPECT_NE(own_code, friends_code);
  invite->CopyInvitationCodeToClipboard();
  EXPECT_EQ(world_.platform().GetClipboard(), own_code);
}

TEST_F(WalletAgainstServer, TheLanguageChosenOnThePanelIsTheHeaderOfTheNextMessage) {
  LanguagePanel* language = LanguagePanel::Build(nullptr);
  language->Open();
  Frame();
  const struct {
    void (LanguagePanel::*press)();
    const char* header;
  } presses[] = {{&LanguagePanel::changeLanguageCha, "0"},
                 {&LanguagePanel::changeLanguageEng, "1"},
                 {&LanguagePanel::changeLanguageCha, "0"}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.header);
    (language->*press.press)();
    Passed([](CommunicationCenter& h) { h.SendWallet(); },
           [](const CommunicationCenter& h) { return h.WalletState; });
    // The tap notes the header before it forwards the message, so the entry is there once the
    // reply has passed.
    EXPECT_EQ(tap_.LastLanguageCode(), press.header);
    EXPECT_TRUE(UserData::wallet().has_value()) << "the server answered through the tap";
  }
}

}  // namespace
}  // namespace tb::testing
