// The account screen and the exchange screens against recorded replies: the routines that send,
// wait and open a page, the login gate, the ways shown from the reply, the voucher choice, the
// account checks, refusals that keep the screen, and a second press while an exchange waits.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "account/account.h"
#include "account/paypal_panel.h"
#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "kit/level/level_controller.h"
#include "kit/localization.h"
#include "kit/ui/layout.h"
#include "tests/harness/temp_dir.h"
#include "tests/net/hub_fixture.h"
#include "ui/video_ads.h"

namespace tb::testing {
namespace {

// Node paths from the root of the scene. kMain names the box inside the first page, while kHub
// names the hub's outer node, so paths below the hub add "/Box" themselves.
constexpr char kMain[] = "GameCanvas/Account/Main/Box";
constexpr char kHub[] = "GameCanvas/Account/WithdrawDepositPanel";
constexpr char kPrompt[] = "GameCanvas/Account/LoginPromptPanel";
constexpr char kExchangeView[] = "/userCenter/exchangeView";
constexpr char kInviteView[] = "/userCenter/inviteView";
constexpr char kExchange[] = "/userCenter/exchange";
constexpr char kUserInfo[] = "/userCenter/userInfo";

// Five ways as the server lists them: WeChat, PayPal, EMS, OCTOPUS, then Gold.
constexpr char kFiveWays[] =
    R"({"allCards":[)"
    R"({"id":1,"cardId":11,"title":"WeChat <b>pay</b>","describe":"wechat d","icon":"",)"
    R"("cardItems":[{"id":"w1","point":100,"price":"1 yuan"},{"id":"w2","point":500,"price":"5 yuan"}]},)"
    R"({"id":2,"cardId":12,"title":"PayPal","describe":"paypal d","icon":"",)"
    R"("cardItems":[{"id":"p1","point":200,"price":"$1"},{"id":"p2","point":900,"price":"$5"}]},)"
    R"({"id":3,"cardId":13,"title":"EMS","describe":"EMS takes a week","icon":"",)"
    R"("cardItems":[{"id":"e1","point":300,"price":"a bag"},{"id":"e2","point":600,"price":"a box"}]},)"
    R"({"id":4,"cardId":14,"title":"Octopus","describe":"octopus d","icon":"",)"
    R"("cardItems":[{"id":"o1","point":100,"price":"HK$10"},{"id":"o2","point":400,"price":"HK$40"}]},)"
    R"({"id":6,"cardId":16,"title":"Gold","describe":"gold d","icon":"",)"
    R"("cardItems":[{"id":"g1","point":50,"price":"1 g"}]}],)"
    R"("uploadwechat":"/page/wechatUpload?uid=77&ticket=t"})";
constexpr char kInviteInfo[] = R"({"inviteInfo":{"inviteCode":"AB12","inviteImage1":""}})";

// Starts each test on the map with the account screens installed but closed, invitations open and
// 1000 gold bars. A test that needs a logged-in player calls LogIn itself; the tests of the login
// gate rely on its absence.
class AccountScreenTest : public HubTest {
 protected:
  // The record is filled before the screens are installed, so they find a complete player from
  // their first frame on. The banner hooks go in before any page is opened, which makes the log
  // start with the first showing.
  AccountScreenTest() {
    UserData::userinfo()->inviteCode = "AB12";
    UserData::userinfo()->tpname = "Ann";
    UserData::userinfo()->balance = 1000;
    LocalData::counts().balance = 1000;  // as the last sync left it
    UserData::invite() = true;
    Node* canvas = world_.CreateNode("GameCanvas");
    canvas->set_size({1080, 1920});
    canvas->AddComponent<Canvas>();
    account_ = InstallAccountScreens(canvas, hub());
    // The banner as a log of what was asked for, '+' shown and '-' hidden.
    VideoAds::Install(
        {.show_banner = [this] { banner_ += '+'; }, .hide_banner = [this] { banner_ += '-'; }});
    Frame();
  }

  // A failed ASSERT leaves just this helper; the calling test goes on to its next line.
  void Open() {
    Tap("GameCanvas/AccountButton/Button");
    ASSERT_TRUE(Visible(kMain));
  }
  // Writes the record directly and sends nothing, so the request counts in the tests are not
  // disturbed.
  void LogIn() { UserData::userinfo()->loginState = 1; }
  // From the first page to the hub, the two messages answered.
  void OpenHub(const std::string& ways = kFiveWays) {
    // The Exchange button is not behind the login gate, so this works for a logged-out player as
    // well.
    Open();
    Tap(std::string(kMain) + "/Buttons/Exchange");
    // The order is fixed: the invitation message goes out after the exchange message has passed,
    // so there is nothing to answer for it earlier.
    Reply(kExchangeView, 1, "ok", ways);
    Reply(kInviteView, 1, "ok", kInviteInfo);
    ASSERT_TRUE(Visible(kHub));
  }
  // Places are numbered from 1, in the order of the reply's list and not by the ids in it.
  std::string Way(int i) { return std::string(kHub) + "/Box/Buttons/Way" + std::to_string(i); }
  // Screen names a panel's outer node and Box the card inside it. Tests use the outer node to show
  // that a panel did not open, and the card to reach its controls.
  static std::string Screen(const std::string& name) { return std::string(kHub) + "/" + name; }
  static std::string Box(const std::string& name) { return Screen(name) + "/Box"; }

  // The exchange request's body.
  rapidjson::Document PendingExchange() {
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    const FakeHttpClient::Request* pending = http().Pending(kExchange);
    EXPECT_NE(pending, nullptr);
    return pending ? BodyOf(*pending) : rapidjson::Document();
  }

  // The text at `path` in Chinese, then at once in English after a switch.
  void ExpectInBothLanguages(const std::string& path, const std::string& chinese,
                             const std::string& english) {
    // English is loaded last on purpose: the other expectations are written in English, so the
    // test can go on after this call.
    Localization::LoadLanguage(Localization::kChinese);
    Frame();
    EXPECT_EQ(TextAt(path), chinese);
    Localization::LoadLanguage(Localization::kEnglish);
    Frame();
    EXPECT_EQ(TextAt(path), english);
  }

  Account* account_ = nullptr;
  // Grows by one sign per call, so a test sees the order of the calls and also repeated ones.
  std::string banner_;
};

// --- the first page ---

TEST_F(AccountScreenTest, TheFirstPageShowsThePlayerAndCopiesTheWholeInvitationLine) {
  // Differs from the 1000 in the record, so the page must take its coin line from these counts.
  LocalData::Instance()->counts().balance = 42;
  Open();
  EXPECT_EQ(TextAt(std::string(kMain) + "/TpNameText"), "nickname:Ann");
  EXPECT_EQ(TextAt(std::string(kMain) + "/UidText"), "ID:77");
  EXPECT_EQ(TextAt(std::string(kMain) + "/InviteCodeText"), "Invitation code:AB12");
  EXPECT_EQ(TextAt(std::string(kMain) + "/CoinText"), "coin  42");
  EXPECT_EQ(SentTo(kUserInfo), 1u) << "each showing re-reads the player record";
  Tap(std::string(kMain) + "/Copy");
  EXPECT_EQ(platform().GetClipboard(), "Invitation code:AB12");
}

TEST_F(AccountScreenTest, TheFirstPageCarriesTheBannerAndTakesItAwayWhenItGoesOrTheCodePageOpens) {
  Open();
  EXPECT_EQ(banner_, "+");
  Tap(std::string(kMain) + "/Buttons/GetGoldBars");
  // The tap alone must do this; no time has passed since it.
  EXPECT_EQ(banner_, "+-") << "gone before the code page covers the first page";
  Tap("GameCanvas/Account/GetGoldBarsPanel/Panel/Close");
  Advance(Account::kSlideSeconds + 0.05);
  // Closing the code page added no sign. The first page stayed shown underneath, and the banner is
  // asked for when that page is shown.
  Tap(std::string(kMain) + "/Close");
  Advance(Account::kSlideSeconds + 0.05);
  // The second '-' comes although the banner was already hidden: each hiding is passed on, not
  // just a change of state.
  EXPECT_EQ(banner_, "+--") << "and again when the first page hides";
  Open();
  EXPECT_EQ(banner_, "+--+") << "asked for anew at each showing";
}

TEST_F(AccountScreenTest, WithoutInvitationsTheMapHasNoAccountButtonAndThePageNoInviteButton) {
  // Switched off after the screens were installed, so the button has to follow the flag while
  // running and not just at creation.
  UserData::invite() = false;
  Frame();
  EXPECT_FALSE(Visible("GameCanvas/AccountButton/Button"));
  // With the button gone there is nothing to tap, so the screen is switched on directly.
  world_.Find("GameCanvas/Account")->SetActive(true);
  Frame();
  EXPECT_TRUE(Visible(kMain));
  EXPECT_FALSE(Visible(std::string(kMain) + "/Buttons/Invite"));
}

TEST_F(AccountScreenTest, ClosingTheFirstPageOnTheMapSlidesItAwayAndClosesTheScreen) {
  Open();
  Tap(std::string(kMain) + "/Close");
  EXPECT_TRUE(Visible(kMain)) << "the page slides before it hides";
  // A little more than the slide's length, so the step that ends the slide is surely included.
  Advance(Account::kSlideSeconds + 0.05);
  EXPECT_FALSE(Visible("GameCanvas/Account"));
  // The page is left at its closed place while hidden. Showing it must therefore move it back,
  // which the reopening below checks.
  EXPECT_FLOAT_EQ(world_.Find("GameCanvas/Account/Main")->local_position().x, Account::kClosedX);
  Open();
  EXPECT_FLOAT_EQ(world_.Find("GameCanvas/Account/Main")->local_position().x, 0)
      << "shown again in its place";
}

TEST_F(AccountScreenTest, DuringALevelTheLevelHidesAndComesBackAtOnceWhenTheFirstPageCloses) {
  // A child of the canvas with this name stands for the running level, and a paused
  // LevelController puts the game into one.
  Node* level = world_.Find("GameCanvas")->AddChild("Level");
  auto* controller = world_.CreateNode("LevelController")->AddComponent<LevelController>();
  controller->SetGameState(GameState::kPause);
  Frame();
  world_.Find("GameCanvas/Account")->SetActive(true);
  Frame();
  EXPECT_FALSE(level->active_self());
  EXPECT_FALSE(Visible("GameCanvas/AccountButton/Button")) << "the map's way in is not there";
  // No time is advanced after this tap, so the level has to be back and the screen gone within the
  // tap itself.
  Tap(std::string(kMain) + "/Close");
  EXPECT_TRUE(level->active_self());
  EXPECT_FALSE(Visible("GameCanvas/Account")) << "no slide during a level";
}

// Each button's messages go out one after another, each after the previous one passed; the
// page opens only after the last. Gated ones show the prompt instead when logged out.
struct RoutineCase {
  // The button's name under "Buttons"; it also becomes the name of the test case.
  const char* button;
  // In the order of sending; the first is the one the login gate must hold back.
  std::vector<const char*> paths;
  const char* page;
  bool needs_login;
  // What the banner log holds after opening: before the first reply, and once the page is open.
  const char* banner_sent;
  const char* banner_open;
};

class AccountRoutines : public AccountScreenTest,
                        public ::testing::WithParamInterface<RoutineCase> {};

// Walks through the messages one at a time. Before each reply the later messages must be unsent
// and the page closed, so a routine that sends everything at once or opens early fails at the step
// where it does so.
TEST_P(AccountRoutines, SendEachMessageAfterThePreviousPassedThenOpenThePage) {
  const RoutineCase& c = GetParam();
  LogIn();
  Open();
  const std::string page = std::string("GameCanvas/Account/") + c.page;
  Tap(std::string(kMain) + "/Buttons/" + c.button);
  // Tells a button that drops the banner at the press from one that drops it when its page opens.
  EXPECT_EQ(banner_, c.banner_sent) << "before any reply";
  for (size_t i = 0; i < c.paths.size(); ++i) {
    for (size_t later = i + 1; later < c.paths.size(); ++later)
      EXPECT_EQ(SentTo(c.paths[later]), 0u) << c.paths[later] << " went out too early";
    EXPECT_FALSE(Visible(page));
    ASSERT_NE(http().Pending(c.paths[i]), nullptr) << c.paths[i];
    // Held as a std::string so that the comparisons below compare the text and not the pointers.
    const std::string path = c.paths[i];
    // The last body carries all three empty lists, so one text answers the cash log, the exchange
    // log and the contact message.
    Reply(path, 1, "ok",
          path == kExchangeView            ? kFiveWays
          : path == kInviteView            ? kInviteInfo
          : path == "/userCenter/MyWallet" ? "{}"
                                           : R"({"cashList":[],"exchangeLog":[],"contactUs":[]})");
  }
  Frame();
  EXPECT_TRUE(Visible(page)) << c.page;
  EXPECT_EQ(banner_, c.banner_open) << "once the page is open";
}

// Runs over the same table without LogIn. The ungated buttons are checked too: no prompt, and
// their first message is out at once.
TEST_P(AccountRoutines, GatedOnesShowTheLoginPromptAndSendNothingWhenLoggedOut) {
  const RoutineCase& c = GetParam();
  Open();
  Tap(std::string(kMain) + "/Buttons/" + c.button);
  EXPECT_EQ(Visible(kPrompt), c.needs_login);
  EXPECT_EQ(SentTo(c.paths[0]), c.needs_login ? 0u : 1u);
}

// The banner columns show three behaviours: Exchange and History leave the banner alone, Wallet
// takes it away at the press, and Invite and Contact take it away when their page opens.
INSTANTIATE_TEST_SUITE_P(
    Buttons, AccountRoutines,
    ::testing::Values(
        RoutineCase{
            "Exchange", {kExchangeView, kInviteView}, "WithdrawDepositPanel", false, "+", "+"},
        RoutineCase{"Wallet",
                    {"/userCenter/cashLogHistory", "/userCenter/MyWallet"},
                    "UserWalletPanel",
                    false,
                    "+-",
                    "+-"},
        RoutineCase{"History", {"/userCenter/exchangeLog"}, "ForRecordPanel", true, "+", "+"},
        RoutineCase{"Invite", {kInviteView}, "InviteFriendPanel", true, "+", "+-"},
        RoutineCase{"Contact", {"/userCenter/contactUs"}, "ContacUsPanel", false, "+", "+-"}),
    [](const auto& info) { return std::string(info.param.button); });

// Each list page opened from the first page is filled from the reply it waited for.
TEST_F(AccountScreenTest, EveryListPageShowsTheRowsOfItsReply) {
  // The replies are listed in the order the routine asks for them, since an answer can be given
  // just to a message already sent.
  struct ListCase {
    const char* button;
    std::vector<std::pair<const char*, const char*>> replies;
    const char* content;
  };
  const ListCase cases[] = {
      {"Wallet",
       {{"/userCenter/cashLogHistory",
         R"({"cashList":[{"id":1,"rewardNum":5,"remark":"a","time":"t"},)"
         R"({"id":2,"rewardNum":6,"remark":"b","time":"t"}]})"},
        {"/userCenter/MyWallet", "{}"}},
       "UserWalletPanel/Panel/List/Viewport/Content"},
      {"History",
       {{"/userCenter/exchangeLog",
         R"({"exchangeLog":[{"cardName":"PayPal","cardPrice":"$1","exchangeStatus":0},)"
         R"({"cardName":"WeChat","cardPrice":"5 yuan","exchangeStatus":0}]})"}},
       "ForRecordPanel/Panel/List/Viewport/Content"},
      {"Contact",
       {{"/userCenter/contactUs",
         R"({"contactUs":[{"url":"https://a.example","icon":"","name":"A"},)"
         R"({"url":"https://b.example","icon":"","name":"B"}]})"}},
       "ContacUsPanel/Panel/List/Viewport/Content"},
  };
  // History is behind the login gate; without this its case would stop at the prompt.
  LogIn();
  Open();
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.button);
    Tap(std::string(kMain) + "/Buttons/" + c.button);
    for (const auto& [path, data] : c.replies) Reply(path, 1, "ok", data);
    Frame();
    Node* content = world_.Find(std::string("GameCanvas/Account/") + c.content);
    ASSERT_NE(content, nullptr);
    // Counts active children alone, so a hidden node under the content does not spoil the number.
    size_t shown = 0;
    for (size_t i = 0; i < content->child_count(); ++i)
      shown += content->child(i)->active_in_hierarchy() ? 1 : 0;
    EXPECT_EQ(shown, 2u);
    // Four steps up from Content, past Viewport, List and Panel, is the page itself. It is hidden
    // so that the next button can be tapped.
    content->parent()->parent()->parent()->parent()->SetActive(false);
  }
}

// The pause menu opens the language choice and closes itself; the menus' canvas, with its dim,
// stays over the level. The choice must lie over it and take the taps.
TEST_F(AccountScreenTest, TheLanguageChoiceLiesOverTheLevelsMenusAndTakesTheTaps) {
  // The dim fills the whole 1080 by 1920 screen, so it would catch both taps if its canvas lay
  // over the choice.
  Node* menus = ui::CanvasRoot("CanvasGlobal", DrawLayer::kLevelMenus);
  ui::AddImage(menus, "Dim", "", {0, 0}, {1080, 1920}, Color::Rgba(0, 0, 0, 120));
  world_.Get("GameCanvas/LanguagePanel").SetActive(true);
  Frame();
  ASSERT_TRUE(Visible("GameCanvas/LanguagePanel/Panel"));
  Tap("GameCanvas/LanguagePanel/Panel/button2");
  EXPECT_EQ(settings().GetString("Language"), "En");
  // The two taps ask for different languages, so at least one of them must have changed the
  // setting, whatever it was before.
  Tap("GameCanvas/LanguagePanel/Panel/button1Line");
  EXPECT_EQ(settings().GetString("Language"), "Ch");
}

TEST_F(AccountScreenTest, ARefusedMessageLeavesTheRoutineWaitingAndThePageClosed) {
  Open();
  Tap(std::string(kMain) + "/Buttons/Exchange");
  // Code 0 is a refusal, and its message is what the player gets to see.
  Reply(kExchangeView, 0, "Come back later");
  EXPECT_EQ(NoticeText(), "Come back later");
  // Time passes to show that the waiting routine does not move on by itself later.
  Advance(5);
  EXPECT_EQ(SentTo(kInviteView), 0u);
  EXPECT_FALSE(Visible(kHub));
  EXPECT_TRUE(Visible(kMain)) << "the first page stays";
}

// --- the hub ---

TEST_F(AccountScreenTest, TheHubShowsOneTitledButtonPerWayAsPlainText) {
  // Every way but Gold asks for a login before its screen opens.
  LogIn();
  OpenHub();
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Visible(Way(i))) << i;
  // The tags must appear as typed: titles come from the server and are not read as markup.
  EXPECT_EQ(TextAt(Way(1) + "/Text"), "WeChat <b>pay</b>");
  EXPECT_EQ(TextAt(Way(5) + "/Text"), "Gold");
  // EMS has no entry because its button opens a notice first; it has a test of its own.
  const char* screens[] = {"WeChatPanel", "PayPalPanel", nullptr, "OCTOPUSPanel", "GoldPanel"};
  for (int i = 0; i < 5; ++i) {
    if (!screens[i]) continue;
    Tap(Way(i + 1));
    EXPECT_TRUE(Visible(Box(screens[i]))) << screens[i];
    // Closed again, so that the next way's button can be reached.
    Tap(Box(screens[i]) + "/Close");
  }
}

TEST_F(AccountScreenTest, FewerWaysHideTheExtraPlacesAndAnUnknownWayDoesNothing) {
  LogIn();
  // Id 5 is not among the ids of the five known ways. It still takes the first place with its
  // title, since places are filled in list order.
  OpenHub(R"({"allCards":[{"id":5,"cardId":15,"title":"Later","cardItems":[]},)"
          R"({"id":2,"cardId":12,"title":"PayPal","describe":"d",)"
          R"("cardItems":[{"id":"p1","point":200,"price":"$1"}]}],"uploadwechat":""})");
  EXPECT_TRUE(Visible(Way(1)));
  EXPECT_EQ(TextAt(Way(1) + "/Text"), "Later");
  EXPECT_TRUE(Visible(Way(2)));
  for (int i = 3; i <= 5; ++i) EXPECT_FALSE(Visible(Way(i))) << i;
  Tap(Way(1));
  // The outer nodes are checked, so not even an empty panel may have been switched on.
  for (const char* s : {"WeChatPanel", "PayPalPanel", "EMSPanel", "OCTOPUSPanel", "GoldPanel"})
    EXPECT_FALSE(Visible(Screen(s))) << s;
  // One voucher: the second place hides, and the one there is chosen.
  Tap(Way(2));
  EXPECT_TRUE(Visible(Box("PayPalPanel") + "/Vouchers/Voucher1"));
  EXPECT_FALSE(Visible(Box("PayPalPanel") + "/Vouchers/Voucher2"));
}

TEST_F(AccountScreenTest, WayIconsComeOnlyOverTheWebAndAFailedOneKeepsTheBuiltInPicture) {
  LogIn();
  OpenHub(
      R"({"allCards":[{"id":2,"cardId":12,"title":"PayPal","icon":"http://game.test/img/p.png",)"
      R"("cardItems":[]},{"id":6,"cardId":16,"title":"Gold","icon":"file:///etc/passwd",)"
      R"("cardItems":[]}],"uploadwechat":""})");
  // The file address must not reach the client in any form; the http icon beside it shows that
  // fetching does work.
  EXPECT_EQ(SentTo("/etc/passwd"), 0u) << "only http and https are fetched";
  const Image& icon = world_.Find(Way(1) + "/Icon")->Require<Image>();
  FailPending("/img/p.png");
  EXPECT_EQ(icon.sprite(), "goldbar");
  // Long enough for the retry: the first request and one more make two.
  Advance(3);
  EXPECT_EQ(SentTo("/img/p.png"), 2u) << "tried again while the hub is shown";
  // Hidden while the second request is still out, so its failure arrives at a closed hub. Ten
  // seconds later the count must still be two.
  Tap(std::string(kHub) + "/Box/Close");
  FailPending("/img/p.png");
  Advance(10);
  EXPECT_EQ(SentTo("/img/p.png"), 2u) << "no retry once the hub is hidden";
}

TEST_F(AccountScreenTest, TheHubsInvitationPictureKeepsItsShapeInItsWidePlace) {
  Open();
  // OpenHub is not used here, because its invitation reply carries no address for a picture.
  Tap(std::string(kMain) + "/Buttons/Exchange");
  Reply(kExchangeView, 1, "ok", kFiveWays);
  Reply(kInviteView, 1, "ok",
        R"({"inviteInfo":{"inviteCode":"AB12","inviteImage1":"http://game.test/img/qr.png"}})");
  TempDir dir;
  const std::string path = dir / "qr.png";
  // Four pixels of four bytes each make the 16 values. A real PNG is needed, since the picture has
  // to be decoded before it can replace the built-in one.
  ASSERT_TRUE(EncodePng(2, 2, std::vector<uint8_t>(16, 200), path));
  std::ifstream in(path, std::ios::binary);
  http().RespondPending("/img/qr.png", 200, {std::istreambuf_iterator<char>(in), {}});
  Frame();
  const Image& picture = world_.Get(std::string(kHub) + "/Box/inviteImage").Require<Image>();
  EXPECT_NE(picture.sprite(), "panel_inset") << "the picture arrived";
  EXPECT_TRUE(picture.preserve_aspect());
}

TEST_F(AccountScreenTest, LoggedOutEveryWayButGoldShowsTheLoginPrompt) {
  OpenHub();
  // PayPal stands for the ways behind the gate. Its panel must stay shut under the prompt.
  Tap(Way(2));
  EXPECT_TRUE(Visible(kPrompt));
  EXPECT_FALSE(Visible(Screen("PayPalPanel")));
  // The prompt lies over the hub and has to go before Gold can be tapped.
  Tap(std::string(kPrompt) + "/Box/Close");
  Tap(Way(5));
  EXPECT_TRUE(Visible(Box("GoldPanel")));
  // The 50 is the voucher's point value from the reply. The comparison is exact, and this screen
  // writes 兌換 where the EMS screen writes 兑换, so the two expected texts cannot be exchanged.
  ExpectInBothLanguages(Box("GoldPanel") + "/Vouchers/Voucher1/Point", "兌換50金條",
                        "50 gold bars");
}

TEST_F(AccountScreenTest, EmsOpensItsNoticeFirstAndTheNoticeLeadsToPayPalOrEms) {
  LogIn();
  OpenHub();
  Tap(Way(3));
  EXPECT_TRUE(Visible(Screen("Hint")));
  EXPECT_FALSE(Visible(Screen("EMSPanel")));
  // The notice shows the way's "describe" text from the reply.
  EXPECT_EQ(TextAt(Screen("Hint") + "/Box/Text"), "EMS takes a week");
  Tap(Screen("Hint") + "/Box/JumpToPaypal");
  EXPECT_TRUE(Visible(Box("PayPalPanel")));
  Tap(Box("PayPalPanel") + "/Close");
  // The notice is opened a second time because its two buttons lead to different screens.
  Tap(Way(3));
  Tap(Screen("Hint") + "/Box/OpenEMS");
  EXPECT_TRUE(Visible(Box("EMSPanel")));
  ExpectInBothLanguages(Box("EMSPanel") + "/Vouchers/Voucher2/Point", "兑换600金条",
                        "600 gold bars");
}

// --- the way screens ---

TEST_F(AccountScreenTest, TheChosenVoucherIsSentAndTheFirstWithoutAChoice) {
  LogIn();
  OpenHub();
  Tap(Way(2));
  Type(Box("PayPalPanel") + "/userinput", "ann@example.com");
  Tap(Box("PayPalPanel") + "/Gain");
  // No voucher was tapped, so the first one counts as chosen. The temporary document lives until
  // the comparison is done, which is why its string can be read in place.
  EXPECT_STREQ(PendingExchange()["itemId"].GetString(), "p1");
  // The first exchange has to be answered, since a press during a waiting one is ignored.
  Reply(kExchange, 1, "sent");
  Tap(Box("PayPalPanel") + "/Vouchers/Voucher2");
  // Typed again, so the test does not depend on what the first reply leaves in the field.
  Type(Box("PayPalPanel") + "/userinput", "ann@example.com");
  Tap(Box("PayPalPanel") + "/Gain");
  const rapidjson::Document body = PendingExchange();
  EXPECT_STREQ(body["itemId"].GetString(), "p2");
  // The reply's cardId, not its id, which is 2 for PayPal.
  EXPECT_EQ(body["cardId"].GetInt(), 12);
  EXPECT_STREQ(body["receiveAccounts"].GetString(), "ann@example.com");
}

TEST_F(AccountScreenTest, GoldSendsNoAccountAndItsOnlyVoucher) {
  // No LogIn: Gold is open to a logged-out player.
  OpenHub();
  Tap(Way(5));
  Tap(Box("GoldPanel") + "/Gain");
  const rapidjson::Document body = PendingExchange();
  // The field is still part of the body, just with no text in it.
  EXPECT_STREQ(body["receiveAccounts"].GetString(), "");
  EXPECT_STREQ(body["itemId"].GetString(), "g1");
  EXPECT_EQ(body["cardId"].GetInt(), 16);
}

// Every check of a typed account: a refusal shows its notice and sends nothing; a fitting
// account is sent as typed.
struct AccountTextCase {
  const char* name;
  int way;  // hub button 1..4
  const char* screen;
  const char* first;   // userinput, or the EMS number
  const char* second;  // the EMS name
  const char* sent;    // nullptr: refused
  // Compared for refused cases alone; an accepted case leaves it unused.
  const char* notice;
};

class AccountTextChecks : public AccountScreenTest,
                          public ::testing::WithParamInterface<AccountTextCase> {};

// Drives one typed account through its screen up to the send. EMS takes two extra taps, one on the
// notice before the screen and one on the question after Gain.
TEST_P(AccountTextChecks, RefuseWithANoticeOrSendAsTyped) {
  const AccountTextCase& c = GetParam();
  LogIn();
  OpenHub();
  Tap(Way(c.way));
  if (c.way == 3) Tap(Screen("Hint") + "/Box/OpenEMS");
  const std::string box = Box(c.screen);
  if (c.way == 3) {
    Type(box + "/usernumber", c.first);
    Type(box + "/username", c.second);
    Tap(box + "/Gain");
    // Expected for refused accounts too: Gain brings up the question whatever was typed, and the
    // refusal follows the confirming tap.
    ASSERT_TRUE(Visible(Screen("EMSPanel/Hint")));
    Tap(Screen("EMSPanel/Hint") + "/Box/OpenEMS");
  } else {
    Type(box + "/userinput", c.first);
    Tap(box + "/Gain");
  }
  if (c.sent) {
    EXPECT_STREQ(PendingExchange()["receiveAccounts"].GetString(), c.sent);
  } else {
    // Needs no reply or waiting, as the check is made before anything is sent.
    EXPECT_EQ(SentTo(kExchange), 0u);
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(NoticeText(), c.notice);
  }
}

// The table keeps bare pointers into these strings, so they must live as long as the tests run and
// be defined above the table. 65 letters are too long for WeChat, 101 for PayPal.
const std::string kLong65(65, 'a');
const std::string kLong101(101, 'a');

// EMS joins number and name with '#': "138" and no name give "138#". The name may be empty but the
// number may not, and a '#' in the name is refused, as the joined text would then hold two. A
// single blank counts as a wrong account, not as an empty one.
INSTANTIATE_TEST_SUITE_P(
    Table, AccountTextChecks,
    ::testing::Values(
        AccountTextCase{"WeChatFits", 1, "WeChatPanel", "wx_ann-1", "", "wx_ann-1", ""},
        AccountTextCase{"WeChatEmpty", 1, "WeChatPanel", "", "", nullptr,
                        "Please enter your complete information"},
        AccountTextCase{"WeChatTooLong", 1, "WeChatPanel", kLong65.c_str(), "", nullptr,
                        "The account is too long"},
        AccountTextCase{"WeChatBlank", 1, "WeChatPanel", "ann b", "", nullptr,
                        "This is not an account this payout way can use"},
        AccountTextCase{"PayPalFits", 2, "PayPalPanel", "ann+x@example.com", "",
                        "ann+x@example.com", ""},
        AccountTextCase{"PayPalOneBlank", 2, "PayPalPanel", " ", "", nullptr,
                        "This is not an account this payout way can use"},
        AccountTextCase{"PayPalTooLong", 2, "PayPalPanel", kLong101.c_str(), "", nullptr,
                        "The account is too long"},
        AccountTextCase{"OctopusFits", 4, "OCTOPUSPanel", "1234-5678(9)", "", "1234-5678(9)", ""},
        AccountTextCase{"OctopusLetters", 4, "OCTOPUSPanel", "12ab", "", nullptr,
                        "This is not an account this payout way can use"},
        AccountTextCase{"EmsNumberAndName", 3, "EMSPanel", "+86 138", "王小明", "+86 138#王小明",
                        ""},
        AccountTextCase{"EmsNameLeftEmpty", 3, "EMSPanel", "138", "", "138#", ""},
        AccountTextCase{"EmsNumberEmpty", 3, "EMSPanel", "", "Ann", nullptr,
                        "Please enter your complete information"},
        AccountTextCase{"EmsHashInName", 3, "EMSPanel", "138", "A#B", nullptr,
                        "This is not an account this payout way can use"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountScreenTest, ARefusalKeepsTheScreenClearsTheFieldAndReReadsTheRecord) {
  LogIn();
  OpenHub();
  Tap(Way(4));
  Type(Box("OCTOPUSPanel") + "/userinput", "12345678");
  Tap(Box("OCTOPUSPanel") + "/Gain");
  // Counted after the press and before the reply, so reads made while opening the screens do not
  // matter and the one more below belongs to the refusal.
  const size_t reads = SentTo(kUserInfo);
  Reply(kExchange, 0, "You have used this voucher as often as allowed.");
  Frame();
  EXPECT_TRUE(Visible(Box("OCTOPUSPanel")));
  EXPECT_EQ(NoticeText(), "You have used this voucher as often as allowed.");
  EXPECT_EQ(TextAt(Box("OCTOPUSPanel") + "/userinput/Text"), "");
  EXPECT_EQ(SentTo(kUserInfo), reads + 1);
}

TEST_F(AccountScreenTest, ASecondPressWhileTheExchangeWaitsIsIgnored) {
  LogIn();
  OpenHub();
  Tap(Way(2));
  Type(Box("PayPalPanel") + "/userinput", "ann@example.com");
  Tap(Box("PayPalPanel") + "/Gain");
  // The loading panel takes taps while the exchange is out; a press that gets through anyway
  // (the panel hidden by a failed send) reaches the handler.
  PayPalPanel& panel = world_.Find(Screen("PayPalPanel"))->Require<PayPalPanel>();
  EXPECT_TRUE(panel.exchange_pending());
  // Called directly, since a tap would land on the loading panel.
  panel.Gain();
  Frame();
  EXPECT_EQ(SentTo(kExchange), 1u);
  // Copied into a string, because the document it is read from is gone at the end of the line.
  const std::string first = PendingExchange()["uuid"].GetString();
  Reply(kExchange, 1, "sent");
  Type(Box("PayPalPanel") + "/userinput", "ann@example.com");
  Tap(Box("PayPalPanel") + "/Gain");
  EXPECT_EQ(SentTo(kExchange), 2u) << "after the reply a press sends again";
  // A new press is a new exchange to the server, so it must carry a uuid of its own.
  EXPECT_NE(PendingExchange()["uuid"].GetString(), first);
}

TEST_F(AccountScreenTest, AVoucherDearerThanThePlayersGoldBarsIsNotSent) {
  LogIn();
  OpenHub();
  // One less than the 900 that the second PayPal voucher costs. The record itself was set to 1000,
  // so the check has to go by these counts.
  LocalData::counts().balance = 899;
  Tap(Way(2));
  Tap(Box("PayPalPanel") + "/Vouchers/Voucher2");
  Type(Box("PayPalPanel") + "/userinput", "ann@example.com");
  Tap(Box("PayPalPanel") + "/Gain");
  EXPECT_EQ(SentTo(kExchange), 0u);
  EXPECT_EQ(NoticeText(), "You don't have enough gold bars!");
}

TEST_F(AccountScreenTest, HidingTheWayScreenBeforeTheReplyLeavesTheFieldAndTheRecord) {
  LogIn();
  OpenHub();
  Tap(Way(2));
  Type(Box("PayPalPanel") + "/userinput", "ann@example.com");
  Tap(Box("PayPalPanel") + "/Gain");
  // The loading panel lies over the screen while the exchange is out; the screen goes with the
  // whole account screen (a scene change, the back key of a later feature).
  world_.Find(Screen("PayPalPanel"))->SetActive(false);
  // Taken after the hiding, so that any read caused by it is not blamed on the reply.
  const size_t reads = SentTo(kUserInfo);
  Reply(kExchange, 1, "sent");
  Frame();
  // The notice does not depend on the screen and still appears, while the clearing of the field
  // and the re-reading of the record are left out.
  EXPECT_EQ(NoticeText(), "sent");
  EXPECT_EQ(SentTo(kUserInfo), reads);
  Tap(Way(2));
  EXPECT_EQ(TextAt(Box("PayPalPanel") + "/userinput/Text"), "ann@example.com");
}

TEST_F(AccountScreenTest, TheWeChatUploadPageOpensOnceAndOnlyAsAPathOfTheServer) {
  LogIn();
  OpenHub();
  // Shows the screen several times first. If each showing connected the upload button again, the
  // single press below would open several pages.
  for (int i = 0; i < 3; ++i) {
    Tap(Way(1));
    Tap(Box("WeChatPanel") + "/Close");
  }
  Tap(Way(1));
  Tap(Box("WeChatPanel") + "/UploadButton");
  // An ASSERT, because the next line reads the first entry.
  ASSERT_EQ(platform().opened_urls().size(), 1u);
  EXPECT_EQ(platform().opened_urls()[0], std::string(kBase) + "/page/wechatUpload?uid=77&ticket=t");
  // Placed right behind the server's address, text that begins with '@' can turn that host into
  // the user part of an address elsewhere. A value that is not a path must therefore open nothing.
  UserData::uploadwechat() = "@evil.test/x";
  // The code picture leads to the same page as the button, so it has to keep the same rule.
  Tap(Box("WeChatPanel") + "/TwoDimensionCode");
  EXPECT_EQ(platform().opened_urls().size(), 1u);
}

}  // namespace
}  // namespace tb::testing
