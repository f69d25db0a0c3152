// The wallet, history, invitation, enter-a-code, contact and language screens against recorded
// replies: rows and their states through the pool, the login gate, checked codes, refusals that
// keep the screen, links, the device helper, and the language switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/contac_us_panel.h"
#include "account/for_record_panel.h"
#include "account/get_gold_bars_panel.h"
#include "account/gold_bar.h"
#include "account/invite_friend_panel.h"
#include "account/language_panel.h"
#include "account/user_wallet_panel.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/ui/layout.h"
#include "sdk/device_helper.h"
#include "tests/net/hub_fixture.h"
#include "ui/game_object_pool.h"

namespace tb::testing {
namespace {

// Drives the account panels without a server: a test fills UserData itself, or takes a pending
// request and answers or fails it by hand. The usual order is to build a panel, set its data, open
// it and run a frame before reading texts or tapping. List rows come from GameObjectPool and
// outlive a closing, so tests look at the active rows and count the pooled ones separately. A
// derived fixture adds an open code-entry panel wired to the hub and to a login prompt. English is
// loaded first because the expected texts are English.
class WalletScreensTest : public HubTest {
 protected:
  WalletScreensTest() { Localization::LoadLanguage(Localization::kEnglish); }

  // Sets the local flag alone; no login message is sent.
  static void LogIn() { UserData::userinfo()->loginState = 1; }
  // Counts pooled rows whether shown or not, which reveals a showing that made new rows where it
  // could have reused old ones.
  static size_t PooledRows(const std::string& key) {
    return GameObjectPool::Instance()->ObjectsOf(key).size();
  }
  // The rows shown under `content`, in order.
  static std::vector<Node*> Shown(Node* content) {
    std::vector<Node*> rows;
    // A row also counts as hidden when a node above it is off, so a closed panel has no shown
    // rows.
    for (size_t i = 0; i < content->child_count(); ++i)
      if (content->child(i)->active_in_hierarchy()) rows.push_back(content->child(i));
    return rows;
  }
  static std::string TextOf(Node& row, const char* part) { return ui::LabelText(row.Get(part)); }
};

// Keep amount to one digit, since it completes the minutes: 3 gives "10:03", while 10 would give
// "10:010". The amount doubles as the id.
UserWallet Earning(int amount, const std::string& remark) {
  return {.id = amount,
          .rewardNum = amount,
          .remark = remark,
          .time = "2026-12-23 10:0" + std::to_string(amount)};
}

TEST_F(WalletScreensTest, WalletShowsTotalsAndOneRowPerEarningMadeOnlyOnce) {
  UserWalletPanel* wallet = UserWalletPanel::Build(nullptr);
  // Three different numbers, so a label bound to the wrong field fails its check.
  UserData::wallet() = Wallet{.rewardCount = 40, .rewardCountToday = 2, .userBullion = 5};
  UserData::userWallet() =
      std::vector<UserWallet>{Earning(1, "<b>Level 3</b>"), Earning(2, "b"), Earning(3, "c")};
  wallet->Open();
  Frame();
  EXPECT_EQ(TextAt("UserWalletPanel/Panel/Goldtext"), "5");
  EXPECT_EQ(TextAt("UserWalletPanel/Panel/todaygold"), "2");
  EXPECT_EQ(TextAt("UserWalletPanel/Panel/addupgold"), "40");
  EXPECT_FALSE(Visible("UserWalletPanel/Panel/NoData"));
  std::vector<Node*> rows = Shown(wallet->obj);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(TextOf(*rows[0], "rewardNumtext"), "1");
  EXPECT_EQ(TextOf(*rows[0], "remarkText"), "<b>Level 3</b>") << "server text shown as sent";
  EXPECT_EQ(TextOf(*rows[2], "timetext"), "2026-12-23 10:03");

  // Fewer records: the first rows come back, the third is off; then more again, still 3 made.
  wallet->Close();
  UserData::userWallet() = std::vector<UserWallet>{Earning(7, "x"), Earning(8, "y")};
  wallet->Open();
  Frame();
  rows = Shown(wallet->obj);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(TextOf(*rows[0], "remarkText"), "x");
  // Without reuse, the showings so far and these four would leave 3 + 2 + 4 * 3 = 17 rows in the
  // pool instead of 3.
  for (int i = 0; i < 4; ++i) {
    wallet->Close();
    UserData::userWallet() =
        std::vector<UserWallet>{Earning(1, "a"), Earning(2, "b"), Earning(3, "c")};
    wallet->Open();
    Frame();
  }
  EXPECT_EQ(Shown(wallet->obj).size(), 3u);
  EXPECT_EQ(PooledRows(UserWalletPanel::kPoolKey), 3u);

  // Nothing (or an empty list): the no-data line and no rows.
  for (const UserData::List<UserWallet>& records :
       {UserData::List<UserWallet>{}, UserData::List<UserWallet>{std::vector<UserWallet>{}}}) {
    wallet->Close();
    UserData::userWallet() = records;
    wallet->Open();
    Frame();
    EXPECT_TRUE(Visible("UserWalletPanel/Panel/NoData"));
    // Three rows are still pooled from the showings above, so this also checks that they are
    // switched off.
    EXPECT_TRUE(Shown(wallet->obj).empty());
  }
  Tap("UserWalletPanel/Panel/Close");
  EXPECT_FALSE(wallet->IsShown());
}

TEST_F(WalletScreensTest, HistoryRowsShowEachProgressInTheChosenLanguage) {
  ForRecordPanel* history = ForRecordPanel::Build(nullptr);
  // exchangeStatusInfo holds a marker that no expected text contains: the status line is chosen by
  // the number in exchangeStatus, not copied from the server's words.
  const auto record = [](int status, const std::string& name) {
    return ForRecord{.cardName = name,
                     .cardPrice = "$1",
                     .exchangeStatus = status,
                     .description = "PayPal a@b.c",
                     .createTime = "2026-12-23",
                     .exchangeStatusInfo = "SERVER-STATUS"};
  };
  UserData::forRecords() =
      std::vector<ForRecord>{record(0, "r0"), record(1, "r1"), record(2, "r2")};
  history->Open();
  Frame();
  std::vector<Node*> rows = Shown(history->Parent);
  ASSERT_EQ(rows.size(), 3u);
  // Indexed by row, which here equals the status, as the records were made with 0, 1 and 2 in that
  // order.
  const char* expected[] = {"under review", "Redemption failed", "Successful redemption"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TextOf(*rows[i], "scheduleText"), expected[i]);
    EXPECT_EQ(TextOf(*rows[i], "wxText"), "r" + std::to_string(i));
    EXPECT_EQ(TextOf(*rows[i], "rewardText"), "$1");
    EXPECT_EQ(TextOf(*rows[i], "instructionsText"), "PayPal a@b.c");
    EXPECT_EQ(TextOf(*rows[i], "timeText"), "2026-12-23");
  }

  // The status lines follow a language switch at once.
  Localization::LoadLanguage(Localization::kChinese);
  // The panel is not reopened, and the row pointers taken before the switch are still the ones
  // being read.
  Frame();
  EXPECT_EQ(TextOf(*rows[0], "scheduleText"), Localization::Get(168));
  // The check above would also hold if the switch had changed nothing, as both sides would then be
  // English; this one rules that out.
  EXPECT_NE(TextOf(*rows[0], "scheduleText"), "under review");
  // Back to English, because the checks further down compare English lines.
  Localization::LoadLanguage(Localization::kEnglish);
  Frame();

  // Shown again with two records, the second of an unknown status: it keeps the reused row's
  // line, and the third row stays off.
  history->Close();
  UserData::forRecords() = std::vector<ForRecord>{record(2, "n0"), record(9, "n1")};
  history->Open();
  Frame();
  rows = Shown(history->Parent);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(TextOf(*rows[0], "scheduleText"), "Successful redemption");
  // This row last showed r1 with status 1, whose line is "Redemption failed". Status 9 has no line
  // of its own, so that text stays.
  EXPECT_EQ(TextOf(*rows[1], "scheduleText"), "Redemption failed");
  EXPECT_EQ(PooledRows(ForRecordPanel::kPoolKey), 3u);
  EXPECT_FALSE(history->NoData->active_self());

  // No record, or none read yet: the empty list says so.
  for (const auto& none :
       {std::optional(std::vector<ForRecord>{}), std::optional<std::vector<ForRecord>>()}) {
    history->Close();
    UserData::forRecords() = none;
    history->Open();
    Frame();
    EXPECT_TRUE(Shown(history->Parent).empty());
    EXPECT_TRUE(history->NoData->active_self());
  }
}

// An entered code is sent to this path, and the tests count, inspect and answer the request by it.
constexpr char kInvite[] = "/userCenter/invite";
constexpr char kInput[] = "GetGoldBarsPanel/Panel/userinput";
constexpr char kSend[] = "GetGoldBarsPanel/Panel/Send";

// Opens the panel for a player who is not logged in; a test that needs the login calls LogIn
// itself.
class GetGoldBarsTest : public WalletScreensTest {
 protected:
  GetGoldBarsTest() {
    panel_ = GetGoldBarsPanel::Build(nullptr);
    // The panel is built on its own here, so the hub and the prompt it needs are handed over
    // before it opens.
    panel_->server_link = &hub();
    prompt_ = world_.CreateNode("LoginPromptPanel");
    // Off from the start, so a prompt found active later was switched on by the panel.
    prompt_->SetActive(false);
    panel_->login_prompt = prompt_;
    panel_->Open();
    Frame();
  }
  GetGoldBarsPanel* panel_ = nullptr;
  Node* prompt_ = nullptr;
};

TEST_F(GetGoldBarsTest, WithoutALoginThePromptShowsAndNothingIsSent) {
  // The code has a valid form, so the missing login is the one thing that can stop it.
  Type(kInput, "ABCD1234");
  Tap(kSend);
  EXPECT_TRUE(prompt_->active_self());
  EXPECT_EQ(SentTo(kInvite), 0u);
}

TEST_F(GetGoldBarsTest, CodesThatCannotBeCodesGiveANoticeAndAreNotSent) {
  // With the login in place, the notices below come from the check of the code and not from the
  // gate.
  LogIn();
  const struct {
    const char* typed;
    const char* why;
  } cases[] = {
      {"", "empty"},           {"   ", "blanks only"},  {"ABCDEFGH12345678X", "17 characters"},
      {"AB-12", "a dash"},     {"<b>AB</b>", "markup"}, {"AB 12", "a blank inside"},
      {"码码码", "not ASCII"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    panel_->userinput->set_text(c.typed);
    Tap(kSend);
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(SentTo(kInvite), 0u);
    // Moves the time on between cases, so that a notice left from one case does not pass for the
    // next one's.
    Advance(2);
  }
  // The blanks are dropped before the length is measured: 18 characters are typed and 16 remain,
  // the longest code that passes. The 17-character case above is one too many.
  EXPECT_EQ(GetGoldBarsPanel::CheckedCode(" ABCDEFGH12345678 "), "ABCDEFGH12345678")
      << "16 characters, blanks around dropped";
}

TEST_F(GetGoldBarsTest, ARefusalKeepsTheScreenAndTheCodeThenAnAcceptedCodeShowsTheServersWords) {
  LogIn();
  Type(kInput, "wrong1");
  Tap(kSend);
  Tap(kSend);  // pressed again while on its way
  // The second tap falls while sending() still holds, so it adds no request.
  ASSERT_EQ(SentTo(kInvite), 1u);
  const rapidjson::Document body = BodyOf(*http().Pending(kInvite));
  // Pins the names of the body's fields, their order and a type letter for each, so a renamed or
  // retyped field shows up here.
  EXPECT_EQ(KeysOf(body),
            (std::vector<std::pair<std::string, char>>{
                {"uid", 'n'}, {"inviteCode", 's'}, {"languageCode", 'n'}, {"uuid", 's'}}));
  EXPECT_STREQ(body["inviteCode"].GetString(), "wrong1");

  // The 0 is the reply's code and means refused; the accepted reply further down carries 1.
  Reply(kInvite, 0, "This invitation code does not exist.");
  Frame();
  EXPECT_EQ(NoticeText(), "This invitation code does not exist.");
  EXPECT_TRUE(panel_->IsShown());
  EXPECT_FALSE(Visible("GetGoldBarsPanel/Panel/rewardpanel"));
  // The text stays so the player can correct it, and the press is over, so the next tap can send
  // again.
  EXPECT_EQ(panel_->userinput->text(), "wrong1");
  EXPECT_FALSE(panel_->sending());

  panel_->userinput->set_text("GOOD2024");
  Tap(kSend);
  ASSERT_EQ(SentTo(kInvite), 2u);
  // In this reply result is a bare number. The reward panel shows msg as the server worded it and
  // builds no text from the 3.
  Answer(kInvite, R"({"code":1,"msg":"You got 3 gold bars!","result":3})");
  Frame();
  ASSERT_TRUE(Visible("GetGoldBarsPanel/Panel/rewardpanel"));
  EXPECT_EQ(panel_->rewardpanel->child(2)->Require<Text>().text(), "You got 3 gold bars!");
  // Accepting empties the field, while the refusal above left it alone.
  EXPECT_EQ(panel_->userinput->text(), "");
  Tap("GetGoldBarsPanel/Panel/rewardpanel/OK");
  EXPECT_FALSE(Visible("GetGoldBarsPanel/Panel/rewardpanel"));
}

TEST_F(GetGoldBarsTest, ANetworkFailureKeepsThePressUntilTheRetryPasses) {
  LogIn();
  Type(kInput, "GOOD2024");
  Tap(kSend);
  FailPending(kInvite);
  ASSERT_TRUE(RetryShown());
  // The request is not settled yet. If the press ended here, another tap could send the code a
  // second time beside the retry.
  EXPECT_TRUE(panel_->sending());
  Tap(kRetryButton);
  // Two in all: the first attempt that failed and the one sent by the retry button.
  ASSERT_EQ(SentTo(kInvite), 2u) << "only the retry sends";
  Answer(kInvite, R"({"code":1,"msg":"Welcome gift","result":1})");
  Frame();
  ASSERT_TRUE(Visible("GetGoldBarsPanel/Panel/rewardpanel"));
  EXPECT_EQ(panel_->rewardpanel->child(2)->Require<Text>().text(), "Welcome gift");
  EXPECT_FALSE(panel_->sending());
}

TEST_F(WalletScreensTest, InviteScreenShowsTheCodeCopiesItAndSharesTheServersText) {
  InviteFriendPanel* invite = InviteFriendPanel::Build(nullptr);
  UserData::inviteInfo() = Invitation{.inviteReward = 20,
                                      .inviteNumber = 4,
                                      .inviteCode = "QWER1234",
                                      .inviteImage = "http://game.test/img/invite_QWER1234.png",
                                      .shareContent = "Play Tile Bloom with code QWER1234"};
  invite->Open();
  Frame();
  EXPECT_EQ(TextAt("InviteFriendPanel/Panel/inviteCode"), "QWER1234");
  EXPECT_EQ(TextAt("InviteFriendPanel/Panel/inviteReward"), "20");
  EXPECT_EQ(TextAt("InviteFriendPanel/Panel/inviteNumber"), "4");
  // The picture is requested over HTTP and left unanswered here; the texts above appear without
  // waiting for it.
  EXPECT_NE(http().Pending("/img/invite_QWER1234.png"), nullptr);

  Tap("InviteFriendPanel/Panel/Copy");
  EXPECT_EQ(platform().GetClipboard(), "QWER1234");
  EXPECT_EQ(NoticeText(), "Copied");

  Tap("InviteFriendPanel/Panel/Share");
  ASSERT_TRUE(Visible("ShareSheet/Panel/Box"));
  EXPECT_EQ(TextAt("ShareSheet/Panel/Box/Text"), "Play Tile Bloom with code QWER1234");
  Tap("ShareSheet/Panel/Box/Close");
  Frame();
  EXPECT_FALSE(Visible("ShareSheet/Panel/Box"));

  // No share text: nothing happens.
  UserData::inviteInfo()->shareContent.clear();
  // The panel has stayed open since the text was cleared, so the share text has to be read at the
  // press and not kept from Open.
  Tap("InviteFriendPanel/Panel/Share");
  Frame();
  EXPECT_FALSE(Visible("ShareSheet/Panel/Box"));
}

TEST_F(WalletScreensTest, ContactRowsOpenOnlyWebLinksAndShowEachWayOnce) {
  ContacUsPanel* contact = ContacUsPanel::Build(nullptr);
  UserData::contactUsWayslist() = std::vector<contactUsWays>{
      {.url = "https://mail.example.com/support", .icon = "", .name = "E-mail"},
      {.url = "javascript:alert(1)", .icon = "", .name = "<i>Bad</i>"},
  };
  UserData::privacyPolicyName() = "Privacy policy";
  UserData::privacyPolicyUrl() = "/privacy.html";
  // Shown twice to check reuse: two new rows per showing would leave 4 in the pool, not 2.
  for (int showing = 0; showing < 2; ++showing) {
    contact->Close();
    contact->Open();
    Frame();
  }
  std::vector<Node*> rows = Shown(contact->Parent);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(PooledRows(ContacUsPanel::kPoolKey), 2u);
  EXPECT_EQ(TextOf(*rows[1], "waysName"), "<i>Bad</i>");
  EXPECT_EQ(TextAt("ContacUsPanel/Panel/privacyPolicyName"), "Privacy policy");

  Tap(rows[0]->Path() + "/button");
  Tap(rows[1]->Path() + "/button");
  Tap("ContacUsPanel/Panel/privacyPolicyName");
  // Three taps open two links. The "javascript:" row gives the notice instead, and the privacy
  // path is opened with the server's base put in front.
  EXPECT_EQ(platform().opened_urls(),
            (std::vector<std::string>{"https://mail.example.com/support",
                                      std::string(kBase) + "/privacy.html"}));
  EXPECT_EQ(NoticeText(), "This link cannot be opened");

  // Put straight after the base, a path starting with "@" would turn the base's host into user
  // info and name a new host. One starting with "//" names a host of its own as a relative link,
  // and a full address or an empty text is no path on the server. The count stays at the 2 links
  // opened above.
  for (const char* path : {"//evil.example/x", "@evil.example/x", "https://evil.example", ""}) {
    SCOPED_TRACE(path);
    UserData::privacyPolicyUrl() = path;
    Tap("ContacUsPanel/Panel/privacyPolicyName");
    EXPECT_EQ(platform().opened_urls().size(), 2u);
  }
}

TEST_F(WalletScreensTest, LanguageSwitchRewritesShownTextsAndTheNextRequestsHeader) {
  UserWalletPanel* wallet = UserWalletPanel::Build(nullptr);
  wallet->Open();
  // The settings menu's canvas, above the wallet.
  LanguagePanel* language = LanguagePanel::Build(ui::CanvasRoot("Menus", DrawLayer::kOverMenus));
  // Must come before Open: with no stored choice, the panel has to fall back to its default mark.
  settings().DeleteKey("Language");
  language->Open();
  Frame();
  EXPECT_EQ(language->button2->sprite(), "pitch") << "nothing stored: English is marked";
  EXPECT_EQ(language->button1->sprite(), "nopitch");
  EXPECT_EQ(TextAt("UserWalletPanel/Panel/Title"), "My wallet");

  Tap("Menus/LanguagePanel/Panel/button1");
  // Two settings are written per choice: the language's name, and the code that the next request
  // carries as its header.
  EXPECT_EQ(settings().GetString("Language"), "Ch");
  EXPECT_EQ(settings().GetString("languageCode"), "0");
  EXPECT_EQ(TextAt("UserWalletPanel/Panel/Title"), "我的钱包");
  EXPECT_EQ(language->button1->sprite(), "pitch");
  EXPECT_TRUE(language->IsShown());
  hub().SendContacUs();
  EXPECT_EQ(http().requests().back().Header("languageCode"), "0");
  // Settles this request before the test goes on to the next one.
  Reply("/userCenter/contactUs", 1, "m", R"({"contactUs":[]})");

  // Kept to compare after the tap; a different value would mean that the texts had been loaded
  // again.
  const uint64_t loaded = Localization::generation();
  Tap("Menus/LanguagePanel/Panel/button1Line/text1");
  EXPECT_EQ(Localization::generation(), loaded) << "the chosen language is not reloaded";

  Tap("Menus/LanguagePanel/Panel/button2");
  EXPECT_EQ(settings().GetString("Language"), "En");
  EXPECT_EQ(settings().GetString("languageCode"), "1");
  // With English now loaded, this gives the language just left, in lower case unlike the stored
  // "Ch".
  EXPECT_EQ(Localization::LastLanguage(), "ch");
  EXPECT_EQ(TextAt("UserWalletPanel/Panel/Title"), "My wallet");
  hub().SendInvitation();
  EXPECT_EQ(http().requests().back().Header("languageCode"), "1");
}

TEST_F(WalletScreensTest, GoldBarTakesTheItemAndPulsesBackToRest) {
  Node* icon = world_.CreateNode("GoldBar");
  GoldBar* bar = icon->AddComponent<GoldBar>();
  Node* item = world_.CreateNode("FlyingBar");
  // Catch destroys the item, so a raw pointer would dangle; the Ref turns null and can still be
  // asked.
  const Ref<Node> flying(item);
  bar->Catch(item);
  Frame(0.05);
  EXPECT_FALSE(flying.get());
  // The pulse is at its height of 1.2 after 0.05 seconds and back at 1.0 after 0.1.
  EXPECT_NEAR(icon->local_scale().x, 1.2f, 0.02f);
  Frame(0.05);
  // A little extra time carries the pulse past its end, so rounding in the two halves cannot leave
  // it just short of rest.
  Frame(0.01);
  EXPECT_NEAR(icon->local_scale().x, 1.0f, 0.02f);
  EXPECT_FLOAT_EQ(icon->local_scale().y, 1.0f);
}

}  // namespace
}  // namespace tb::testing
