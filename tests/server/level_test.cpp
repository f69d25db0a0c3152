// Level attempts: lives, boosts spent, wins, rewards and continues.
#include "common/level_count.h"
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// Plays level attempts through the game messages and checks each step twice: by the answer's code,
// and by the stock that a later UserInfo reads back. An attempt runs from a start to its end;
// continues belong to a running attempt, while the reward claim and Next need a won one. Lives,
// boosts, coins and the day's videos live on the server and carry over between attempts, so the
// order of calls inside a test decides the numbers it expects. The helpers paste their texts into
// JSON unescaped, so a prop or uuid must hold no quotes.
class LevelTest : public ServerTest {
 protected:
  // A prop is a list of id#count pairs joined by underscores. The default asks for none of the
  // three pre-level boosts, so such a start costs a life and nothing else.
  Answer StartLevel(const Session& s, int level, const std::string& prop = "7#0_8#0_9#0") {
    return Send(s, "/game/gameStart",
                "{\"uid\":" + Uid(s) + ",\"gamelevel\":" + std::to_string(level) + ",\"prop\":\"" +
                    prop + "\"}");
  }
  // The end reports the boosts used during play, whose ids differ from those a start accepts. An
  // is_pass of 1 records a win and 0 a loss.
  Answer EndLevel(const Session& s, int level, int is_pass,
                  const std::string& prop = "1#0_3#0_4#0_6#0_5#0") {
    return Send(s, "/game/gameOver",
                "{\"uid\":" + Uid(s) + ",\"gamelevel\":" + std::to_string(level) + ",\"prop\":\"" +
                    prop + "\",\"isPass\":" + std::to_string(is_pass) + "}");
  }
  // The caller supplies the uuid, because a test must be able to send the same claim twice.
  Answer Claim(const Session& s, int level, const std::string& uuid) {
    return Send(s, "/game/gameReward",
                "{\"uid\":" + Uid(s) + ",\"gamelevel\":" + std::to_string(level) + ",\"uuid\":\"" +
                    uuid + "\"}");
  }
  // Each call makes a new uuid, so two calls in a row are two requests and not one repeated. Type
  // 1 pays with a video and type 2 with coins.
  Answer Continue(const Session& s, int type) {
    return Send(s, "/game/gameDefeat",
                "{\"uid\":" + Uid(s) + ",\"type\":" + std::to_string(type) + ",\"uuid\":\"" +
                    NewUuid() + "\"}");
  }
};

TEST_F(LevelTest, EachStartCostsALifeAndLivesComeBackWithTime) {
  Session s = Start();
  // Each attempt has to end as a loss: a win would give its life back and the count would never
  // reach zero.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(StartLevel(s, 1).code, 1);
    ASSERT_EQ(EndLevel(s, 1, 0).code, 1);
  }
  Answer info = UserInfo(s);
  EXPECT_EQ(info.UserInt("heartNum"), 0);
  EXPECT_GT(info.UserInt("tlCountDown"), 0);
  EXPECT_LE(info.UserInt("tlCountDown"), 1800);

  // Asks for one boost as well, so the refusal can be checked against the boost stock. Code 2 sets
  // "no lives left" apart from the 0 that a malformed or locked start gets.
  Answer none = StartLevel(s, 1, "7#0_8#1_9#0");
  EXPECT_EQ(none.code, 2) << none.body;
  EXPECT_EQ(UserInfo(s).UserInt("stripes"), 1) << "a refused start spends no boost";

  ASSERT_EQ(Admin("/admin/clock", R"({"advanceSeconds":1800})"), 200);
  EXPECT_EQ(UserInfo(s).UserInt("heartNum"), 1);
  // 36000 seconds are twenty intervals of 1800, yet the lives stop at five, and with all lives
  // back there is nothing left to count down to.
  ASSERT_EQ(Admin("/admin/clock", R"({"advanceSeconds":36000})"), 200);
  info = UserInfo(s);
  EXPECT_EQ(info.UserInt("heartNum"), 5);
  EXPECT_EQ(info.UserInt("tlCountDown"), 0);
}

TEST_F(LevelTest, StartIsRefusedForLockedLevelsAndBoostsNotOwned) {
  Session s = Start();
  struct Case {
    int level;
    std::string prop;
  };
  const std::vector<Case> refused = {
      {2, "7#0_8#0_9#0"},                                            // not reached yet
      {0, "7#0_8#0_9#0"}, {501, "7#0_8#0_9#0"}, {1, "7#2_8#0_9#0"},  // owns one
      {1, "12#1"},        {1, "7#x"},           {1, "7#0__8#0"},
      {1, "7#1_7#1"},                                        // one candy named twice is two candies
      {1, "1#1"},         {1, "4#1_8#0"},       {1, "6#1"},  // not pre-level boosts
  };
  // One session takes all the refusals, so a life or boost lost to one of them still shows in the
  // single look at the stock afterwards.
  for (const Case& c : refused) {
    Answer a = StartLevel(s, c.level, c.prop);
    EXPECT_EQ(a.code, 0) << c.level << " " << c.prop << ": " << a.body;
  }
  Answer untouched = UserInfo(s);
  EXPECT_EQ(untouched.UserInt("heartNum"), 5) << "no refused start costs a life";
  for (const char* boost : {"multicolorCandy", "extraMoves", "bomb", "explodeArea"}) {
    EXPECT_EQ(untouched.UserInt(boost), 1) << boost << ": no refused start spends a boost";
  }

  // The same player can still start: one each of boosts 7 and 8 goes from 1 to 0, boost 9 was
  // asked for with 0 and stays at 1, and the lives go from 5 to 4.
  Answer ok = StartLevel(s, 1, "7#1_8#1_9#0");
  ASSERT_EQ(ok.code, 1);
  EXPECT_EQ(ok.UserInt("multicolorCandy"), 0);
  EXPECT_EQ(ok.UserInt("stripes"), 0);
  EXPECT_EQ(ok.UserInt("marmalade"), 1);
  EXPECT_EQ(ok.UserInt("heartNum"), 4);
  // The start's answer also carries the terms of the attempt: three videos, 50 coins for a
  // continue and a reward of 10. hasRedPack is 1 while that reward is unclaimed.
  EXPECT_EQ(ok.Int("videoUnlockCount"), 3);
  EXPECT_EQ(ok.Int("unlockCoin"), 50);
  EXPECT_EQ(ok.Int("bullion"), 10);
  EXPECT_EQ(ok.Int("hasRedPack"), 1);
}

// The client always sends "prop" as a text; anything else is a malformed body, not "no boosts".
TEST_F(LevelTest, AStartOrEndWithoutATextPropIsRefusedAndChangesNothing) {
  Session s = Start();
  // Each fragment brings its own leading comma, so it can be pasted behind an open body; the empty
  // one leaves the field out.
  const std::vector<std::string> bad_props = {"", R"(,"prop":7)", R"(,"prop":["7#1"])",
                                              R"(,"prop":null)", R"(,"prop":{})"};
  const std::string head = "{\"uid\":" + Uid(s) + ",\"gamelevel\":1";
  for (const std::string& prop : bad_props) {
    SCOPED_TRACE(prop.empty() ? "absent" : prop);
    Answer start = Send(s, "/game/gameStart", head + prop + "}");
    EXPECT_EQ(start.code, 0) << start.body;
    // The message must name the field; code 0 alone could come from another rule.
    EXPECT_NE(start.msg.find("prop"), std::string::npos) << start.msg;
  }
  EXPECT_EQ(UserInfo(s).UserInt("heartNum"), 5) << "no refused start costs a life";

  // A real attempt must be running here, or the ends below would be refused for lack of one and
  // prove nothing about prop.
  ASSERT_EQ(StartLevel(s, 1).code, 1);
  for (const std::string& prop : bad_props) {
    SCOPED_TRACE(prop.empty() ? "absent" : prop);
    Answer end = Send(s, "/game/gameOver", head + prop + ",\"isPass\":1}");
    EXPECT_EQ(end.code, 0) << end.body;
    EXPECT_NE(end.msg.find("prop"), std::string::npos) << end.msg;
  }
  EXPECT_EQ(Send(s, "/game/gameNext", "{\"uid\":" + Uid(s) + "}").code, 0)
      << "no refused end records the level as won";
  EXPECT_EQ(EndLevel(s, 1, 1).code, 1) << "the attempt is still running";
}

TEST_F(LevelTest, BoostsSpentInTheLevelLeaveTheStockButNeverBelowZero) {
  Session s = Start();
  ASSERT_EQ(StartLevel(s, 1).code, 1);
  // Reports three uses of boost 1 with only one in stock. The end is still accepted, and the stock
  // stops at 0 instead of reaching -2.
  ASSERT_EQ(EndLevel(s, 1, 0, "1#3_3#0_4#1_6#0_5#0").code, 1);
  Answer info = UserInfo(s);
  EXPECT_EQ(info.UserInt("extraMoves"), 0);
  EXPECT_EQ(info.UserInt("bomb"), 0);
  EXPECT_EQ(info.UserInt("extraTime"), 1);
  EXPECT_EQ(EndLevel(s, 1, 0).code, 0) << "the attempt has ended already";
}

TEST_F(LevelTest, AWonLevelOpensTheNextAndItsRewardIsPaidOnce) {
  Session s = Start();
  EXPECT_EQ(Send(s, "/game/gameNext", "{\"uid\":" + Uid(s) + "}").code, 0);
  EXPECT_EQ(Claim(s, 1, NewUuid()).code, 0) << "nothing won yet";
  ASSERT_EQ(StartLevel(s, 1).code, 1);
  ASSERT_EQ(EndLevel(s, 1, 1).code, 1);
  EXPECT_EQ(UserInfo(s).UserInt("heartNum"), 5) << "a win gives its life back";

  // The view lists rewards that are won but not yet claimed: one entry now, none after the claim.
  Answer ladder = Send(s, "/game/gameLevelRewadView", "{\"uid\":" + Uid(s) + "}");
  ASSERT_EQ(ladder.data()["userGameLevelReward"].Size(), 1u);
  const auto& step = ladder.data()["userGameLevelReward"][0];
  EXPECT_EQ(step["gameLevle"].GetInt(), 1);
  EXPECT_EQ(step["isvodeo"].GetInt(), 0);
  EXPECT_EQ(step["rewardNum"].GetInt(), 10);

  const std::string uuid = NewUuid();
  Answer claim = Claim(s, 1, uuid);
  ASSERT_EQ(claim.code, 1) << claim.body;
  EXPECT_EQ(claim.UserInt("balance"), 10);
  EXPECT_NE(claim.msg.find("10"), std::string::npos);
  // The same uuid replays the stored success without paying again, so the balance stays at 10. A
  // new uuid is a new request and meets the rule that a level pays once.
  Answer repeated = Claim(s, 1, uuid);
  EXPECT_EQ(repeated.body, claim.body) << "a repeated uuid gets the first answer";
  EXPECT_EQ(Claim(s, 1, NewUuid()).code, 0) << "a second claim is refused";
  EXPECT_EQ(UserInfo(s).UserInt("balance"), 10);
  EXPECT_EQ(Send(s, "/game/gameLevelRewadView", "{\"uid\":" + Uid(s) + "}")
                .data()["userGameLevelReward"]
                .Size(),
            0u);

  Answer next = Send(s, "/game/gameNext", "{\"uid\":" + Uid(s) + "}");
  ASSERT_EQ(next.code, 1);
  EXPECT_EQ(next.Int("UserGameLevel"), 2);
  EXPECT_EQ(StartLevel(s, 1).Int("hasRedPack"), 0) << "level 1's reward is claimed";
}

// Whichever road the level-complete menu takes (the reward claim, Next, Next asked again after
// a lost answer, or both), a win moves the player on by exactly one level; the last level
// moves nowhere.
TEST_F(LevelTest, AWinMovesThePlayerOnOnceWhicheverRoadFollows) {
  struct Road {
    const char* name;
    bool claim;
    int nexts;
  };
  const Road roads[] = {{"claim", true, 0},
                        {"next", false, 1},
                        {"next twice", false, 2},
                        {"claim, then next", true, 1}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // A device name of its own gives each road a new player at level 1; a shared player would
    // begin the second road at level 2.
    Session s = Start(std::string("device-") + road.name);
    ASSERT_EQ(StartLevel(s, 1).code, 1);
    ASSERT_EQ(EndLevel(s, 1, 1).code, 1);
    if (road.claim) {
      Answer claim = Claim(s, 1, NewUuid());
      ASSERT_EQ(claim.code, 1) << claim.body;
      EXPECT_EQ(claim.UserInt("gameNode"), 2) << "the claim's record names the next level";
    }
    // After a claim the player already stands on level 2, so Next must report 2 and not step on to
    // 3.
    for (int i = 0; i < road.nexts; ++i) {
      Answer next = Send(s, "/game/gameNext", "{\"uid\":" + Uid(s) + "}");
      ASSERT_EQ(next.code, 1) << next.body;
      EXPECT_EQ(next.Int("UserGameLevel"), 2);
    }
    EXPECT_EQ(UserInfo(s).UserInt("gameNode"), 2);
  }

  Session last = Start("device-last");
  // Puts the player on the last level directly, since a start is refused for a level not yet
  // reached.
  SetPlayer(last, "{\"gameNode\":" + std::to_string(kLevelCount) + "}");
  ASSERT_EQ(StartLevel(last, kLevelCount).code, 1) << "the client's last level is open";
  ASSERT_EQ(EndLevel(last, kLevelCount, 1).code, 1);
  EXPECT_EQ(UserInfo(last).UserInt("gameNode"), kLevelCount);
  Answer next = Send(last, "/game/gameNext", "{\"uid\":" + Uid(last) + "}");
  EXPECT_EQ(next.code, 0);
  EXPECT_EQ(next.msg, "Stay tuned for more levels.");
  EXPECT_EQ(Claim(last, kLevelCount, NewUuid()).code, 1) << "its reward is still paid";
}

TEST_F(LevelTest, ContinuesAreLimitedPerAttemptAndVideosPerDay) {
  Session s = Start();
  EXPECT_EQ(Continue(s, 1).code, 0) << "no attempt runs";
  SetPlayer(s, R"({"coin":60})");
  ASSERT_EQ(StartLevel(s, 1).code, 1);
  // Pays 50 of the 60 coins. The video that follows is the second continue, so the next one is
  // refused although the day still has videos left.
  EXPECT_EQ(Continue(s, 2).code, 1);
  EXPECT_EQ(UserInfo(s).UserInt("coin"), 10);
  EXPECT_EQ(Continue(s, 1).code, 1);
  EXPECT_EQ(Continue(s, 1).code, 0) << "two continues per attempt";
  EXPECT_EQ(Continue(s, 3).code, 0);
  ASSERT_EQ(EndLevel(s, 1, 0).code, 1);

  ASSERT_EQ(StartLevel(s, 1).code, 1);
  // The refused payment does not use up a continue: both videos after it are accepted in this same
  // attempt.
  EXPECT_EQ(Continue(s, 2).code, 0) << "10 coins do not pay 50";
  EXPECT_EQ(Continue(s, 1).code, 1);
  EXPECT_EQ(Continue(s, 1).code, 1);
  ASSERT_EQ(EndLevel(s, 1, 0).code, 1);
  Answer third = StartLevel(s, 1);
  // One video in the first attempt and two in the second make three. The new attempt has its own
  // two continues, but the day's count still blocks the video.
  EXPECT_EQ(third.Int("videoUnlock"), 3);
  EXPECT_EQ(Continue(s, 1).code, 0) << "three videos a day";

  ASSERT_EQ(Admin("/admin/clock", R"({"advanceSeconds":86400})"), 200);
  EXPECT_EQ(Continue(s, 1).code, 1) << "a new day brings the videos back";
}

// A continue costs its price: exactly the price in hand buys it and leaves nothing.
TEST_F(LevelTest, ExactlyThePriceInHandBuysAContinue) {
  const int price = config_.continue_coin_price;
  struct Case {
    int coins;
    int code;
    int coins_after;
  };
  // With a price of 50, 50 coins buy the continue and leave 0, while 49 are refused and stay 49.
  // The pair catches a comparison that is off by one in either direction.
  for (const Case& c : {Case{price, 1, 0}, Case{price - 1, 0, price - 1}}) {
    SCOPED_TRACE(c.coins);
    Session s = Start("device-" + std::to_string(c.coins));
    SetPlayer(s, "{\"coin\":" + std::to_string(c.coins) + "}");
    ASSERT_EQ(StartLevel(s, 1).code, 1);
    EXPECT_EQ(Continue(s, 2).code, c.code);
    EXPECT_EQ(UserInfo(s).UserInt("coin"), c.coins_after);
  }
}

}  // namespace
}  // namespace tb::server::testing
