#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/menus/level_menus.h"
#include "kit/menus/menu_references.h"
#include "level/pre_failed.h"
#include "tests/net/hub_fixture.h"
#include "ui/video_ads.h"

namespace tb::testing {

// The level's menus with the offers over the HTTP fake, a level controller and scripted videos:
// each video request waits until the test ends it with EndVideo().
class OffersTest : public HubTest {
 protected:
  static constexpr char kOffer[] = "CanvasGlobal/PreFailed";
  static constexpr char kVideo[] = "CanvasGlobal/PreFailed/Banner/Buttons/Video";
  static constexpr char kBuy[] = "CanvasGlobal/PreFailed/Banner/Buttons/Buy";
  static constexpr char kClock[] = "CanvasGlobal/PreFailed/Banner/SandClock";
  static constexpr char kNoGold[] = "CanvasGlobal/NoGoldPanel";

  OffersTest() {
    controller_ = world_.CreateNode("LevelController")->AddComponent<LevelController>();
    refs_ = &BuildLevelMenus();
    InstallOffers(*refs_, hub());
    VideoAds::Install({.rewarded =
                           [this](Component*, VideoAds::Action finished, VideoAds::Action no_ad) {
                             ++videos_;
                             video_done_ = [finished = std::move(finished),
                                            no_ad = std::move(no_ad)](VideoEnd end) {
                               end == VideoEnd::kFinished ? finished() : no_ad();
                             };
                           },
                       .interstitial = [this] { ++interstitials_; }});
    Frame();
  }

  // How a scripted video ends: watched to its end, or no reward (none shown, or closed early).
  enum class VideoEnd { kFinished, kNoReward };
  void EndVideo(VideoEnd end) {
    ASSERT_TRUE(video_done_) << "no video was asked for";
    auto done = std::move(video_done_);
    video_done_ = nullptr;
    done(end);
    Frame();
  }

  static LevelData Level(LimitType type, int limit) {
    LevelData data;
    data.level = 3;
    data.seed = 4242;
    data.limitType = static_cast<int32_t>(type);
    data.limit = limit;
    data.stars = {100000000, 100000001, 100000002};
    return data;
  }
  void StartLevel(const LevelData& data) {
    ASSERT_TRUE(controller_->SelectLevelData(data));
    LocalData::Instance()->OpportunityNumber = 0;
    controller_->StartGame();
  }
  // Plays the moves left, then waits for the decision and the banner's arrival: the offer has
  // been shown for 0.6 s.
  void RunOutOfMoves() {
    while (controller_->game_state() == GameState::kPlaying && controller_->moves_left() > 0) {
      const auto move = controller_->Hint();
      ASSERT_TRUE(move.has_value());
      controller_->TrySwap(*move);
      if (controller_->game_state() == GameState::kPlaying) Advance(1);
    }
    Advance(3.6);
  }
  // The player's one count of coins, the one the screens show.
  int Coins() const { return LocalData::counts().coin; }
  // As a sync leaves them: the server's record and the count agree.
  void SetCoins(int coins) {
    UserData::userinfo()->coin = coins;
    LocalData::counts().coin = coins;
  }

  LevelController* controller_ = nullptr;
  MenuReferences* refs_ = nullptr;
  int videos_ = 0;
  int interstitials_ = 0;
  std::function<void(VideoEnd)> video_done_;
};

}  // namespace tb::testing
