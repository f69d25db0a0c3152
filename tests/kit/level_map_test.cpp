/*
 * Checks the scrolling level map, which builds nodes only for the levels near the view, and the
 * choice of a background picture by level. Progress comes from gameNode in the ResourcesKeeper, so
 * Open sets it before it builds the map. Scrolling and new progress show in the nodes after the
 * next Frame, which the tests run before they look. A tap that opens a level ends in
 * level_selected, and the fixture keeps that level in selected_.
 */
#include "kit/map/level_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "kit/map/level_background.h"
#include "kit/resources/resources_keeper.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class LevelMapTest : public GameTest {
 protected:
  void Open(int reached) {
    // Set before Build because the map opens scrolled to this level.
    ResourcesKeeper::Current().counts().gameNode = reached;
    canvas_ = world_.CreateNode("Canvas");
    canvas_->set_size({1080, 1920});
    canvas_->AddComponent<Canvas>();
    map_ = LevelMap::Build(canvas_, {0, 0}, {1080, 1680});
    map_->level_selected.Set(map_, [this](int level) { selected_ = level; });
    Frame();
  }
  std::string Path(int level) { return "Canvas/LevelMap/Content/MapNode_" + std::to_string(level); }
  ScrollView& Scroll() { return canvas_->Get("LevelMap").Require<ScrollView>(); }

  Node* canvas_ = nullptr;
  LevelMap* map_ = nullptr;
  std::optional<int> selected_;
};

TEST_F(LevelMapTest, OpensOnTheReachedLevelAndBuildsOnlyTheNodesInView) {
  const int table[] = {1, 12, 350, 699};
  for (const int reached : table) {
    SCOPED_TRACE(reached);
    Open(reached);
    ASSERT_NE(map_->NodeOf(reached), nullptr);
    EXPECT_TRUE(Visible(Path(reached)));
    // The node lies inside the view.
    const float y = map_->NodeOf(reached)->world_position().y;
    // The view is 1680 high and centred on 0, so a node inside it lies between -840 and 840.
    EXPECT_LT(std::abs(y), 1680 / 2.f);
    EXPECT_LT(map_->pooled(), 20u);
    // The next round builds a canvas under the same name, so the old one has to be gone before
    // paths are looked up again.
    canvas_->Destroy();
    Frame();
  }
}

TEST_F(LevelMapTest, ScrollingTheWholeMapReusesTheSameFewNodes) {
  Open(1);
  const size_t at_start = map_->pooled();
  // Level 1 lies at the largest offset and the last level at 0. Steps of 700 are less than half
  // the view, so successive positions overlap and no level is jumped over.
  for (float offset = Scroll().max_offset().y; offset >= 0; offset -= 700) {
    Scroll().set_offset({0, offset});
    Frame();
  }
  // The loop may stop short of 0, since the largest offset need not be a multiple of 700.
  Scroll().set_offset({0, 0});
  Frame();
  ASSERT_NE(map_->NodeOf(LevelMap::kLevels), nullptr);
  EXPECT_EQ(map_->NodeOf(1), nullptr);
  // A few more than at the start are allowed, as the number of nodes in view varies with the
  // position.
  EXPECT_LE(map_->pooled(), at_start + 4);
  // A still map lays nothing out again: the same nodes stay.
  Node* top = map_->NodeOf(LevelMap::kLevels);
  Frame();
  EXPECT_EQ(map_->NodeOf(LevelMap::kLevels), top);
}

TEST_F(LevelMapTest, ReachedLevelsAreOpenAndLaterOnesLocked) {
  Open(5);
  struct Case {
    int level;
    bool locked;
    const char* sprite;
  };
  // With 5 reached, lower levels show the done face, while 5 and the levels above share the plain
  // one. Only the Lock child tells 5 from 6.
  const Case cases[] = {{1, false, "map_node_done"},
                        {4, false, "map_node_done"},
                        {5, false, "map_node"},
                        {6, true, "map_node"},
                        {9, true, "map_node"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Node* node = map_->NodeOf(c.level);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Get("Lock").active_self(), c.locked);
    EXPECT_EQ(node->Get("Face").Require<Image>().sprite(), c.sprite);
  }
  // A level won elsewhere opens the next node the next frame.
  ResourcesKeeper::Current().counts().gameNode = 6;
  Frame();
  EXPECT_FALSE(map_->NodeOf(6)->Get("Lock").active_self());
}

TEST_F(LevelMapTest, TapsSelectReachedLevelsWhileTheMapTakesClicks) {
  struct Case {
    const char* name;
    int tapped;
    bool accepts;
    std::optional<int> selected;
  };
  // The last case taps level 4, which the second case shows can be opened, so only the click
  // setting explains the empty result.
  const Case cases[] = {{"a passed level", 2, true, 2},
                        {"the latest reached level", 4, true, 4},
                        {"a locked level", 5, true, std::nullopt},
                        {"clicks off", 4, false, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(4);
    map_->set_accepts_clicks(c.accepts);
    // The fixture keeps the level from the round before, which would hide a tap that selects
    // nothing.
    selected_.reset();
    Tap(Path(c.tapped));
    EXPECT_EQ(selected_, c.selected);
    canvas_->Destroy();
    Frame();
  }
}

TEST_F(LevelMapTest, TheTapHookDecidesWhatATapOpens) {
  Open(8);
  // The level shell's rule: a tap opens the latest reached level, whichever node it was.
  map_->node_tapped.Set(map_, [this](int) { map_->SelectLevel(LevelMap::ReachedLevel()); });
  // The hook takes the place of the usual choice: a tap on 6 selects 8, the reached level.
  Tap(Path(6));
  EXPECT_EQ(selected_, 8);
}

TEST(LevelBackground, EveryTwentyLevelsTakeTheNextPicture) {
  // From level 1 on the index is (level - 1) / 20 rounded down: 20 gives 0, 21 gives 1 and 699
  // gives 698 / 20 = 34. Levels below 1 have no picture and give -1.
  const std::pair<int, int> table[] = {{0, -1}, {1, 0},  {20, 0},   {21, 1},
                                       {40, 1}, {41, 2}, {699, 34}, {-5, -1}};
  for (const auto& [level, index] : table) EXPECT_EQ(BackgroundIndex(level), index) << level;

  ManualClock clock;
  World world(clock);
  Image& image = *world.CreateNode("Background")->AddComponent<Image>();
  image.set_sprite("scene");
  // Two pictures cover levels 1 to 40. Level 25 has index 1, dusk; level 41 has index 2, past the
  // list, so the call returns false and leaves the image alone.
  const std::vector<BackgroundPicture> pictures = {{"sky", {}}, {"dusk", {}}};
  EXPECT_TRUE(ApplyBackground(image, pictures, 25));
  EXPECT_EQ(image.sprite(), "dusk");
  // Beyond the list the picture stays.
  EXPECT_FALSE(ApplyBackground(image, pictures, 41));
  EXPECT_EQ(image.sprite(), "dusk");
}

}  // namespace
}  // namespace tb::testing
