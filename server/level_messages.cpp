// The messages of one attempt at a level: start, end, continue, next level and its reward.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/json_out.h"
#include "server/message.h"

namespace tb::server {
namespace {

// "7#0_8#1_9#0": goods id and count pairs. Nullopt when the text is not of that form.
std::optional<std::vector<std::pair<int, int64_t>>> ParsePairs(const std::string& text) {
  // An empty text is a valid answer of no pairs, so callers get an empty list for it and nullopt
  // only for a malformed text.
  std::vector<std::pair<int, int64_t>> pairs;
  if (text.empty()) return pairs;
  size_t start = 0;
  // With `<=` a trailing separator gets one more round: "7#1_" leaves start at 4, equal to the
  // size, and the empty last pair is refused instead of ignored.
  while (start <= text.size()) {
    size_t end = text.find('_', start);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(start, end - start);
    size_t hash = pair.find('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == pair.size()) return std::nullopt;
    std::string id = pair.substr(0, hash), count = pair.substr(hash + 1);
    // Six digits at most keeps std::stoi and std::stoll below from throwing on overflow, and
    // digits alone rule out a negative count that would add stock when subtracted. A second '#',
    // as in "7#1#2", fails here too.
    auto digits = [](const std::string& s) {
      return s.size() <= 6 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(id) || !digits(count)) return std::nullopt;
    pairs.emplace_back(std::stoi(id), std::stoll(count));
    start = end + 1;
    if (end == text.size()) break;
  }
  return pairs;
}

// The boost text of gameStart and gameOver: absent or of another JSON kind is a malformed body,
// never "no boosts".
std::optional<std::vector<std::pair<int, int64_t>>> BoostText(const Ctx& ctx) {
  std::optional<std::string> text = BodyText(ctx.body, "prop");
  if (!text) return std::nullopt;
  return ParsePairs(*text);
}

constexpr const char* kBadProp =
    "The request's \"prop\" is not a text of the form id#count_id#count.";

const Text kStayTuned = {"更多关卡，敬请期待", "Stay tuned for more levels."};
const Text kWinFirst = {"请先通过这一关。", "Win this level first."};

// Goods ids chosen before a level: multicolour candy, striped and marmalade.
bool IsPreLevelBoost(int goods_id) { return goods_id >= 7 && goods_id <= 9; }

// The attempts table holds one of these per player. `open` is true from gameStart until gameOver,
// and `continues` counts those already granted in this attempt.
struct Attempt {
  int64_t level = 0;
  int64_t continues = 0;
  bool open = false;
};

// Returns a finished attempt as well, so callers must test `open` besides the nullopt of a player
// with no row.
std::optional<Attempt> LoadAttempt(Conn& conn, int64_t uid) {
  Stmt s = conn.Prepare("SELECT level, continues, open FROM attempts WHERE uid = ?");
  s.Bind(1, uid);
  if (!s.Step()) return std::nullopt;
  return Attempt{.level = s.Int(0), .continues = s.Int(1), .open = s.Int(2) != 0};
}

// Overwrites the player's single row, so starting a level replaces an earlier attempt even if that
// one was still open.
void SaveAttempt(Conn& conn, int64_t uid, const Attempt& a) {
  Stmt s = conn.Prepare(
      "INSERT INTO attempts(uid, level, continues, open) VALUES(?, ?, ?, ?) "
      "ON CONFLICT(uid) DO UPDATE SET level = excluded.level, continues = excluded.continues, "
      "open = excluded.open");
  s.Bind(1, uid).Bind(2, a.level).Bind(3, a.continues).Bind(4, a.open ? 1 : 0);
  s.Run();
}

// 0 = never won, 1 = won with the reward waiting, 2 = won and claimed.
int LevelState(Conn& conn, int64_t uid, int64_t level) {
  // The row itself records the win, so a missing row means never won, also for level numbers that
  // do not exist.
  Stmt s = conn.Prepare("SELECT reward_claimed FROM levels WHERE uid = ? AND level = ?");
  s.Bind(1, uid).Bind(2, level);
  if (!s.Step()) return 0;
  return s.Int(0) ? 2 : 1;
}

// Goods ids count from 1 and the list from 0, so id 7 is boosts[6]. The pointer refers into the
// config and is null for an id outside the list.
const Text* BoostName(const ServerConfig& c, int goods_id) {
  if (goods_id < 1 || goods_id > static_cast<int>(c.boosts.size())) return nullptr;
  return &c.boosts[goods_id - 1].name;
}

Reply GameStart(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<int64_t> level = BodyInt(ctx.body, "gamelevel");
  if (!level || *level < 1) return Reply::Refuse("The request has no valid \"gamelevel\".");
  // Tested before the player's own progress: with max_level 100 and a player at 100, asking for
  // 101 gets this text and not "not open yet".
  if (*level > ctx.config.max_level) return Reply::Refuse(Say(ctx, kStayTuned));
  // Levels below the player's current one stay playable.
  if (*level > p.game_node)
    return Reply::Refuse(Say(ctx, "这一关还没有开放。", "This level is not open yet."));
  auto chosen = BoostText(ctx);
  if (!chosen) return Reply::Refuse(kBadProp);
  // A goods id may be named more than once; the stock must cover what all its pairs take.
  std::map<int, int64_t> wanted;
  for (const auto& [goods_id, count] : *chosen) {
    if (!IsPreLevelBoost(goods_id)) {
      return Reply::Refuse("Boost " + std::to_string(goods_id) +
                           " cannot be chosen before a level.");
    }
    // Summing first matters for repeats: "7#2_7#3" wants 5, which a stock of 4 must refuse
    // although each pair alone would fit.
    wanted[goods_id] += count;
  }
  for (const auto& [goods_id, count] : wanted) {
    if (*p.BoostByGoodsId(goods_id) >= count) continue;
    const std::string& name = Say(ctx, *BoostName(ctx.config, goods_id));
    return Reply::Refuse(
        Say(ctx, "您的" + name + "不足。", "You do not have enough " + name + "."));
  }
  // The last check and the first change: a refusal above costs no life, and a player without lives
  // keeps the chosen boosts.
  if (!p.TakeLife(ctx.config, ctx.now)) {
    return Reply{.code = kCodeSpecial,
                 .msg = Say(ctx, "您的体力已用完。", "You have no lives left."),
                 .data = "{}",
                 .result = std::nullopt};
  }
  // Cannot go below zero, since the loop above compared the same sums with the stock.
  for (const auto& [goods_id, count] : wanted) *p.BoostByGoodsId(goods_id) -= count;
  SaveAttempt(ctx.conn, p.uid, Attempt{.level = *level, .continues = 0, .open = true});

  JsonOut data;
  // Written after the life and boosts are taken, so the client sees what is left.
  data.Begin().Key("userInfo");
  WriteUserInfo(data, ctx, p);
  // 0 only once this level's reward is claimed; a level not yet won also reports 1.
  data.Field("hasRedPack", LevelState(ctx.conn, p.uid, *level) == 2 ? 0 : 1)
      .Field("bullion", LevelBullion(ctx.config, *level))
      .Field("videoUnlock", DailyCount(ctx.conn, p.uid, ctx.today, kDailyContinueVideos))
      .Field("videoUnlockCount", ctx.config.continue_videos_per_day)
      .Field("unlockCoin", ctx.config.continue_coin_price)
      .End();
  return Reply::Ok(data.Text());
}

Reply GameOver(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<int64_t> level = BodyInt(ctx.body, "gamelevel");
  std::optional<int64_t> is_pass = BodyInt(ctx.body, "isPass");
  if (!level || !is_pass || (*is_pass != 0 && *is_pass != 1)) {
    return Reply::Refuse("The request needs \"gamelevel\" and an \"isPass\" of 0 or 1.");
  }
  auto spent = BoostText(ctx);
  if (!spent) return Reply::Refuse(kBadProp);
  std::optional<Attempt> attempt = LoadAttempt(ctx.conn, p.uid);
  // Closing the attempt below makes a repeated report fail here, so one attempt cannot count
  // twice. The match with the started level also carries over the range checks of GameStart.
  if (!attempt || !attempt->open || attempt->level != *level) {
    return Reply::Refuse(
        Say(ctx, "这一关没有进行中的挑战。", "No attempt at this level is running."));
  }
  // The client spent these boosts already; the stock here follows, never below zero.
  for (const auto& [goods_id, count] : *spent) {
    // Ids without a stock are skipped. A stock of 2 with 3 reported spent ends at 0.
    if (int64_t* stock = p.BoostByGoodsId(goods_id)) *stock = std::max<int64_t>(0, *stock - count);
  }
  attempt->open = false;
  SaveAttempt(ctx.conn, p.uid, *attempt);
  if (*is_pass == 1) {
    // Winning a level again keeps its first row, and with it the claimed flag, so a replay does
    // not bring the reward back.
    Stmt s = ctx.conn.Prepare(
        "INSERT INTO levels(uid, level, passed_at) VALUES(?, ?, ?) ON CONFLICT DO NOTHING");
    s.Bind(1, p.uid).Bind(2, *level).Bind(3, ctx.now);
    s.Run();
    if (ctx.config.refund_life_on_win) p.AddLife(ctx.config);
    // The one place a player moves on: the win of their latest level, whichever road the
    // client takes next (the reward claim or gameNext only read where the player stands).
    if (*level == p.game_node && p.game_node < ctx.config.max_level) ++p.game_node;
  }
  // Counts finished attempts, lost ones included.
  AddDaily(ctx.conn, p.uid, ctx.today, kDailyLevels, 1);
  return Reply::Ok();
}

// Where the player stands after a win (the win report moved them on), however often it is asked.
Reply GameNext(Ctx& ctx) {
  Player& p = *ctx.player;
  // The current level won: it is the last level, or a database written before wins moved
  // players on, whose move is made now.
  if (LevelState(ctx.conn, p.uid, p.game_node) != 0) {
    if (p.game_node >= ctx.config.max_level) return Reply::Refuse(Say(ctx, kStayTuned));
    // A player at 5 who has won 5 moves to 6. Asked again, 6 is not won but 5 is, so neither
    // branch applies and the reply is 6 again.
    ++p.game_node;
  } else if (p.game_node <= 1 || LevelState(ctx.conn, p.uid, p.game_node - 1) == 0) {
    return Reply::Refuse(Say(ctx, kWinFirst));
  }
  JsonOut data;
  data.Begin().Field("UserGameLevel", p.game_node).End();
  return Reply::Ok(data.Text());
}

Reply GameReward(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<int64_t> level = BodyInt(ctx.body, "gamelevel");
  if (!level) return Reply::Refuse("The request has no valid \"gamelevel\".");
  int state = LevelState(ctx.conn, p.uid, *level);
  if (state == 0) return Reply::Refuse(Say(ctx, kWinFirst));
  if (state == 2)
    return Reply::Refuse(
        Say(ctx, "这份奖励已经领取过了。", "This reward has already been claimed."));
  int64_t bars = LevelBullion(ctx.config, *level);
  // From here LevelState gives 2, so a later claim is refused before anything is granted.
  Stmt s = ctx.conn.Prepare("UPDATE levels SET reward_claimed = 1 WHERE uid = ? AND level = ?");
  s.Bind(1, p.uid).Bind(2, *level);
  s.Run();
  GrantReward(ctx.conn, p, kRewardGoldBar, bars, LevelRewardName(ctx, *level), kCashLevel, ctx.now);
  JsonOut data;
  data.Begin().Key("userInfo");
  WriteUserInfo(data, ctx, p);
  data.End();
  return Reply::Ok(data.Text(), Say(ctx, "你获得了" + std::to_string(bars) + "根金条！",
                                    "You got " + std::to_string(bars) + " gold bars!"));
}

// Grants a continue for the open attempt, whatever its level, paid with a daily video (type 1) or
// coins (type 2).
Reply GameDefeat(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<int64_t> type = BodyInt(ctx.body, "type");
  if (!type || (*type != 1 && *type != 2))
    return Reply::Refuse("The continue \"type\" must be 1 or 2.");
  std::optional<Attempt> attempt = LoadAttempt(ctx.conn, p.uid);
  if (!attempt || !attempt->open)
    return Reply::Refuse(Say(ctx, "没有进行中的关卡。", "No attempt at a level is running."));
  // Both types share this limit, and it is tested before payment. With a limit of 3 the fourth
  // request is refused and costs nothing.
  if (attempt->continues >= ctx.config.continues_per_attempt) {
    return Reply::Refuse(Say(ctx, "这一局不能再继续了。", "No more continues for this attempt."));
  }
  if (*type == 1) {
    // This allowance is per day and spans attempts, unlike the limit above; GameStart reports the
    // same count as "videoUnlock".
    if (DailyCount(ctx.conn, p.uid, ctx.today, kDailyContinueVideos) >=
        ctx.config.continue_videos_per_day) {
      return Reply::Refuse(Say(ctx, kNoFreeVideos));
    }
    AddDaily(ctx.conn, p.uid, ctx.today, kDailyContinueVideos, 1);
  } else {
    // Coins equal to the price are enough and leave 0.
    if (p.coin < ctx.config.continue_coin_price) {
      return Reply::Refuse(Say(ctx, kNotEnoughCoins));
    }
    p.coin -= ctx.config.continue_coin_price;
  }
  ++attempt->continues;
  SaveAttempt(ctx.conn, p.uid, *attempt);
  return Reply::Ok();
}

}  // namespace

std::string LevelRewardName(const Ctx& ctx, int64_t level) {
  const std::string n = std::to_string(level);
  return Say(ctx, "第" + n + "关奖励", "Level " + n + " reward");
}

// The handlers are local to this source file, so other code reaches them through the table entries
// made here.
void AddLevelMessages(MessageTable& t) {
  t["/game/gameStart"] = {GameStart, Access::kWrite};
  t["/game/gameOver"] = {GameOver, Access::kWrite};
  t["/game/gameNext"] = {GameNext, Access::kWrite};
  t["/game/gameReward"] = {GameReward, Access::kWriteUnique};
  t["/game/gameDefeat"] = {GameDefeat, Access::kWriteUnique};
}

}  // namespace tb::server
