/*
 * Checks how a player record from the server reaches the local counters, the labels bound to them
 * and the lives countdown. SynchronousData sends a request, Reply answers it with a body made by
 * Record, and refreshes_running tells how many refreshes are still waiting. The countdown is taken
 * only while lives are missing, and a refresh that finds lives missing but no countdown asks
 * again. All tests work on the single record behind LocalData::Instance, so they set the counters
 * they depend on first.
 */
#include "data/local_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/text.h"
#include "kit/labels/counter_label.h"
#include "kit/labels/lives_counter_label.h"
#include "kit/resources/lives_counter.h"
#include "kit/resources/resources_keeper.h"
#include "kit/ui/layout.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

constexpr char kUserInfo[] = "/userCenter/userInfo";

// A player record reply with these lives and a fixed set of other counters.
std::string Record(int hearts, int container, int countdown, int coin = 40) {
  // The counters from bomb to multicolorCandy run from 1 to 8, so a value copied into the wrong
  // one of them shows.
  return R"({"userInfo":{"uid":77,"gameNode":6,"heartNum":)" + std::to_string(hearts) +
         R"(,"heartContainer":)" + std::to_string(container) + R"(,"tlCountDown":)" +
         std::to_string(countdown) + R"(,"recoverTime":600,"balance":12,"coin":)" +
         std::to_string(coin) +
         R"(,"bomb":1,"stripes":2,"marmalade":3,"extraMoves":4,"extraTime":5,"freeMove":6,)"
         R"("explodeArea":7,"multicolorCandy":8},"invite":false})";
}

class LocalDataTest : public HubTest {
 protected:
  // Dereferences without a check, so it relies on the fixture having installed the record.
  LocalData& local() { return *LocalData::Instance(); }
  // Expects the fixed values that Record writes, with coin at its default of 40. Call it only
  // after a reply that carried that coin.
  void ExpectOtherCountersCopied() {
    const LocalData& l = local();
    EXPECT_EQ(l.counts().gameNode, 6);
    EXPECT_EQ(l.counts().balance, 12);
    EXPECT_EQ(l.counts().coin, 40);
    EXPECT_EQ(l.counts().bomb, 1);
    EXPECT_EQ(l.counts().stripes, 2);
    EXPECT_EQ(l.counts().marmalade, 3);
    EXPECT_EQ(l.counts().extraMoves, 4);
    EXPECT_EQ(l.counts().extraTime, 5);
    EXPECT_EQ(l.counts().freeMove, 6);
    EXPECT_EQ(l.counts().explodeArea, 7);
    EXPECT_EQ(l.counts().multicolorCandy, 8);
  }
  // A new counter takes its period and remaining time as it is added, so whatever it should start
  // from must be set before this call.
  LivesCounter* MakeCounter() { return world_.CreateNode("Lives")->AddComponent<LivesCounter>(); }
};

// The keeper and the local record share the same counters: one bomb spent out of 2 leaves 1.
// Neither a scene load nor a second Install may bring the old number back.
TEST_F(LocalDataTest, TheGameLayerInstallsOneRecordThatTheKeeperCountsIn) {
  ASSERT_NE(LocalData::Instance(), nullptr);
  local().counts().bomb = 2;
  EXPECT_TRUE(ResourcesKeeper::Current().UseBoost(BoostType::kBomb));
  EXPECT_EQ(local().counts().bomb, 1) << "a boost the board spends is spent in the local record";

  world_.scenes().Register("game", [](World& w) { w.CreateNode("Map"); });
  world_.scenes().Load("game");
  // The map node shows that the scene really was loaded before the counter is read again.
  Frame();
  ASSERT_NE(world_.Find("Map"), nullptr);
  EXPECT_EQ(local().counts().bomb, 1) << "the record outlives reloads of the game scene";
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
    // No case sends 77 as its countdown or 999 as remaining time, so a value left alone can be
    // told from one written.
    local().counts().tlCountDown = 77;
    LivesCounter* counter = MakeCounter();
    counter->set_remaining_seconds(999);
    LogCapture log;
    // Lets debug lines through, so that the message about full lives is not filtered out before
    // the capture sees it.
    SetMinLogLevel(LogLevel::kDebug);
    local().SynchronousData();
    EXPECT_EQ(http().last().path(), kUserInfo);
    Reply(kUserInfo, 1, "ok", Record(c.hearts, c.container, c.countdown));
    // One reply ends the refresh in all three cases: lives are either full or come with a
    // countdown.
    EXPECT_EQ(local().refreshes_running(), 0);
    EXPECT_EQ(local().counts().heartNum, c.hearts);
    EXPECT_EQ(local().counts().heartContainer, c.container);
    EXPECT_EQ(local().counts().tlCountDown, c.expect_countdown);
    EXPECT_NEAR(counter->remaining_seconds(), c.expect_remaining, 0.1);
    EXPECT_EQ(log.Contains("體力已滿"), c.expect_full_log);
    ExpectOtherCountersCopied();
    // Removes this case's counter before the next case adds its own.
    counter->node().Destroy();
    Frame();
  }
}

// The reply's frame, no later: every label bound to a counter the sync writes shows the record.
TEST_F(LocalDataTest, ARefreshedRecordReachesEveryBoundLabelInTheFrameOfItsReply) {
  Node* canvas = ui::CanvasRoot("Map");
  Node* lives = BuildLivesCounter(canvas, {0, 0});
  ResourceCounts& c = local().counts();
  struct Case {
    const Counter* counter;
    const char* shows;
  };
  // The texts are what Record(3, 5, 120) gives for each counter.
  const Case cases[] = {
      {&c.heartNum, "3"},        {&c.heartContainer, "5"}, {&c.balance, "12"},
      {&c.coin, "40"},           {&c.gameNode, "6"},       {&c.bomb, "1"},
      {&c.stripes, "2"},         {&c.marmalade, "3"},      {&c.extraMoves, "4"},
      {&c.extraTime, "5"},       {&c.freeMove, "6"},       {&c.explodeArea, "7"},
      {&c.multicolorCandy, "8"}, {&c.tlCountDown, "120"},
  };
  std::vector<Node*> labels;
  for (const Case& k : cases) {
    // Each label starts as "-", which no counter shows, so one that is never updated fails.
    Node* label =
        &ui::AddLabel(canvas, "Label" + std::to_string(labels.size()), "-", {0, 0}, {200, 80}, {})
             ->node();
    // Bound before the sync, so the labels have to follow a change and not just read a value that
    // is already there.
    CounterLabel::Bind(*label, *k.counter);
    labels.push_back(label);
  }
  local().SynchronousData();
  Reply(kUserInfo, 1, "ok", Record(3, 5, 120));
  // No Frame call stands between the reply and these checks, so a label that updated a frame later
  // would fail.
  for (size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(ui::LabelText(*labels[i]), cases[i].shows) << "counter " << i;
  EXPECT_EQ(ui::LabelText(lives->Get("Lifes")), "3");
  // 120 seconds are 2 minutes and 0 seconds, and the seconds are not padded to two digits.
  EXPECT_EQ(ui::LabelText(lives->Get("Time")), "2:0");
}

// With 2 of 5 lives and a countdown of 0 there is nothing to count down from, so the refresh sends
// again. The third reply names 90 seconds and ends it after three requests. The coins 41, 42 and
// 40 tell the replies apart.
TEST_F(LocalDataTest, LivesMissingWithoutACountdownAskAgainAfterEachReplyUntilOneIsNamed) {
  local().SynchronousData();
  Reply(kUserInfo, 1, "ok", Record(2, 5, 0, 41));
  EXPECT_EQ(local().counts().coin, 41) << "the counters are copied after every reply";
  ASSERT_NE(http().Pending(kUserInfo), nullptr) << "asked again";
  Reply(kUserInfo, 1, "ok", Record(2, 5, 0, 42));
  EXPECT_EQ(local().counts().coin, 42);
  ASSERT_NE(http().Pending(kUserInfo), nullptr) << "and again";
  // Coin is back at 40 because ExpectOtherCountersCopied looks for that value.
  Reply(kUserInfo, 1, "ok", Record(2, 5, 90, 40));
  EXPECT_EQ(SentTo(kUserInfo), 3u);
  EXPECT_EQ(http().Pending(kUserInfo), nullptr);
  EXPECT_EQ(local().counts().tlCountDown, 90);
  EXPECT_EQ(local().refreshes_running(), 0);
  ExpectOtherCountersCopied();
}

// Refreshes are not merged: two calls send two requests, and the first reply takes the running
// count from 2 to 1, not to 0.
TEST_F(LocalDataTest, TwoRefreshesInOneFrameEachSendAndEachCopyOncePassed) {
  local().SynchronousData();
  local().SynchronousData();
  EXPECT_EQ(SentTo(kUserInfo), 2u);
  EXPECT_EQ(local().refreshes_running(), 2);
  // Lives are full, so the countdown of 0 does not make the refresh ask again.
  Reply(kUserInfo, 1, "ok", Record(5, 5, 0));
  Frame();
  EXPECT_EQ(local().refreshes_running(), 1) << "each refresh waits for its own reply";
  Reply(kUserInfo, 1, "ok", Record(5, 5, 0));
  Frame();
  EXPECT_EQ(local().refreshes_running(), 0);
  ExpectOtherCountersCopied();
}

TEST_F(LocalDataTest, ARefusedRecordKeepsTheOldCountersAndEndsTheRefresh) {
  // These values differ from the 40 coins and 5 lives of the later record, so kept and copied
  // numbers can be told apart.
  local().counts().coin = 500;
  local().counts().heartNum = 4;
  local().SynchronousData();
  Reply(kUserInfo, 0, "player unknown");
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(NoticeText(), "player unknown");
  // The counters are read five seconds on, so a copy made late would show as well.
  Advance(5);
  EXPECT_EQ(local().refreshes_running(), 0);
  EXPECT_EQ(local().counts().coin, 500);
  EXPECT_EQ(local().counts().heartNum, 4);

  // The next sync copies the record it reads.
  local().SynchronousData();
  Reply(kUserInfo, 1, "ok", Record(5, 5, 0));
  Frame();
  EXPECT_EQ(local().refreshes_running(), 0);
  EXPECT_EQ(local().counts().coin, 40);
}

// The setting works as a flag: at 0 the next counter takes the server's countdown and sets it to
// 1, and later counters carry on from the countdown already running.
TEST_F(LocalDataTest, OnlyTheFirstLivesCounterAfterTheStartTakesTheServersCountdown) {
  local().counts().heartNum = 3;
  local().counts().heartContainer = 5;
  UserData::userinfo()->tlCountDown = 65;
  UserData::userinfo()->recoverTime = 600;
  settings().SetInt(LocalData::kTTtime, 0);  // as the start-up sets it
  LivesCounter* first = MakeCounter();
  EXPECT_DOUBLE_EQ(first->period_seconds(), 600);
  EXPECT_DOUBLE_EQ(first->remaining_seconds(), 65);
  EXPECT_EQ(settings().GetInt(LocalData::kTTtime), 1);

  // The map built again after a level: the countdown ran on meanwhile, as the server's did.
  first->node().Destroy();
  // No counter is on the map during these 78 seconds, yet the countdown must go on.
  Advance(78);
  // A fresh server value that the second counter has to ignore; taking it would give 30.
  UserData::userinfo()->tlCountDown = 30;
  LivesCounter* second = MakeCounter();
  EXPECT_DOUBLE_EQ(second->period_seconds(), 600);
  // 65 - 78 is -13: the countdown ran out 13 seconds ago, and a new period of 600 leaves 587.
  EXPECT_NEAR(second->remaining_seconds(), 65 - 78 + 600, 0.1)
      << "a life came at 65 s and the period started again";
  // The 3 lives from the start plus the one that fell due while no counter was there.
  EXPECT_EQ(local().counts().heartNum, 4);
}

}  // namespace
}  // namespace tb::testing
