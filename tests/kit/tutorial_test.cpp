/*
 * Checks the tutorial table against the real level files. The first test loads each step's level,
 * asks TutorialMove for its move, plays it and looks in the result for the effect that the step
 * teaches. The second reads only the level data, to see that the goal, blocker or bomb is there.
 * Editing a level or moving a step to another one can therefore fail here.
 */
#include "kit/level/tutorial.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kit/level/level_loader.h"

namespace tb {
namespace {

// Every step on the level it belongs to: the committed level deals a board on which the step
// finds a legal move, and a special step's move fires its special in the first wave.
TEST(Tutorials, EveryStepHasItsMoveOnItsLevel) {
  // These sets find duplicates: insert reports false in its second member when the value is
  // already there.
  std::set<int> levels;
  std::set<std::string> keys;
  std::set<int> texts;
  for (const TutorialStep& step : TutorialSteps()) {
    SCOPED_TRACE(step.key);
    EXPECT_TRUE(levels.insert(step.level).second) << "one step a level";
    EXPECT_TRUE(keys.insert(step.key).second);
    EXPECT_TRUE(texts.insert(step.text).second);
    // The addresses are compared, so the lookup has to return the table's own entry and not a
    // copy.
    EXPECT_EQ(TutorialForLevel(step.level), &step);
    EXPECT_EQ(TutorialLevel(step.topic), step.level);
    const LevelLoader::Result level = LevelLoader::Load(step.level);
    ASSERT_TRUE(level.ok()) << level.error;
    // The board is copied out of the const result so that TutorialMove can work on it and Swap can
    // play on the same board.
    board::Board board = *level.board;
    const auto move = TutorialMove(board, step.topic, level.data->BoardGoals());
    ASSERT_TRUE(move.has_value());
    EXPECT_TRUE(board.IsLegal(*move));
    // The value kNone means that the step has no special to fire, and the check at the end is
    // passed over. A striped step asks for the row kind in particular.
    board::Special wanted = board::Special::kNone;
    if (step.topic == TutorialTopic::kStriped) wanted = board::Special::kStripedRow;
    if (step.topic == TutorialTopic::kWrapped) wanted = board::Special::kWrapped;
    if (step.topic == TutorialTopic::kMulticolor) wanted = board::Special::kMulticolor;
    const board::MoveResult result = board.Swap(*move);
    const std::pair<TutorialTopic, board::Layer> layers[] = {
        {TutorialTopic::kJelly, board::Layer::kJelly},
        {TutorialTopic::kIce, board::Layer::kIce},
        {TutorialTopic::kCrate, board::Layer::kCrate},
        {TutorialTopic::kLock, board::Layer::kLock},
        {TutorialTopic::kWeed, board::Layer::kWeed}};
    // At most one row fits the step's topic; topics that are not listed skip the loop's body.
    for (const auto& [topic, layer] : layers)
      if (step.topic == topic) {
        bool taken = false;
        // One hit on the right layer is enough, whatever else the move clears in that first step.
        for (const board::LayerHit& hit : result.steps.front().hits) taken |= hit.layer == layer;
        EXPECT_TRUE(taken) << "the move takes a layer of the step's blocker off";
      }
    if (step.topic == TutorialTopic::kTimeBomb) {
      EXPECT_FALSE(result.steps.front().bombs_defused.empty()) << "the move matches the bomb";
    }
    // A multicolour piece acts through the swap itself, so it is looked for in the combination and
    // not among the fired specials.
    if (wanted == board::Special::kMulticolor) {
      EXPECT_TRUE(result.combination.has_value()) << "the multicolour is one of the two";
    } else if (wanted != board::Special::kNone) {
      ASSERT_FALSE(result.steps.empty());
      bool fired = false;
      for (const board::SpecialFired& f : result.steps.front().fired) fired |= f.kind == wanted;
      EXPECT_TRUE(fired);
    }
  }
  // A level without a step gives nullptr, which callers have to allow for.
  EXPECT_EQ(TutorialForLevel(6), nullptr);
}

// The level design brings each thing in on its tutorial's level.
TEST(Tutorials, EachStepsLevelHasItsThing) {
  auto has_goal = [](const LevelData& d, const char* kind) {
    for (const LevelGoal& g : d.goals)
      if (g.kind == kind) return true;
    return false;
  };
  auto has_blocker = [](const LevelData& d, const char* kind) {
    for (const LevelBlocker& b : d.blockers)
      if (b.kind == kind) return true;
    return false;
  };
  const struct {
    TutorialTopic topic;
    // The lambdas capture nothing, so they convert to plain function pointers and fit in the
    // table.
    bool (*holds)(const LevelData&);
  } cases[] = {
      {TutorialTopic::kCollect, [](const LevelData& d) { return d.goals.size() == 1; }},
      {TutorialTopic::kTimeBomb, [](const LevelData& d) { return d.bombs > 0; }},
  };
  for (const auto& c : cases) {
    // The data is copied because the loaded result is a temporary that is gone after this
    // statement. The loops below may pass it by reference, as there it lives until the call has
    // returned.
    const LevelData data = *LevelLoader::Load(TutorialLevel(c.topic)).data;
    EXPECT_TRUE(c.holds(data)) << data.level;
  }
  // These strings have to match the kinds written in the level data exactly, as they are compared
  // as text.
  const std::pair<TutorialTopic, const char*> goals[] = {{TutorialTopic::kCollect, "collect"},
                                                         {TutorialTopic::kJelly, "jelly"},
                                                         {TutorialTopic::kItems, "items"}};
  for (const auto& [topic, kind] : goals)
    EXPECT_TRUE(has_goal(*LevelLoader::Load(TutorialLevel(topic)).data, kind)) << kind;
  const std::pair<TutorialTopic, const char*> blockers[] = {{TutorialTopic::kIce, "ice"},
                                                            {TutorialTopic::kCrate, "crate"},
                                                            {TutorialTopic::kLock, "lock"},
                                                            {TutorialTopic::kWeed, "weed"}};
  for (const auto& [topic, kind] : blockers)
    EXPECT_TRUE(has_blocker(*LevelLoader::Load(TutorialLevel(topic)).data, kind)) << kind;
}

}  // namespace
}  // namespace tb
