// The login through the login stand-in, the hub and the HTTP fake: the sheet, the profile
// query, the login message, the switch of record and token, and the gate that follows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/fb_manager.h"
#include "account/login_gate.h"
#include "data/user_data.h"
#include "engine/config.h"
#include "engine/node.h"
#include "engine/ui/draw_layer.h"
#include "kit/ui/layout.h"
#include "sdk/facebook_login_stand_in.h"
#include "sdk/facebook_sign_in_sheet.h"
#include "server/secrets.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

constexpr char kLoginPath[] = "/comm/login";
constexpr char kSheet[] = "FacebookSignInSheet/Panel/Box";
// Differs from the starting record in uid (900 against 77) and token, so a switch cannot be
// missed. The quotes inside the name check that escaping survives the round trip.
constexpr char kNewRecord[] =
    R"({"loginUser":{"uid":900,"token":"tok-after-login","loginState":1,"tpid":"fb-42",)"
    R"("tpname":"Ann \"the\" Tester","tpicon":"http://game.test/img/ann.png","coin":12}})";

class LoginTest : public HubTest {
 protected:
  LoginTest() {
    UserData::SetSessionToken("tok-before");
    UserData::userinfo()->token = "tok-before";
  }

  // The stand-in as the configuration names it; before the manager is first asked for.
  FBManager& Manager(const std::string& result = "ask") {
    InstallFacebookLoginStandIn(world_,
                                Config({{"facebook_login_result", result},
                                        {"facebook_login_id", "fb-42"},
                                        {"facebook_login_name", "Ann \"the\" Tester"},
                                        {"facebook_login_picture", "http://game.test/img/ann.png"},
                                        {"facebook_login_secret", "login-test-secret"}}));
    // The map's own button.
    button_ = FBManager::BuildButton(ui::CanvasRoot("Map", DrawLayer::kScreen), {0, 0});
    Frame();
    return *FBManager::Instance();
  }
  bool SheetShown() { return Visible(kSheet); }
  // Runs frames until the login message is pending (the sheet answered, the profile came).
  bool LoginSent(double limit = 3) {
    return AdvanceUntil([this] { return http().Pending(kLoginPath) != nullptr; }, limit);
  }

  Node* button_ = nullptr;
};

TEST_F(LoginTest, SignInOnTheSheetSendsTheProfileAndSwitchesToTheReturnedRecordAndToken) {
  FBManager& fb = Manager();
  EXPECT_TRUE(fb.initialized());
  fb.FacebookLogin();
  Frame();
  ASSERT_TRUE(SheetShown());
  EXPECT_EQ(TextAt(std::string(kSheet) + "/Name"), "Ann \"the\" Tester");
  ASSERT_NE(http().Pending("/img/ann.png"), nullptr) << "the sheet fetches the account's picture";
  EXPECT_EQ(SentTo(kLoginPath), 0u) << "nothing goes out before the player answers";

  Tap(std::string(kSheet) + "/SignIn");
  ASSERT_TRUE(LoginSent());
  EXPECT_FALSE(SheetShown());
  const rapidjson::Document body = BodyOf(*http().Pending(kLoginPath));
  EXPECT_EQ(KeysOf(body),
            (std::vector<std::pair<std::string, char>>{{"userInfo", 'o'}, {"languageCode", 'n'}}));
  EXPECT_EQ(KeysOf(body["userInfo"]),
            (std::vector<std::pair<std::string, char>>{{"uid", 'n'},
                                                       {"tpid", 's'},
                                                       {"tpname", 's'},
                                                       {"tpIcon", 's'},
                                                       {"tptype", 's'},
                                                       {"tpToken", 's'}}));
  EXPECT_EQ(body["userInfo"]["tpToken"].GetString(),
            server::LoginProof("login-test-secret", "fb-42"))
      << "the login service's token for the account, signed with its secret";
  EXPECT_EQ(body["userInfo"]["uid"].GetInt(), 77);
  EXPECT_STREQ(body["userInfo"]["tpid"].GetString(), "fb-42");
  EXPECT_STREQ(body["userInfo"]["tpname"].GetString(), "Ann \"the\" Tester");
  EXPECT_STREQ(body["userInfo"]["tpIcon"].GetString(), "http://game.test/img/ann.png");
  EXPECT_STREQ(body["userInfo"]["tptype"].GetString(), "1");
  EXPECT_FALSE(LoginGate::LoggedIn());

  Reply(kLoginPath, 1, "Login successful", kNewRecord);
  Frame();
  ASSERT_TRUE(UserData::userinfo().has_value());
  EXPECT_EQ(UserData::userinfo()->uid, 900);
  EXPECT_EQ(UserData::userinfo()->coin, 12);
  EXPECT_EQ(UserData::SessionToken(), "tok-after-login");
  EXPECT_TRUE(LoginGate::LoggedIn());
  EXPECT_FALSE(button_->active_self()) << "the login button goes once logged in";
  EXPECT_FALSE(fb.login_in_progress());
  hub().GetUserInfo();
  EXPECT_EQ(http().last().Header("Token"), "tok-after-login");
}

// Every way a login can end without an account: nothing is sent, loginState stays, the next
// login starts afresh.
struct NoLoginCase {
  const char* name;
  const char* result;  // the stand-in's setting
  const char* tap;     // what the player presses on the sheet ("" for none, "back" for the key)
};

class LoginEndsWithoutAccount : public LoginTest,
                                public ::testing::WithParamInterface<NoLoginCase> {};

TEST_P(LoginEndsWithoutAccount, SendsNothingAndLeavesTheRecordAsItWas) {
  const NoLoginCase& c = GetParam();
  FBManager& fb = Manager(c.result);
  // Taken after the manager is set up, so a difference found later can only come from the login
  // attempt.
  const std::string before = UserDataSnapshot();
  fb.FacebookLogin();
  Frame();
  ASSERT_TRUE(SheetShown());
  if (std::string(c.tap) == "back") {
    Back();
  } else if (*c.tap) {
    Tap(std::string(kSheet) + "/" + c.tap);
  }
  // Runs out the full 3 on purpose, which gives an automatic answer time to arrive and the sheet
  // time to close before the checks.
  EXPECT_FALSE(LoginSent(3));
  EXPECT_FALSE(SheetShown());
  EXPECT_EQ(UserDataSnapshot(), before);
  EXPECT_FALSE(fb.login_in_progress());
  EXPECT_TRUE(button_->active_self());
  // These endings are silent, unlike a refusal by the server, which shows a notice.
  EXPECT_FALSE(NoticeShown());
  fb.FacebookLogin();  // a new try is possible
  Frame();
  EXPECT_TRUE(SheetShown());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, LoginEndsWithoutAccount,
    ::testing::Values(NoLoginCase{.name = "CancelTapped", .result = "ask", .tap = "Cancel"},
                      NoLoginCase{.name = "BackKey", .result = "ask", .tap = "back"},
                      NoLoginCase{.name = "CancelSet", .result = "cancel", .tap = ""},
                      NoLoginCase{.name = "ErrorSet", .result = "error", .tap = ""},
                      NoLoginCase{.name = "ProfileErrorSet", .result = "profile_error", .tap = ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginTest, AnAutomaticSuccessLogsInWithoutATap) {
  FBManager& fb = Manager("success");
  fb.FacebookLogin();
  Frame();
  EXPECT_TRUE(SheetShown()) << "the sheet is seen for a moment";
  // The limit is one second past the sheet's own delay, so it follows if kAutoAnswerSeconds
  // changes.
  ASSERT_TRUE(LoginSent(FacebookSignInSheet::kAutoAnswerSeconds + 1));
  Reply(kLoginPath, 1, "ok", kNewRecord);
  EXPECT_TRUE(LoginGate::LoggedIn());
}

TEST_F(LoginTest, ASecondLoginWhileOneIsOnItsWayIsIgnored) {
  FBManager& fb = Manager();
  fb.FacebookLogin();
  Frame();
  // The first repeat comes while the sheet is open and must not open another one.
  fb.FacebookLogin();
  Frame();
  size_t sheets = 0;
  // The comparison adds 1 for each root node with the sheet's name, so a second sheet would give
  // 2.
  for (const auto& root : world_.roots()) sheets += root->name() == FacebookSignInSheet::kName;
  EXPECT_EQ(sheets, 1u);
  Tap(std::string(kSheet) + "/SignIn");
  ASSERT_TRUE(LoginSent());
  // The second repeat comes after the sheet has closed but before the reply; the login still
  // counts as running, so neither a sheet nor a second message may follow.
  fb.FacebookLogin();  // while the message is pending
  Advance(2);
  EXPECT_FALSE(SheetShown());
  EXPECT_EQ(SentTo(kLoginPath), 1u);
}

TEST_F(LoginTest, ALoginOnItsWayOutlivesASceneLoad) {
  world_.scenes().Register("game", [](World& world) { world.CreateNode("LevelMap"); });
  FBManager& fb = Manager();
  fb.FacebookLogin();
  Frame();
  world_.scenes().Load("game");
  Frame();
  // Proves that the new scene was loaded; otherwise the sheet and manager would have had nothing
  // to survive.
  ASSERT_NE(world_.Find("LevelMap"), nullptr);
  ASSERT_TRUE(SheetShown());
  // The same manager must remain, because it carries the login that the tap below completes.
  EXPECT_EQ(FBManager::Existing(), &fb);
  Tap(std::string(kSheet) + "/SignIn");
  ASSERT_TRUE(LoginSent());
  Reply(kLoginPath, 1, "ok", kNewRecord);
  EXPECT_TRUE(LoginGate::LoggedIn());
}

TEST_F(LoginTest, ARefusedLoginKeepsTheRecordLoggedOutAndShowsTheServersMessage) {
  UserData::userinfo()->loginState = 1;  // a record that said so before
  FBManager& fb = Manager("success");
  fb.FacebookLogin();
  ASSERT_TRUE(LoginSent());
  Reply(kLoginPath, 0, "That account is closed");
  Frame();
  EXPECT_EQ(UserData::userinfo()->uid, 77);
  // The refusal clears the earlier 1, while the uid and token stay, so the player goes on as the
  // same logged-out player.
  EXPECT_EQ(UserData::userinfo()->loginState, 0);
  EXPECT_EQ(UserData::SessionToken(), "tok-before");
  // Passed means that the server answered, not that it accepted the account.
  EXPECT_EQ(hub().LogInState, CommunicateState::Passed);
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(NoticeText(), "That account is closed");
  EXPECT_FALSE(fb.login_in_progress());
  EXPECT_FALSE(LoginGate::LoggedIn());
}

TEST_F(LoginTest, ANetworkFailureLogsOutUntilTheRetrySendsTheSameAccountAgain) {
  UserData::userinfo()->loginState = 1;
  FBManager& fb = Manager("success");
  fb.FacebookLogin();
  ASSERT_TRUE(LoginSent());
  // Here no answer comes at all: loginState goes from 1 to 0 and returns to 1 only when the
  // retried message succeeds.
  FailPending(kLoginPath);
  EXPECT_EQ(UserData::userinfo()->loginState, 0);
  ASSERT_TRUE(RetryShown());
  EXPECT_TRUE(fb.login_in_progress()) << "the login waits for the retry";
  Tap(kRetryButton);
  ASSERT_NE(http().Pending(kLoginPath), nullptr);
  // The retry repeats the account already chosen, so the player does not have to go through the
  // sheet again.
  EXPECT_STREQ(BodyOf(*http().Pending(kLoginPath))["userInfo"]["tpid"].GetString(), "fb-42");
  Reply(kLoginPath, 1, "ok", kNewRecord);
  Frame();
  EXPECT_TRUE(LoginGate::LoggedIn());
  EXPECT_FALSE(fb.login_in_progress());
  EXPECT_FALSE(button_->active_self());
}

TEST_F(LoginTest, AProfileReplyThatCannotBeReadSendsNothing) {
  FBManager& fb = Manager();
  // The id must be a non-empty string: the number 42 and "" are turned down just like text that is
  // not a JSON object. ResolveJson is called directly, without the sheet.
  for (const char* reply : {"", "not json", "[1,2]", R"({"name":"no id"})", R"({"id":42})",
                            R"({"id":"","name":"empty id"})"}) {
    fb.ResolveJson(reply);
    Frame();
    // The count covers the whole test, so it must still be 0 after each bad reply.
    EXPECT_EQ(SentTo(kLoginPath), 0u) << reply;
    EXPECT_FALSE(fb.login_in_progress()) << reply;
  }
  // What the player did not share is sent empty.
  fb.ResolveJson(R"({"id":"fb-7","picture":{"data":null}})");
  // Only the id is required: here the name is absent and the picture's data is null, and the login
  // is still sent.
  ASSERT_NE(http().Pending(kLoginPath), nullptr);
  const rapidjson::Document body = BodyOf(*http().Pending(kLoginPath));
  EXPECT_STREQ(body["userInfo"]["tpid"].GetString(), "fb-7");
  EXPECT_STREQ(body["userInfo"]["tpname"].GetString(), "");
  EXPECT_STREQ(body["userInfo"]["tpIcon"].GetString(), "");
}

TEST_F(LoginTest, TheGateLetsEveryGatedActionThroughOnlyWhenTheRecordSaysLoggedIn) {
  Node* prompt = world_.CreateNode("LoginPromptPanel");
  for (const LoginGated what :
       {LoginGated::kExchange, LoginGated::kInvitation, LoginGated::kExchangeHistory}) {
    // Only 1 counts as logged in, so 2 is turned away like 0. The prompt is hidden before each
    // try, which means a visible one was opened by that call.
    for (const int state : {0, 2, 1}) {
      UserData::userinfo()->loginState = state;
      prompt->SetActive(false);
      EXPECT_EQ(LoginGate::Pass(what, prompt), state == 1) << static_cast<int>(what) << state;
      EXPECT_EQ(prompt->active_self(), state != 1) << static_cast<int>(what) << state;
    }
  }
  UserData::userinfo().reset();
  // With the record gone, the gate must refuse without reading it, and it must also cope with
  // having no prompt to show.
  EXPECT_FALSE(LoginGate::Pass(LoginGated::kExchange, nullptr)) << "no record, no login";
}

TEST_F(LoginTest, AWaitForTheLoginEndsOnlyWhenTheServersRecordSaysSo) {
  FBManager& fb = Manager("success");
  bool done = false;
  struct Waiter : Component {};
  auto* waiter = world_.CreateNode("Account")->AddComponent<Waiter>();
  // The owner and flag are passed as parameters because a coroutine keeps its parameters in its
  // own frame. Captures would live in the temporary lambda, which is gone once this statement
  // ends, while the routine is still waiting.
  waiter->StartRoutine([](Component* owner, bool* flag) -> Routine {
    co_await LoginGate::UntilLoggedIn(owner);
    *flag = true;
  }(waiter, &done));
  fb.FacebookLogin();
  ASSERT_TRUE(LoginSent());
  // The reply is accepted with code 1 but its record has loginState 0, so the wait must go on; a
  // successful message is not proof of a login.
  Reply(kLoginPath, 1, "ok",
        R"({"loginUser":{"uid":900,"token":"t2","loginState":0}})");  // the server says no
  Advance(1);
  EXPECT_FALSE(done);
  fb.FacebookLogin();
  ASSERT_TRUE(LoginSent());
  Reply(kLoginPath, 1, "ok", kNewRecord);
  Frame();
  EXPECT_TRUE(done);
}

TEST_F(LoginTest, TheMapsButtonShowsOnlyWhileLoggedOutAndOpensTheLogin) {
  FBManager& fb = Manager();
  EXPECT_EQ(fb.facebookbutton.get(), button_);
  ASSERT_TRUE(button_->active_self());
  Tap(button_->Path());
  EXPECT_TRUE(SheetShown()) << "the button opens the login";
  button_->SetActive(false);
  fb.RefreshButton();
  EXPECT_TRUE(button_->active_self());
  UserData::userinfo()->loginState = 1;
  fb.RefreshButton();
  EXPECT_FALSE(button_->active_self());
}

}  // namespace
}  // namespace tb::testing
