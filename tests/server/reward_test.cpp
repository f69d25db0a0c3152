// Daily tasks fed by the other messages, the seven-day sign-in and the lucky wheel.
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// Plays, claims, signs and spins through the HTTP messages, then compares the player's record with
// what the replies promised. The helpers build the request bodies, and NextDay moves the server's
// clock so that daily limits can be seen to reset. Tests start with a fresh database, so the exact
// amounts they expect are those of a new player.
class RewardTest : public ServerTest {
 protected:
  Answer Tasks(const Session& s) {
    return Send(s, "/dailyTask/taskView", "{\"uid\":" + Uid(s) + "}");
  }
  // The caller supplies the uuid, so a test can repeat one claim or make a second one.
  Answer ClaimTask(const Session& s, int task, const std::string& uuid) {
    return Send(s, "/dailyTask/taskReward",
                "{\"uid\":" + Uid(s) + ",\"taskId\":" + std::to_string(task) + ",\"uuid\":\"" +
                    uuid + "\"}");
  }
  Answer Spin(const Session& s) {
    // A fresh uuid each time makes every call a spin of its own, not a repeat of the last answer.
    return Send(s, "/roulette/getLuckyReward",
                "{\"languageCode\":0,\"uid\":" + Uid(s) + ",\"uuid\":\"" + NewUuid() + "\"}");
  }
  Answer SignView(const Session& s) {
    return Send(s, "/gameReward/signView", "{\"uid\":" + Uid(s) + "}");
  }
  Answer Sign(const Session& s, int day) {
    return Send(s, "/gameReward/sign",
                "{\"uid\":" + Uid(s) + ",\"signDay\":" + std::to_string(day) + ",\"uuid\":\"" +
                    NewUuid() + "\"}");
  }
  // The fixture starts the server's clock at noon, so a step of 86400 seconds lands at noon of the
  // following day.
  void NextDay() { ASSERT_EQ(Admin("/admin/clock", R"({"advanceSeconds":86400})"), 200); }
  void PlayLevel(const Session& s) {
    ASSERT_EQ(
        Send(s, "/game/gameStart", "{\"uid\":" + Uid(s) + R"(,"gamelevel":1,"prop":""})").code, 1);
    // The level ends with "isPass" 0, yet such a round still counts towards the first task.
    ASSERT_EQ(
        Send(s, "/game/gameOver", "{\"uid\":" + Uid(s) + R"(,"gamelevel":1,"prop":"","isPass":0})")
            .code,
        1);
  }
};

TEST_F(RewardTest, TasksFollowPlayAndPayOncePerDay) {
  Session s = Start();
  // Returns a reference into the answer's document, so the answer must live as long as the value
  // is used. A temporary such as Tasks(s) lasts to the end of the statement, which is enough when
  // the number is read at once.
  auto task = [&](const Answer& a, int index) -> const rapidjson::Value& {
    return a.data()["dailyTaskList"][index];
  };
  Answer view = Tasks(s);
  ASSERT_EQ(view.data()["dailyTaskList"].Size(), 3u);
  EXPECT_EQ(task(view, 0)["finished"].GetInt(), 0);
  EXPECT_EQ(ClaimTask(s, 1, NewUuid()).code, 0) << "not finished";

  for (int i = 0; i < 3; ++i) PlayLevel(s);
  view = Tasks(s);
  EXPECT_EQ(task(view, 0)["finished"].GetInt(), 1);
  EXPECT_EQ(task(view, 0)["received"].GetInt(), 0);
  EXPECT_NE(std::string(task(view, 0)["taskTitle"].GetString()).find("3/3"), std::string::npos);

  const std::string uuid = NewUuid();
  Answer claim = ClaimTask(s, 1, uuid);
  ASSERT_EQ(claim.code, 1) << claim.body;
  EXPECT_FALSE(claim.msg.empty());
  // The same uuid gets the first answer back byte for byte, while a new uuid is a second claim and
  // is refused. The balance of 5 below shows that the repeat paid nothing.
  EXPECT_EQ(ClaimTask(s, 1, uuid).body, claim.body);
  EXPECT_EQ(ClaimTask(s, 1, NewUuid()).code, 0) << "received already";
  EXPECT_EQ(UserInfo(s).UserInt("balance"), 5);
  EXPECT_EQ(task(Tasks(s), 0)["received"].GetInt(), 1);
  // No task has this number, and the claim is refused like an unfinished one.
  EXPECT_EQ(ClaimTask(s, 42, NewUuid()).code, 0);

  NextDay();
  view = Tasks(s);
  EXPECT_EQ(task(view, 0)["finished"].GetInt(), 0);
  EXPECT_EQ(task(view, 0)["received"].GetInt(), 0);
}

TEST_F(RewardTest, SignInWalksTheWeekAndRestartsAfterAMissedDay) {
  Session s = Start();
  Answer view = SignView(s);
  ASSERT_EQ(view.data()["signList"].Size(), 7u);
  EXPECT_TRUE(view.data()["sign"].GetBool());
  EXPECT_EQ(view.Int("signDay"), 1);
  // Only today's number is accepted, so a later day cannot be claimed early.
  EXPECT_EQ(Sign(s, 2).code, 0) << "today is day 1";
  Answer signed_in = Sign(s, 1);
  ASSERT_EQ(signed_in.code, 1) << signed_in.body;
  EXPECT_EQ(signed_in.UserInt("coin"), 550);
  EXPECT_EQ(Sign(s, 1).code, 0) << "once a day";
  view = SignView(s);
  EXPECT_FALSE(view.data()["sign"].GetBool());
  EXPECT_EQ(view.data()["signList"][0]["signStatus"].GetInt(), 1);

  NextDay();
  EXPECT_EQ(SignView(s).Int("signDay"), 2);
  ASSERT_EQ(Sign(s, 2).code, 1);
  EXPECT_EQ(UserInfo(s).UserInt("balance"), 2);

  // Day 2 was signed just before. The first step reaches the third day, which passes unsigned, and
  // the second reaches the fourth, where the count is back at 1.
  NextDay();
  NextDay();
  view = SignView(s);
  EXPECT_EQ(view.Int("signDay"), 1) << "a missed day starts the week again";
  // Day 2 was signed but shows 0 again, so the restart clears the old marks as well as the day
  // number.
  EXPECT_EQ(view.data()["signList"][1]["signStatus"].GetInt(), 0);
}

TEST_F(RewardTest, TheWheelCountsSpinsAndCreditsWhatItDraws) {
  Session s = Start();
  Answer wheel = Send(s, "/roulette/item", "{\"languageCode\":0,\"uid\":" + Uid(s) + "}");
  // Points into the wheel's document, which has to stay alive through the loop below.
  const auto& info = wheel.data()["luckRoundInfo"];
  ASSERT_EQ(info["truntable"].Size(), 10u);
  EXPECT_EQ(info["luckyCount"].GetInt(), 0);
  EXPECT_EQ(info["luckyRoundDiskCount"].GetInt(), 5);

  Answer before = UserInfo(s);
  // The draw is random, so the test keeps its own totals from here, adds what each reply announces
  // and compares them with the record at the end.
  int64_t coins = before.UserInt("coin"), bars = before.UserInt("balance");
  int64_t bombs = before.UserInt("bomb"), explode = before.UserInt("explodeArea");
  int64_t moves = before.UserInt("extraMoves");
  for (int spin = 1; spin <= 5; ++spin) {
    Answer a = Spin(s);
    ASSERT_EQ(a.code, 1) << a.body;
    EXPECT_EQ(a.Int("luckyCount"), spin);
    const auto& item = a.data()["item"];
    int id = item["id"].GetInt();
    // Ids run from 1 to 10 and the list from 0 to 9, so id 3 is entry 2. These checks must stop
    // the test, as a wrong id would read outside the list.
    ASSERT_GE(id, 1);
    ASSERT_LE(id, 10);
    EXPECT_STREQ(item["rewardName"].GetString(),
                 info["truntable"][id - 1]["rewardName"].GetString());
    int64_t n = item["rewardNum"].GetInt();
    switch (item["rewardType"].GetInt()) {
      case 1:
        coins += n;
        break;
      case 2:
        bars += n;
        break;
      case 4:
        bombs += n;
        break;
      case 5:
        explode += n;
        break;
      case 6:
        moves += n;
        break;
      // Other reward types add to none of the five totals, so the comparison also shows that such
      // a draw leaves them unchanged.
      default:
        break;
    }
  }
  Answer after = UserInfo(s);
  EXPECT_EQ(after.UserInt("coin"), coins);
  EXPECT_EQ(after.UserInt("balance"), bars);
  EXPECT_EQ(after.UserInt("bomb"), bombs);
  EXPECT_EQ(after.UserInt("explodeArea"), explode);
  EXPECT_EQ(after.UserInt("extraMoves"), moves);
  // The loop used up all five spins, so this sixth one is refused until the day changes.
  EXPECT_EQ(Spin(s).code, 0) << "five spins a day";
  NextDay();
  EXPECT_EQ(Spin(s).code, 1);
}

}  // namespace
}  // namespace tb::server::testing
