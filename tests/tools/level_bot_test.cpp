/*
 * Checks that the level bot's games can be repeated, that its wins are scored by the game's rules,
 * and that the stored difficulty table agrees with fresh replays and keeps near its target curve.
 * Levels come from the loader and rows from the table file; single attempts test the rules, while
 * batches of attempts are summarised into rates and set beside a row. Comparing rates this tightly
 * works only because the same level, player and attempt number give the same game. A change to the
 * levels, the rules or the bot can therefore make the table disagree until it is measured again.
 */
#include "tools/level_bot/level_bot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "kit/level/level_loader.h"
#include "tools/level_gen/level_design.h"

namespace tb::bot {
namespace {

// Returns a copy, so a test can change limits and stars without touching the stored level.
LevelData Stored(int level) {
  const LevelLoader::Result result = LevelLoader::Load(level);
  EXPECT_TRUE(result.ok()) << result.error;
  return *result.data;
}

// Rows are keyed by level, so a repeated level overwrites the earlier row and shows up as a table
// that is too short.
std::map<int, levelgen::TableEntry> Table() {
  std::ifstream in(TB_SOURCE_DIR "/assets/levels/difficulty.tsv");
  std::map<int, levelgen::TableEntry> rows;
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, levelgen::TableHeader());
  while (std::getline(in, line)) {
    levelgen::TableEntry entry;
    EXPECT_TRUE(levelgen::ParseTableRow(line, entry)) << line;
    rows[entry.level] = entry;
  }
  return rows;
}

TEST(LevelBot, SameLevelPlayerAndAttemptSameGame) {
  // A goal level with bombs and blockers, so that every rule takes part.
  const LevelData data = Stored(100);
  for (const Player player : {Player::kHintFollower, Player::kGreedy}) {
    for (int attempt : {0, 7}) {
      const Attempt a = Play(data, player, attempt);
      const Attempt b = Play(data, player, attempt);
      EXPECT_EQ(a.won, b.won);
      EXPECT_EQ(a.moves, b.moves);
      EXPECT_EQ(a.score, b.score);
      EXPECT_EQ(a.stars, b.stars);
    }
    // Another deal is another game.
    int differing = 0;
    const Attempt first = Play(data, player, 0);
    // One differing score in five is enough, since two different deals can end on the same score
    // by chance.
    for (int attempt = 1; attempt <= 5; ++attempt)
      differing += Play(data, player, attempt).score != first.score ? 1 : 0;
    EXPECT_GT(differing, 0);
  }
}

TEST(LevelBot, AWinEndsAsTheGameEndsIt) {
  LevelData data = Stored(1);
  // The first threshold is low enough for one move to win; the other two are left for the bonuses
  // to reach.
  data.stars = {50, 100, 150};
  const Attempt moves_level = Play(data, Player::kHintFollower, 0);
  ASSERT_TRUE(moves_level.won);
  EXPECT_EQ(moves_level.moves, 1) << "the first move passes the first star";
  EXPECT_EQ(moves_level.stars, 3) << "and the bonuses of the moves left pay for the rest";
  data.limitType = static_cast<int32_t>(LimitType::kTime);
  data.limit = 60;
  // The second star is set far out of reach, so a bonus for unused time would show as a score near
  // or above 10000.
  data.stars = {50, 10000, 20000};
  const Attempt time_level = Play(data, Player::kHintFollower, 0);
  ASSERT_TRUE(time_level.won);
  EXPECT_LT(time_level.score, 10000) << "a time level pays no bonus for the time left";
  // The bot counts moves even on a time level: the limit of 60 becomes 20 moves, one for every
  // three.
  EXPECT_EQ(MovesFor(data), 20);
}

TEST(LevelBot, TheTableIsWhatTheBotMeasuresOnTheCommittedLevels) {
  const auto table = Table();
  ASSERT_EQ(table.size(), static_cast<size_t>(LevelLoader::kLastLevel));
  // A sample: the start, a few saw-teeth, a goal level of each kind and the end.
  for (const int level : {1, 10, 16, 50, 51, 100, 300, 699}) {
    const LevelData data = Stored(level);
    const Summary hint = Summarise(PlayMany(data, Player::kHintFollower, levelgen::kAttempts));
    const levelgen::TableEntry& row = table.at(level);
    // A stored rate of 0.62 accepts a replay between 0.615 and 0.625.
    EXPECT_NEAR(hint.win_rate, row.hint_win, 0.005) << "level " << level;
    EXPECT_NEAR(hint.three_star_rate, row.hint_three_stars, 0.005) << "level " << level;
    EXPECT_NEAR(row.target, levelgen::TargetWinRate(level), 0.005) << "level " << level;
  }
  // The stronger player costs more to replay: two levels of it.
  for (const int level : {16, 300}) {
    const Summary greedy = Summarise(PlayMany(Stored(level), Player::kGreedy, levelgen::kAttempts));
    EXPECT_NEAR(greedy.win_rate, table.at(level).greedy_win, 0.005) << "level " << level;
  }
}

TEST(LevelBot, TheTableFollowsTheCurve) {
  const auto table = Table();
  double deviation = 0;
  for (const auto& [level, row] : table) {
    EXPECT_GE(row.hint_win, levelgen::kFloor) << "level " << level;
    EXPECT_LE(row.hint_win, levelgen::kCeiling) << "level " << level;
    // Greedy may trail by up to 0.1: with a hint rate of 0.60, a greedy rate of 0.50 still passes.
    EXPECT_GE(row.greedy_win + 0.1, row.hint_win) << "level " << level << ": greedy is stronger";
    // At least one of the two players must sometimes earn three stars, or nothing shows that they
    // can be reached.
    EXPECT_GT(row.hint_three_stars + row.greedy_three_stars, 0) << "level " << level;
    // Absolute distances, so that levels above and below the curve do not cancel out; a single
    // level may stray further than the mean allows.
    deviation += std::abs(row.hint_win - row.target);
  }
  EXPECT_LT(deviation / static_cast<double>(table.size()), 0.05) << "mean distance to the curve";
  // The saw-tooth: each hard level is harder than the relief after it, and than the level
  // before it.
  for (int hard = 20; hard < LevelLoader::kLastLevel; hard += 10) {
    EXPECT_LT(table.at(hard).hint_win, table.at(hard + 1).hint_win) << "level " << hard;
    // Looser than the check above: after a level at 0.50, a hard level at 0.54 still passes.
    EXPECT_LT(table.at(hard).hint_win, table.at(hard - 1).hint_win + 0.05) << "level " << hard;
  }
}

}  // namespace
}  // namespace tb::bot
