// Every text a player reads comes in the language the "languageCode" header names.
#include <rapidjson/pointer.h>

#include "server/message.h"
#include "server/secrets.h"
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// Checks texts by running the same action for a new player in each language. Ask builds the
// messages, the other helpers bring a player into the state an action needs, and TextIn sets the
// language, runs the action and picks one text from its last reply. The settings are narrowed so
// that each expected text is fixed.
class LanguageTest : public ServerTest {
 protected:
  void Adjust(ServerConfig& config) override {
    // Only the first sector can be drawn, so a spin has one text to expect.
    for (WheelSector& s : config.wheel) s.weight = 0;
    // With every other weight 0 the draw must land on the first sector, the one worth 50 coins in
    // the expected texts.
    config.wheel[0].weight = 1;
    // The shipped text holds the player's own code, which no table row can know.
    config.share_content = {"一起来玩吧", "Come and play"};
  }

  // A message of the player `s` with its uid, a fresh uuid and the members in `more`.
  Answer Ask(const Session& s, const std::string& path, const std::string& more = "") {
    // `more` starts with its own comma, or is empty. For player 7, R"(,"taskId":2)" gives
    // {"uid":7,"uuid":"...","taskId":2}.
    return Send(s, path, "{\"uid\":" + Uid(s) + ",\"uuid\":\"" + NewUuid() + "\"" + more + "}");
  }
  // The start has to come first: the server refuses an end when no attempt is running, as one of
  // the cases below shows.
  void WinLevelOne(const Session& s) {
    ASSERT_EQ(Ask(s, "/game/gameStart", R"(,"gamelevel":1,"prop":"")").code, 1);
    ASSERT_EQ(Ask(s, "/game/gameOver", R"(,"gamelevel":1,"prop":"","isPass":1)").code, 1);
  }
  // The balance is set so that a new player has gold bars to pay with. The reply is returned
  // unchecked, because one case reads its text and others need only the record it leaves.
  Answer ExchangeGold(const Session& s) {
    SetPlayer(s, R"({"balance":10})");
    return Ask(s, "/userCenter/exchange", R"(,"receiveAccounts":"","cardId":106,"itemId":"g1")");
  }
  // The receipt is itself a text that goes into the message as a JSON string, so the writer
  // escapes it and adds the quotes: {"a":1} becomes "{\"a\":1}". A new order number keeps the two
  // language runs from presenting the same purchase, and the uid ties it to this player.
  std::string Receipt(const Session& s) {
    const std::string order = "GPA." + NewUuid(), product = "com.quillbox.tilebloom_0.99";
    const std::string payload = SignedReceipt(order, product, Uid(s));
    rapidjson::StringBuffer quoted;
    rapidjson::Writer<rapidjson::StringBuffer> w(quoted);
    w.String(payload.c_str());
    return quoted.GetString();
  }

  // The text at `pointer` ("/msg", "/data/...") of the reply `run` gets for a new player, with
  // the header naming `language_code`.
  std::string TextIn(const std::string& language_code,
                     const std::function<Answer(const Session&)>& run, const char* pointer) {
    // Set before Start, so the messages that prepare the player use the same language as the one
    // whose text is read.
    language_code_ = language_code;
    // A new device gives a new player, so coins, daily claims and records from an earlier run
    // cannot change this one.
    const Session s = Start("device-" + NewUuid());
    const Answer a = run(s);
    const rapidjson::Value* text = rapidjson::Pointer(pointer).Get(a.doc);
    // A missing text comes back as a description and not as a crash, so the failed comparison
    // shows the pointer and the whole reply.
    if (!text || !text->IsString()) return "(no text at " + std::string(pointer) + ": " + a.body;
    return text->GetString();
  }
};

TEST_F(LanguageTest, EveryPlayersTextOfEveryMessageIsInTheHeadersLanguage) {
  // Worked out from the settings in use, so a change to the level rewards does not break the
  // expected texts.
  const std::string bars = std::to_string(LevelBullion(config_, 1));
  // `run` does what is needed and returns the reply to inspect, `pointer` names the text in it,
  // and zh and en are the texts expected for codes 0 and 1.
  struct Case {
    const char* what;
    std::function<Answer(const Session&)> run;
    const char* pointer;
    std::string zh, en;
  };
  // Lambdas capture by reference and run only inside this test, so the fixture, `bars` and the
  // table outlive their use. When adding a case, let it build all it needs from a new player,
  // because it is run once for each language.
  const std::vector<Case> cases = {
      // Grants.
      {"task reward",
       [&](const Session& s) {
         // The spin earns the task that is claimed next.
         EXPECT_EQ(Ask(s, "/roulette/getLuckyReward").code, 1);
         return Ask(s, "/dailyTask/taskReward", R"(,"taskId":2)");
       },
       "/msg", "你获得了50金币！", "You received 50 coins!"},
      {"sign-in", [&](const Session& s) { return Ask(s, "/gameReward/sign", R"(,"signDay":1)"); },
       "/msg", "签到成功：50金币！", "Signed in: 50 coins!"},
      {"wheel spin", [&](const Session& s) { return Ask(s, "/roulette/getLuckyReward"); }, "/msg",
       "你赢得了50金币！", "You won 50 coins!"},
      {"shop video",
       [&](const Session& s) { return Ask(s, "/gameReward/gameVideoReward", R"(,"type":2)"); },
       "/msg", "你获得了60金币！", "You got 60 Coins!"},
      {"special offer",
       [&](const Session& s) {
         // This offer is paid for in gold bars, so the player is given some first.
         SetPlayer(s, R"({"balance":10})");
         return Ask(s, "/gameReward/gameVideoReward", R"(,"type":5)");
       },
       "/msg", "你获得了300金币！", "You got 300 Coins!"},
      {"level reward",
       [&](const Session& s) {
         WinLevelOne(s);
         return Ask(s, "/game/gameReward", R"(,"gamelevel":1)");
       },
       "/msg", "你获得了" + bars + "根金条！", "You got " + bars + " gold bars!"},
      {"purchase",
       [&](const Session& s) {
         // Receipt already returns a quoted JSON string, so no quotes are put around it here.
         return Ask(s, "/appGameGoods/pay", ",\"orderDetail\":" + Receipt(s));
       },
       "/msg", "购买成功！", "Successful purchase!"},
      {"exchange", [&](const Session& s) { return ExchangeGold(s); }, "/msg",
       "兑换申请已提交，正在审核。", "Your exchange request was sent and is under review."},
      {"login",
       [&](const Session& s) {
         // Login carries the uid inside userInfo, so Ask's flat message does not fit. The account
         // id is new each time, so the login cannot lead to the player of another run.
         return Send(s, "/comm/login",
                     "{\"userInfo\":{\"uid\":" + Uid(s) + R"(,"tpid":"fb-)" + NewUuid() +
                         R"(","tpname":"Ann","tpIcon":"","tptype":"1"}})");
       },
       "/msg", "登录成功", "Login successful"},
      // Refusals.
      {"update needed",
       [&](const Session&) { return Post("/comm/appstart", "{}", "", "device-old", "0.0.1"); },
       "/msg", "Tile Bloom 有新版本，请更新。",
       "A newer version of Tile Bloom is available. Please update."},
      {"session ended",
       [&](const Session& s) {
         // The uid is real and only the token is wrong, which isolates the session check.
         return Post("/userCenter/userInfo", "{\"uid\":" + Uid(s) + "}", "not-the-token");
       },
       "/msg", "登录已失效，请重新启动游戏。",
       "Your session is no longer valid. Please restart the game."},
      {"invite logged out",
       [&](const Session& s) { return Ask(s, "/userCenter/invite", R"(,"inviteCode":"ABC")"); },
       "/msg", "请先登录。", "Please log in first."},
      {"boost without coins",
       [&](const Session& s) {
         // With no coins the price cannot be met, whatever a new player starts with.
         SetPlayer(s, R"({"coin":0})");
         return Ask(s, "/props/buyProp", R"(,"goodsId":1,"goodsNum":3)");
       },
       "/msg", "您的金币不足！", "You don't have enough gold coins!"},
      {"life when full",
       [&](const Session& s) { return Ask(s, "/gameReward/RecoverTl", R"(,"type":1)"); }, "/msg",
       "您的体力已满", "Your lifes is full"},
      {"locked level",
       [&](const Session& s) { return Ask(s, "/game/gameStart", R"(,"gamelevel":2,"prop":"")"); },
       "/msg", "这一关还没有开放。", "This level is not open yet."},
      {"end without attempt",
       [&](const Session& s) {
         // The same message that ends a level in WinLevelOne, sent without a start before it.
         return Ask(s, "/game/gameOver", R"(,"gamelevel":1,"prop":"","isPass":1)");
       },
       "/msg", "这一关没有进行中的挑战。", "No attempt at this level is running."},
      {"next before a win", [&](const Session& s) { return Ask(s, "/game/gameNext"); }, "/msg",
       "请先通过这一关。", "Win this level first."},
      {"continue without attempt",
       [&](const Session& s) { return Ask(s, "/game/gameDefeat", R"(,"type":1)"); }, "/msg",
       "没有进行中的关卡。", "No attempt at a level is running."},
      // Texts of the settings and of records.
      {"task title", [&](const Session& s) { return Ask(s, "/dailyTask/taskView"); },
       "/data/dailyTaskList/0/taskTitle", "完成3个关卡 (0/3)", "Play 3 levels (0/3)"},
      {"wheel sector", [&](const Session& s) { return Ask(s, "/roulette/item"); },
       "/data/luckRoundInfo/truntable/2/rewardName", "谢谢参与", "Thanks"},
      {"boost name", [&](const Session& s) { return Ask(s, "/props/goodsView"); },
       "/data/Props/6/goodsName", "彩色糖果", "Multicolor Candy"},
      {"level reward list",
       [&](const Session& s) {
         // The list has an entry for level 1 once the level is won; the reward need not be
         // claimed.
         WinLevelOne(s);
         return Ask(s, "/game/gameLevelRewadView");
       },
       "/data/userGameLevelReward/0/rewardName", "第1关奖励", "Level 1 reward"},
      {"store product", [&](const Session& s) { return Ask(s, "/appGameGoods/getGoods"); },
       "/data/goods/1/goodsName", "超值礼包", "Special Pack"},
      {"shop video offer", [&](const Session& s) { return Ask(s, "/gameReward/gameVideoView"); },
       "/data/shopVideoInfo/1/rewardName", "2根金条", "2 Gold Bars"},
      {"shop special offer", [&](const Session& s) { return Ask(s, "/gameReward/gameVideoView"); },
       "/data/shopGoodsInfo/goodsName", "300金币", "300 Coins"},
      {"payout way title", [&](const Session& s) { return Ask(s, "/userCenter/exchangeView"); },
       "/data/allCards/0/title", "微信", "WeChat"},
      {"payout way text", [&](const Session& s) { return Ask(s, "/userCenter/exchangeView"); },
       "/data/allCards/3/describe", "请输入你的八达通卡号。", "Enter your OCTOPUS card number."},
      {"voucher value", [&](const Session& s) { return Ask(s, "/userCenter/exchangeView"); },
       "/data/allCards/4/cardItems/0/price", "1000金币", "1000 Coins"},
      {"voucher note", [&](const Session& s) { return Ask(s, "/userCenter/exchangeView"); },
       "/data/allCards/0/cardItems/0/description", "仅限新玩家", "New players only"},
      {"exchange status",
       [&](const Session& s) {
         // The log of a new player is empty, so an exchange has to be made before entry 0 exists.
         // Its code is checked here to tell a failed exchange from a wrong text.
         EXPECT_EQ(ExchangeGold(s).code, 1);
         return Ask(s, "/userCenter/exchangeLog");
       },
       "/data/exchangeLog/0/exchangeStatusInfo", "审核中", "under review"},
      {"exchanged voucher",
       [&](const Session& s) {
         EXPECT_EQ(ExchangeGold(s).code, 1);
         return Ask(s, "/userCenter/exchangeLog");
       },
       "/data/exchangeLog/0/cardPrice", "1000金币", "1000 Coins"},
      {"cash log",
       [&](const Session& s) {
         // The cash log records the payment, so winning is not enough and the reward must be
         // claimed too.
         WinLevelOne(s);
         EXPECT_EQ(Ask(s, "/game/gameReward", R"(,"gamelevel":1)").code, 1);
         return Ask(s, "/userCenter/cashLogHistory");
       },
       "/data/cashList/0/remark", "第1关奖励", "Level 1 reward"},
      {"invitation text", [&](const Session& s) { return Ask(s, "/userCenter/inviteView"); },
       "/data/inviteInfo/shareContent", "一起来玩吧", "Come and play"},
      {"contact way", [&](const Session& s) { return Ask(s, "/userCenter/contactUs"); },
       "/data/contactUs/1/name", "帮助中心", "Help centre"},
      {"privacy policy", [&](const Session& s) { return Ask(s, "/userCenter/contactUs"); },
       "/data/privacyPolicyName", "隐私政策", "Privacy Policy"},
  };
  // The trace names the case, since all failures are reported from the same two lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextIn("0", c.run, c.pointer), c.zh);
    EXPECT_EQ(TextIn("1", c.run, c.pointer), c.en);
  }
}

// Two kinds of text are tried, a refusal and a name from the settings, so that the fallback to
// English is seen in both.
TEST_F(LanguageTest, AHeaderThatNamesNoKnownLanguageGetsEnglish) {
  const auto refusal = [&](const Session& s) { return Ask(s, "/game/gameNext"); };
  const auto contact = [&](const Session& s) { return Ask(s, "/userCenter/contactUs"); };
  // "01" would equal 1 if read as a number and "zh" looks like a language, yet each must be
  // treated as unknown. English is also the text for code 1, so this test shows the fallback and
  // not how the codes are matched.
  for (const std::string code : {"", "2", "zh", "01"}) {
    SCOPED_TRACE("languageCode \"" + code + "\"");
    EXPECT_EQ(TextIn(code, refusal, "/msg"), "Win this level first.");
    EXPECT_EQ(TextIn(code, contact, "/data/contactUs/0/name"), "E-mail");
  }
}

}  // namespace
}  // namespace tb::server::testing
