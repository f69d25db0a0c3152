/*
 * Plays levels to a loss and checks the offer to continue, paid with coins or a video, against a
 * fake server and scripted videos. A test usually starts a level, runs out of moves, taps a button
 * and then answers the pending request by hand, so the moment between tap and reply can be
 * inspected. The number of offers already made in an attempt lives in OpportunityNumber, which
 * StartLevel() resets. Animations and the sand clock move only through Advance(), so the waits are
 * tied to their lengths.
 */
#include "level/pre_failed.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/image.h"
#include "level/no_gold_panel.h"
#include "level/sand_clock.h"
#include "tests/level/offers_fixture.h"

namespace tb::testing {
namespace {

class PreFailedTest : public OffersTest {
 protected:
  // The figures fit together: 120 coins pay for two continues at 50 and leave 20. One extra move
  // per continue means the next RunOutOfMoves() loses again after a single swap.
  PreFailedTest() {
    SetCoins(120);
    UserData::unlockCoin() = 50;
    UserData::videoUnlock() = 0;
    UserData::videoUnlockCount() = 2;
    controller_->set_extra_moves_per_continue(1);
  }
  // Buys a continue with coins, the server accepting it.
  void BuyWithCoins() {
    Tap(kBuy);
    // Nothing is granted until Reply() answers, so the request must already be pending here.
    ASSERT_NE(http().Pending("/game/gameDefeat"), nullptr);
    Reply("/game/gameDefeat", 1);
    Advance(0.5);
  }
};

TEST_F(PreFailedTest, TwoOffersPerAttemptThenTheFailedMenuWithAnInterstitial) {
  int losses = 0;
  // Counts over the whole attempt: running out of moves twice with an offer accepted must not
  // count as a loss, only the final failure.
  controller_->on_lose.AddUnboundListener([&] { ++losses; });
  StartLevel(Level(LimitType::kMoves, 1));
  for (int offer = 1; offer <= 2; ++offer) {
    RunOutOfMoves();
    ASSERT_TRUE(Visible(kOffer)) << "offer " << offer;
    EXPECT_EQ(LocalData::Instance()->OpportunityNumber, offer);
    EXPECT_TRUE(Visible("CanvasGlobal/PreFailed/Banner"));
    EXPECT_FALSE(Visible("CanvasGlobal/PreFailed/BombBanner"));
    BuyWithCoins();
    EXPECT_FALSE(Visible(kOffer));
    EXPECT_EQ(controller_->game_state(), GameState::kPlaying);
    EXPECT_EQ(controller_->moves_left(), 1) << "the continue's extra move";
  }
  EXPECT_EQ(Coins(), 20);
  // OpportunityNumber already stands at 2, so this loss goes straight to the failed menu. The 20
  // coins left play no part, as the offer itself is not shown.
  RunOutOfMoves();
  EXPECT_FALSE(Visible(kOffer)) << "a third offer in one attempt";
  EXPECT_TRUE(refs_->IsShown(MenuRole::kMenuFailed));
  EXPECT_EQ(controller_->game_state(), GameState::kGameOver);
  EXPECT_EQ(interstitials_, 1);
  EXPECT_EQ(losses, 1) << "one loss, one notice";
  EXPECT_EQ(SentTo("/game/gameDefeat"), 2u);

  StartLevel(Level(LimitType::kMoves, 1));  // a new attempt offers again
  RunOutOfMoves();
  EXPECT_TRUE(Visible(kOffer));
}

TEST_F(PreFailedTest, CoinContinueSendsItsBodyAndChargesOnlyWhenAccepted) {
  StartLevel(Level(LimitType::kMoves, 1));
  RunOutOfMoves();
  EXPECT_EQ(TextAt(kBuy), "Continue the game 50");
  Tap(kBuy);
  Tap(kBuy);  // pressed again while the first waits
  ASSERT_EQ(SentTo("/game/gameDefeat"), 1u) << "a second routine would charge twice";
  const auto body = BodyOf(*http().Pending("/game/gameDefeat"));
  // Compares names, kinds and order together; 'n' stands for a number and 's' for a string.
  EXPECT_EQ(KeysOf(body), (std::vector<std::pair<std::string, char>>{
                              {"uid", 'n'}, {"type", 'n'}, {"uuid", 's'}}));
  // Coins send type 2, while the video continue below sends type 1 to the same address.
  EXPECT_EQ(body["type"].GetInt(), 2);
  EXPECT_EQ(std::string(body["uuid"].GetString()).size(), 36u);

  Reply("/game/gameDefeat", 0, "refused");
  Advance(1);
  EXPECT_TRUE(Visible(kOffer)) << "a refusal keeps the offer";
  EXPECT_EQ(Coins(), 120);
  EXPECT_EQ(controller_->game_state(), GameState::kPreFailed);
  Tap(kBuy);
  EXPECT_EQ(SentTo("/game/gameDefeat"), 2u) << "a refused purchase may be tried again";
  Reply("/game/gameDefeat", 0, "refused");
  EXPECT_EQ(Coins(), 120);

  // The way to give up appears only when the sand clock has run out, so its whole count has to
  // pass before the tap.
  Advance(5);
  Tap(std::string(kClock) + "/NoThanks");  // giving up is still open
  Advance(0.5);
  EXPECT_EQ(controller_->game_state(), GameState::kGameOver);
  EXPECT_EQ(Coins(), 120);
}

TEST_F(PreFailedTest, VideoContinueCountsTheVideoAndGrantsTheMoves) {
  StartLevel(Level(LimitType::kMoves, 1));
  RunOutOfMoves();
  EXPECT_EQ(TextAt(kVideo), "Continue the game(0/2)");
  Tap(kVideo);
  Tap(kVideo);
  EXPECT_EQ(videos_, 1) << "one video at a time";
  // The server is asked only after the video has been watched to its end, and the used-video count
  // rises once it accepts.
  EndVideo(VideoEnd::kFinished);
  ASSERT_NE(http().Pending("/game/gameDefeat"), nullptr);
  EXPECT_EQ(BodyOf(*http().Pending("/game/gameDefeat"))["type"].GetInt(), 1);
  Reply("/game/gameDefeat", 1);
  Advance(0.5);
  EXPECT_EQ(UserData::videoUnlock(), 1);
  EXPECT_EQ(Coins(), 120);
  EXPECT_EQ(controller_->game_state(), GameState::kPlaying);
  EXPECT_EQ(controller_->moves_left(), 1);
}

// Exactly the price in hand buys the continue and leaves no coin; the no-gold panel stays shut.
TEST_F(PreFailedTest, ExactlyThePriceInHandBuysTheContinue) {
  // The upper side of the boundary: 50 coins against a price of 50 succeed, while the refusals
  // below try 49 and get the no-gold panel.
  SetCoins(50);
  StartLevel(Level(LimitType::kMoves, 1));
  RunOutOfMoves();
  BuyWithCoins();
  EXPECT_FALSE(Visible(kNoGold));
  EXPECT_EQ(SentTo("/game/gameDefeat"), 1u);
  EXPECT_EQ(controller_->game_state(), GameState::kPlaying);
  EXPECT_EQ(Coins(), 0);
}

// Every way an offer is refused before anything is bought: the offer stays, nothing is sent
// and nothing changes.
TEST_F(PreFailedTest, RefusalsKeepTheOffer) {
  struct Case {
    const char* name;
    const char* button;
    int video_unlock;
    int coins;
    // Empty when the tap must not start a video at all, which differs from a video that starts and
    // ends without reward.
    std::optional<VideoEnd> video;
    std::string notice;
    bool no_gold_panel;
  };
  const Case cases[] = {
      {"videos used up", kVideo, 2, 120, {}, "Free video runs out", false},
      {"no video", kVideo, 0, 120, VideoEnd::kNoReward, "No video ads, please try again later",
       false},
      {"coins short", kBuy, 0, 49, {}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserData::videoUnlock() = c.video_unlock;
    SetCoins(c.coins);
    StartLevel(Level(LimitType::kMoves, 1));
    RunOutOfMoves();
    ASSERT_TRUE(Visible(kOffer));
    // videos_ keeps growing across the cases, so each one compares with its own starting count.
    const int videos = videos_;
    Tap(c.button);
    if (c.video) EndVideo(*c.video);
    EXPECT_EQ(videos_, videos + (c.video ? 1 : 0));
    if (!c.notice.empty()) {
      EXPECT_TRUE(NoticeShown());
      EXPECT_EQ(NoticeText(), c.notice);
    }
    EXPECT_EQ(Visible(kNoGold), c.no_gold_panel);
    EXPECT_TRUE(Visible(kOffer));
    EXPECT_EQ(SentTo("/game/gameDefeat"), 0u);
    EXPECT_EQ(Coins(), c.coins);
    EXPECT_EQ(UserData::videoUnlock(), c.video_unlock);
    // All cases share one fixture, so the panel and menus are cleared and given time to close;
    // otherwise the next case could find this one's offer still visible.
    NoGoldPanel::Instance()->Hide();
    refs_->HideAllMenus();
    Advance(2);
  }
}

TEST_F(PreFailedTest, SandClockCountsDownAndRestartsWhenShownAgain) {
  StartLevel(Level(LimitType::kMoves, 1));
  RunOutOfMoves();
  ASSERT_TRUE(Visible(kOffer));
  Node& clock = world_.Get(kClock);
  auto& top = world_.Get(std::string(kClock) + "/Glass/Top").Require<Image>();
  // Shown afresh, so that the steps below count from its showing.
  clock.SetActive(false);
  clock.SetActive(true);
  // The text shows 4 less the whole seconds gone: 2 after 2.05 s and 0 after 4.9 s. The zero
  // therefore stands for a full second, and the button to give up comes only at about 5 s.
  EXPECT_EQ(TextAt(std::string(kClock) + "/Time"), "4");
  Advance(2.05);
  EXPECT_EQ(TextAt(std::string(kClock) + "/Time"), "2");
  clock.SetActive(false);
  clock.SetActive(true);
  EXPECT_EQ(TextAt(std::string(kClock) + "/Time"), "4") << "a restart counts from the top";
  EXPECT_FLOAT_EQ(top.fill_amount(), 1);
  EXPECT_FALSE(Visible(std::string(kClock) + "/NoThanks"));
  Advance(4.9);
  EXPECT_EQ(TextAt(std::string(kClock) + "/Time"), "0");
  EXPECT_FALSE(Visible(std::string(kClock) + "/NoThanks"));
  Advance(0.15);
  EXPECT_TRUE(Visible(std::string(kClock) + "/NoThanks"));
  EXPECT_NEAR(top.fill_amount(), 0, 1e-3);
  EXPECT_NEAR(world_.Get(std::string(kClock) + "/Glass/Below").Require<Image>().fill_amount(), 1,
              0.02);

  Tap(std::string(kClock) + "/NoThanks");
  Advance(0.5);
  EXPECT_EQ(controller_->game_state(), GameState::kGameOver) << "declined: the level is lost";
  EXPECT_FALSE(Visible(kOffer));
}

TEST_F(PreFailedTest, TheClockShowsOnlyAfterTheLight) {
  StartLevel(Level(LimitType::kMoves, 1));
  RunOutOfMoves();  // the offer has been shown for 0.6 s
  EXPECT_FALSE(Visible(kClock));
  EXPECT_TRUE(Visible("CanvasGlobal/PreFailed/Light"));
  Advance(1);
  EXPECT_TRUE(Visible(kClock));
  EXPECT_FALSE(Visible("CanvasGlobal/PreFailed/Light"));
}

// A move after which a bomb goes off (the bomb is not part of the move's matches).
std::optional<board::Move> MoveThatLetsTheBombExplode(const board::Board& board) {
  // Trying the right and lower neighbour of each cell covers every adjacent pair once. At the last
  // column and row that neighbour lies off the board, so Swap() has to cope with such a point.
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x)
      for (const board::Point to : {board::Point{x + 1, y}, board::Point{x, y + 1}}) {
        // Each trial swap runs on its own copy, leaving the live board as it was for the real
        // move.
        board::Board copy = board;
        if (copy.Swap({{x, y}, to}).bomb_exploded) return board::Move{{x, y}, to};
      }
  return std::nullopt;
}

TEST_F(PreFailedTest, ABombContinueGivesTheBombsTimeAndNoMovesAndGivingUpExplodesThem) {
  // Twenty moves keep the move limit out of play, so the loss can come only from a bomb whose
  // timer of 1 runs out on the first swap.
  LevelData data = Level(LimitType::kMoves, 20);
  data.bombs = 2;
  data.bombTimer = 1;
  StartLevel(data);
  const auto move = MoveThatLetsTheBombExplode(*controller_->board());
  ASSERT_TRUE(move.has_value());
  controller_->TrySwap(*move);
  // Read after the swap that lost the level, so the comparison after the continue shows only what
  // the continue added.
  const int moves = controller_->moves_left();
  Advance(0.9);
  ASSERT_TRUE(Visible("CanvasGlobal/PreFailed/BombBanner"));
  EXPECT_FALSE(Visible("CanvasGlobal/PreFailed/Banner"));
  std::vector<int> timers;
  for (TimeBomb* bomb : controller_->time_bombs()) timers.push_back(bomb->timer());
  Tap("CanvasGlobal/PreFailed/BombBanner/Buttons/Buy");
  Reply("/game/gameDefeat", 1);
  Advance(0.5);
  EXPECT_EQ(controller_->game_state(), GameState::kPlaying);
  EXPECT_EQ(controller_->moves_left(), moves) << "a bomb's continue adds no moves";
  // Matches bombs by position in the list: one that stood at 0 when the offer appeared must now
  // show 5.
  for (size_t i = 0; i < timers.size(); ++i)
    EXPECT_EQ(controller_->time_bombs()[i]->timer(), timers[i] + 5);

  // The bombs run down again; this time the player gives up.
  for (TimeBomb* bomb : controller_->time_bombs()) bomb->set_timer(1);
  // Searched anew because the first swap changed the board and the earlier move may no longer set
  // off a bomb.
  const auto again = MoveThatLetsTheBombExplode(*controller_->board());
  ASSERT_TRUE(again.has_value());
  controller_->TrySwap(*again);
  EXPECT_EQ(controller_->game_state(), GameState::kBombFailed);
  Advance(0.5);
  EXPECT_TRUE(Visible("CanvasGlobal/PreFailed/BombBanner"));
  EXPECT_EQ(LocalData::Instance()->OpportunityNumber, 2);
  Advance(
      6.6);  // the light, then the clock's whole count  // the offer, its light and its whole count
  ASSERT_TRUE(Visible("CanvasGlobal/PreFailed/BombBanner/SandClock/NoThanks"));
  int explosions = 0;
  // Attached just before giving up, so explosions from earlier in the test are not counted.
  controller_->bomb_explosion.AddUnboundListener([&](TimeBomb&, bool) { ++explosions; });
  Tap("CanvasGlobal/PreFailed/BombBanner/SandClock/NoThanks");
  Advance(0.4);
  EXPECT_GE(explosions, 1);
  EXPECT_NE(controller_->game_state(), GameState::kGameOver) << "over once the bomb has gone off";
  // The level ends only after the explosion has played, so the state is checked once during it and
  // once just past its length.
  Advance(controller_->explosion_seconds() + 0.1);
  EXPECT_EQ(controller_->game_state(), GameState::kGameOver);
}

}  // namespace
}  // namespace tb::testing
