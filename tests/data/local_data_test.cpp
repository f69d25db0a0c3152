/*
 * Checks the local copy of the player's counters and how it is refreshed from the server.
 * SynchronousData sends a request and stays counted as running until a player record is accepted,
 * then copies the record's counters. If lives are missing and the record names no countdown, the
 * refresh asks again. The countdown also reaches the lives counter in the scene, while boosts
 * spent through the resources keeper come straight out of the same local record.
 */
#include "data/local_data.h"

#include <gtest/gtest.h>

#include <string>

#include "data/user_data.h"
#include "engine/log.h"
#include "kit/resources/lives_counter.h"
#include "kit/resources/resources_keeper.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

constexpr char kUserInfo[] = "/userCenter/userInfo";

// A player record reply with these lives and a fixed set of other counters.
std::string Record(int hearts, int container, int countdown, int coin = 40) {
  // The fixed numbers here are the ones ExpectOtherCountersCopied looks for, so change both
  // together. The coin count must be left at 40 wherever that check follows.
  return R"({"userInfo":{"uid":77,"gameNode":6,"heartNum":)" + std::to_string(hearts) +
         R"(,"heartContainer":)" + std::to_string(container) + R"(,"tlCountDown":)" +
         std::to_string(countdown) + R"(,"recoverTime":600,"balance":12,"coin":)" +
         std::to_string(coin) +
         R"(,"bomb":1,"stripes":2,"marmalade":3,"extraMoves":4,"extraTime":5,"freeMove":6,)"
         R"("explodeArea":7,"multicolorCandy":8},"invite":false})";
}

class LocalDataTest : public HubTest {
 protected:
  LocalData& local() { return *LocalData::Instance(); }
  void ExpectOtherCountersCopied() {
    const LocalData& l = local();
    EXPECT_EQ(l.gameNode, 6);
    EXPECT_EQ(l.balance, 12);
    EXPECT_EQ(l.coin, 40);
    EXPECT_EQ(l.bomb, 1);
    EXPECT_EQ(l.stripes, 2);
    EXPECT_EQ(l.marmalade, 3);
    EXPECT_EQ(l.extraMoves, 4);
    EXPECT_EQ(l.extraTime, 5);
    EXPECT_EQ(l.freeMove, 6);
    EXPECT_EQ(l.explodeArea, 7);
    EXPECT_EQ(l.multicolorCandy, 8);
  }
  LivesCounter* MakeCounter() { return world_.CreateNode("Lives")->AddComponent<LivesCounter>(); }
};

TEST_F(LocalDataTest, TheGameLayerInstallsOneRecordThatTheKeeperCountsIn) {
  ASSERT_NE(LocalData::Instance(), nullptr);
  // Equal addresses show that the keeper works on the record itself, so nothing has to be copied
  // back after a boost is spent.
  EXPECT_EQ(&ResourcesKeeper::Current().counts(), static_cast<ResourceCounts*>(&local()));
  local().bomb = 2;
  EXPECT_TRUE(ResourcesKeeper::Current().UseBoost(BoostType::kBomb));
  EXPECT_EQ(local().bomb, 1) << "a boost the board spends is spent in the local record";

  // The new scene's node proves that the load has really happened before the record is checked
  // again.
  world_.scenes().Register("game", [](World& w) { w.CreateNode("Map"); });
  world_.scenes().Load("game");
  Frame();
  ASSERT_NE(world_.Find("Map"), nullptr);
  EXPECT_EQ(local().bomb, 1) << "the record outlives reloads of the game scene";
  EXPECT_EQ(LocalData::Install(), LocalData::Instance()) << "installing again keeps the one";
}

// Each reply's lives decide what the refresh does with the countdown.
TEST_F(LocalDataTest, TheRefreshCopiesTheRecordAndTakesTheCountdownOnlyWhileLivesAreMissing) {
  struct Case {
    const char* name;
    int hearts, container, countdown;
    int expect_countdown;     // local tlCountDown afterwards (77 = kept)
    double expect_remaining;  // the lives counter's remaining time (999 = kept)
    bool expect_full_log;
  };
  // Lives count as full once hearts reach or exceed the container. The second case still names a
  // countdown of 300, which must be ignored: the local value stays 77 and the counter stays at
  // 999.
  const Case cases[] = {
      {.name = "lives missing, countdown named",
       .hearts = 3,
       .container = 5,
       .countdown = 120,
       .expect_countdown = 120,
       .expect_remaining = 120,
       .expect_full_log = false},
      {.name = "lives full",
       .hearts = 5,
       .container = 5,
       .countdown = 300,
       .expect_countdown = 77,
       .expect_remaining = 999,
       .expect_full_log = true},
      {.name = "more than full",
       .hearts = 6,
       .container = 5,
       .countdown = 0,
       .expect_countdown = 77,
       .expect_remaining = 999,
       .expect_full_log = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 77 and 999 occur in none of the replies, so finding them afterwards means the refresh left
    // the values alone. They are set again for each case because the first one overwrites them.
    local().tlCountDown = 77;
    LivesCounter* counter = MakeCounter();
    counter->set_remaining_seconds(999);
    LogCapture log;
    // Lowers the threshold so that the message about full lives is captured whatever its level.
    SetMinLogLevel(LogLevel::kDebug);
    local().SynchronousData();
    EXPECT_EQ(http().last().path(), kUserInfo);
    Reply(kUserInfo, 1, "ok", Record(c.hearts, c.container, c.countdown));
    EXPECT_EQ(local().refreshes_running(), 0);
    EXPECT_EQ(local().heartNum, c.hearts);
    EXPECT_EQ(local().heartContainer, c.container);
    EXPECT_EQ(local().tlCountDown, c.expect_countdown);
    EXPECT_NEAR(counter->remaining_seconds(), c.expect_remaining, 0.1);
    EXPECT_EQ(log.Contains("體力已滿"), c.expect_full_log);
    ExpectOtherCountersCopied();
    // Removes this case's counter, so that the next case has only its own to update.
    counter->node().Destroy();
    Frame();
  }
}

// With 2 of 5 lives and a countdown of 0 the refresh cannot finish. The coin count changes from 41
// to 42 to 40, which shows that each reply was copied, including those that lead to another
// request.
TEST_F(LocalDataTest, LivesMissingWithoutACountdownAskAgainAfterEachReplyUntilOneIsNamed) {
  local().SynchronousData();
  Reply(kUserInfo, 1, "ok", Record(2, 5, 0, 41));
  EXPECT_EQ(local().coin, 41) << "the counters are copied after every reply";
  ASSERT_NE(http().Pending(kUserInfo), nullptr) << "asked again";
  Reply(kUserInfo, 1, "ok", Record(2, 5, 0, 42));
  EXPECT_EQ(local().coin, 42);
  ASSERT_NE(http().Pending(kUserInfo), nullptr) << "and again";
  Reply(kUserInfo, 1, "ok", Record(2, 5, 90, 40));
  // One request comes from the test's call and two from the refresh itself.
  EXPECT_EQ(SentTo(kUserInfo), 3u);
  EXPECT_EQ(http().Pending(kUserInfo), nullptr);
  EXPECT_EQ(local().tlCountDown, 90);
  EXPECT_EQ(local().refreshes_running(), 0);
  ExpectOtherCountersCopied();
}

// Each call sends its own request, but both wait for the same passed state, so they finish
// together.
TEST_F(LocalDataTest, TwoRefreshesInOneFrameEachSendAndEachCopyOncePassed) {
  local().SynchronousData();
  local().SynchronousData();
  EXPECT_EQ(SentTo(kUserInfo), 2u);
  EXPECT_EQ(local().refreshes_running(), 2);
  Reply(kUserInfo, 1, "ok", Record(5, 5, 0));
  EXPECT_EQ(local().refreshes_running(), 0) << "one passed state ends both waits";
  ExpectOtherCountersCopied();
}

TEST_F(LocalDataTest, ARefusedRecordKeepsTheOldCountersAndTheRefreshWaiting) {
  // These values differ from the 40 coins and 5 hearts of the later record, so an early copy would
  // be noticed.
  local().coin = 500;
  local().heartNum = 4;
  local().SynchronousData();
  Reply(kUserInfo, 0, "player unknown");
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(NoticeText(), "player unknown");
  // A refusal neither ends the wait nor lets it time out within these five seconds.
  Advance(5);
  EXPECT_EQ(local().refreshes_running(), 1);
  EXPECT_EQ(local().coin, 500);
  EXPECT_EQ(local().heartNum, 4);

  // A later accepted record (another screen's refresh) lets the waiting one copy it.
  hub().GetUserInfo();
  // This reply belongs to a request that the waiting refresh did not send, yet it completes that
  // refresh.
  Reply(kUserInfo, 1, "ok", Record(5, 5, 0));
  EXPECT_EQ(local().refreshes_running(), 0);
  EXPECT_EQ(local().coin, 40);
}

TEST_F(LocalDataTest, OnlyTheFirstLivesCounterAfterTheStartTakesTheServersCountdown) {
  // The values must be in place before the counter is created, because the checks follow without a
  // frame in between.
  UserData::userinfo()->tlCountDown = 65;
  UserData::userinfo()->recoverTime = 600;
  settings().SetInt(LocalData::kTTtime, 0);  // as the start-up sets it
  LivesCounter* first = MakeCounter();
  EXPECT_DOUBLE_EQ(first->period_seconds(), 600);
  EXPECT_DOUBLE_EQ(first->remaining_seconds(), 65);
  // The setting goes from 0 to 1 when the first counter takes the server's time. The second
  // counter finds 1 and ignores the 30 seconds, but still gets its period of 600 from the record.
  EXPECT_EQ(settings().GetInt(LocalData::kTTtime), 1);

  UserData::userinfo()->tlCountDown = 30;
  LivesCounter* second = MakeCounter();
  EXPECT_DOUBLE_EQ(second->period_seconds(), 600);
  EXPECT_NE(second->remaining_seconds(), 30) << "a later counter keeps its own time";
}

}  // namespace
}  // namespace tb::testing
