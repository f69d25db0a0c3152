/*
 * Maps a player row to and from memory and applies the rules for lives, boosts, day counters and
 * rewards. One column table drives the SQL text, the reading and the binding, so its order is also
 * the order of result columns and parameters. Changes to a Player stay in memory until Save()
 * writes the row back, while AddDaily() and the cash log in GrantReward() write to the database at
 * once. Lives follow from a count and a start time, which TakeLife() brings up to date through
 * Refill() before it takes one.
 */
#include "server/player.h"

#include <algorithm>
#include <type_traits>
#include <variant>
#include <vector>

#include "server/secrets.h"

namespace tb::server {
namespace {

// Every column of the players table with the member it holds: the SELECT, INSERT and UPDATE
// lists and both directions of the mapping are made from this one table.
using Member = std::variant<int64_t Player::*, int Player::*, std::string Player::*,
                            std::optional<std::string> Player::*, std::optional<int64_t> Player::*>;
struct Column {
  const char* name;
  Member member;
  bool blob = false;  // a std::string member stored as bytes
};

// The uid must stay first: INSERT and UPDATE leave it out by skipping one entry, and BindColumns()
// starts at index 1. The order of the others is free, since each statement takes its column names
// from here.
const std::vector<Column>& Columns() {
  static const std::vector<Column> columns = {
      {.name = "uid", .member = &Player::uid},
      {.name = "token_hash", .member = &Player::token_hash, .blob = true},
      {.name = "invite_code", .member = &Player::invite_code},
      {.name = "tpid", .member = &Player::tpid},
      {.name = "tpname", .member = &Player::tpname},
      {.name = "tpicon", .member = &Player::tpicon},
      {.name = "login_state", .member = &Player::login_state},
      {.name = "heart_num", .member = &Player::heart_num},
      {.name = "heart_since", .member = &Player::heart_since},
      {.name = "coin", .member = &Player::coin},
      {.name = "balance", .member = &Player::balance},
      {.name = "extra_moves", .member = &Player::extra_moves},
      {.name = "packages", .member = &Player::packages},
      {.name = "extra_time", .member = &Player::extra_time},
      {.name = "bomb", .member = &Player::bomb},
      {.name = "free_move", .member = &Player::free_move},
      {.name = "explode_area", .member = &Player::explode_area},
      {.name = "multicolor_candy", .member = &Player::multicolor_candy},
      {.name = "stripes", .member = &Player::stripes},
      {.name = "marmalade", .member = &Player::marmalade},
      {.name = "game_node", .member = &Player::game_node},
      {.name = "wechat_qr", .member = &Player::wechat_qr},
      {.name = "invited_by", .member = &Player::invited_by},
      {.name = "created_at", .member = &Player::created_at},
      {.name = "last_device", .member = &Player::last_device},
      {.name = "sign_streak", .member = &Player::sign_streak},
      {.name = "sign_last_day", .member = &Player::sign_last_day},
      {.name = "review_due_at", .member = &Player::review_due_at},
  };
  return columns;
}

// "a, b, c" of the columns after `skip` of them, each followed by `suffix`.
std::string ColumnList(size_t skip, const char* suffix) {
  std::string list;
  // ColumnList(1, " = ?") gives "token_hash = ?, invite_code = ?, ...", while an empty suffix
  // gives a plain list of names.
  for (size_t i = skip; i < Columns().size(); ++i) {
    if (!list.empty()) list += ", ";
    list += std::string(Columns()[i].name) + suffix;
  }
  return list;
}

// Reads result columns by their position in Columns(), so the statement must select ColumnList(0,
// ""). The visitor is compiled once for each member type and picks the matching getter at compile
// time.
Player FromRow(const Stmt& s) {
  Player p;
  for (size_t i = 0; i < Columns().size(); ++i) {
    const Column& c = Columns()[i];
    const int at = static_cast<int>(i);
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(p.*member)>;
          if constexpr (std::is_same_v<T, int64_t>) {
            p.*member = s.Int(at);
          } else if constexpr (std::is_same_v<T, int>) {
            p.*member = static_cast<int>(s.Int(at));
          } else if constexpr (std::is_same_v<T, std::string>) {
            p.*member = c.blob ? s.Blob(at) : s.Text(at);
          } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            // A NULL leaves the optional empty, which keeps "no value" apart from an empty text.
            if (!s.IsNull(at)) p.*member = s.Text(at);
          } else {
            if (!s.IsNull(at)) p.*member = s.Int(at);
          }
        },
        c.member);
  }
  return p;
}

// Binds the columns after the uid to parameters 1, 2, ...; returns the next parameter number.
int BindColumns(Stmt& s, const Player& p) {
  // SQL parameters count from 1 and the uid is skipped, so the parameter number equals the column
  // index. With 28 columns the loop binds 1 to 27 and returns 28, where Save() binds the uid of
  // its WHERE clause.
  int at = 1;
  for (size_t i = 1; i < Columns().size(); ++i, ++at) {
    const Column& c = Columns()[i];
    std::visit(
        [&](auto member) {
          const auto& value = p.*member;
          using T = std::remove_cvref_t<decltype(value)>;
          if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, int>) {
            s.Bind(at, static_cast<int64_t>(value));
          } else if constexpr (std::is_same_v<T, std::string>) {
            if (c.blob) {
              s.BindBlob(at, value.data(), value.size());
            } else {
              s.BindKept(at, value);
            }
          } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (value) {
              s.BindKept(at, *value);
            } else {
              s.BindNull(at);
            }
          } else {
            if (value) {
              s.Bind(at, *value);
            } else {
              s.BindNull(at);
            }
          }
        },
        c.member);
  }
  return at;
}

}  // namespace

std::optional<Player> Player::Load(Conn& conn, int64_t uid) {
  static const std::string sql = "SELECT " + ColumnList(0, "") + " FROM players WHERE uid = ?";
  Stmt s = conn.Prepare(sql.c_str());
  s.Bind(1, uid);
  if (!s.Step()) return std::nullopt;
  return FromRow(s);
}

std::optional<Player> Player::LoadByTpid(Conn& conn, const std::string& tpid) {
  static const std::string sql = "SELECT " + ColumnList(0, "") + " FROM players WHERE tpid = ?";
  Stmt s = conn.Prepare(sql.c_str());
  s.Bind(1, tpid);
  if (!s.Step()) return std::nullopt;
  return FromRow(s);
}

Player Player::Create(Conn& conn, const ServerConfig& config, int64_t now,
                      const std::string& token_hash) {
  Player p;
  p.token_hash = token_hash;
  p.heart_num = config.heart_capacity;
  p.heart_since = now;
  p.coin = config.start_coin;
  p.balance = config.start_balance;
  // Each id from 1 to 9 has a stock field, so the pointer is not null here.
  for (int id = 1; id <= 9; ++id) *p.BoostByGoodsId(id) = config.start_boosts;
  p.created_at = now;
  // Invitation codes are random so that one player's code says nothing about another's.
  for (;;) {
    p.invite_code = RandomCode(8);
    Stmt taken = conn.Prepare("SELECT 1 FROM players WHERE invite_code = ?");
    taken.Bind(1, p.invite_code);
    if (!taken.Step()) break;
  }
  static const std::string insert = [] {
    std::string values;
    for (size_t i = 1; i < Columns().size(); ++i) values += i == 1 ? "?" : ", ?";
    return "INSERT INTO players(" + ColumnList(1, "") + ") VALUES(" + values + ")";
  }();
  Stmt s = conn.Prepare(insert.c_str());
  BindColumns(s, p);
  s.Run();
  // The uid exists only after the insert; a later Save() needs it to find the row.
  p.uid = conn.LastInsertId();
  return p;
}

// Writes back all columns but the uid, not only the changed ones, so changes made to the row since
// this copy was loaded are overwritten.
void Player::Save(Conn& conn) const {
  static const std::string update =
      "UPDATE players SET " + ColumnList(1, " = ?") + " WHERE uid = ?";
  Stmt s = conn.Prepare(update.c_str());
  const int uid_at = BindColumns(s, *this);
  s.Bind(uid_at, uid);
  s.Run();
}

// Turns whole refill periods into lives and carries the rest over. With capacity 5, 600 seconds a
// life, 2 lives, heart_since 1000 and now 2500, two lives are gained: the count becomes 4 and
// heart_since 2200, so the last 300 seconds still count. recover_seconds must be above zero, which
// the settings check demands.
void Player::Refill(const ServerConfig& config, int64_t now) {
  if (heart_num >= config.heart_capacity) {
    heart_since = now;
    return;
  }
  if (now < heart_since) heart_since = now;  // the clock was set back: restart the refill
  int64_t gained = (now - heart_since) / config.recover_seconds;
  if (heart_num + gained >= config.heart_capacity) {
    heart_num = config.heart_capacity;
    heart_since = now;
  } else {
    heart_num += gained;
    heart_since += gained * config.recover_seconds;
  }
}

int64_t Player::CountDown(const ServerConfig& config, int64_t now) const {
  if (heart_num >= config.heart_capacity) return 0;
  // In the example at Refill() this gives 600 - 300 = 300. If Refill() has not run and a whole
  // period has passed, the difference is zero or less and 1 is returned.
  return std::max<int64_t>(1, config.recover_seconds - (now - heart_since));
}

bool Player::TakeLife(const ServerConfig& config, int64_t now) {
  Refill(config, now);
  if (heart_num <= 0) return false;
  if (heart_num >= config.heart_capacity) heart_since = now;  // the refill starts with this life
  --heart_num;
  return true;
}

void Player::AddLife(const ServerConfig& config) {
  if (heart_num < config.heart_capacity) ++heart_num;
}

// The pointer leads into this Player, so it is valid only as long as the object is, and writing
// through it changes the stock in memory only.
int64_t* Player::BoostByGoodsId(int goods_id) {
  switch (goods_id) {
    case 1:
      return &extra_moves;
    case 2:
      return &packages;
    case 3:
      return &extra_time;
    case 4:
      return &bomb;
    case 5:
      return &free_move;
    case 6:
      return &explode_area;
    case 7:
      return &multicolor_candy;
    case 8:
      return &stripes;
    case 9:
      return &marmalade;
    default:
      return nullptr;
  }
}

int64_t Today(const ServerConfig& config, int64_t now) {
  // Shifts to the configured day border, then rounds down, so t = -1 gives (-1 - 86399) / 86400 =
  // -1. Plain division would give 0 and merge the days on both sides of zero.
  int64_t t = now + config.day_offset_seconds;
  return t >= 0 ? t / 86400 : (t - 86399) / 86400;
}

int64_t DailyCount(Conn& conn, int64_t uid, int64_t day, const std::string& key) {
  Stmt s = conn.Prepare("SELECT value FROM daily WHERE uid = ? AND day = ? AND key = ?");
  s.Bind(1, uid).Bind(2, day).Bind(3, key);
  // No row means nothing was counted that day, so counters start at 0 each day without a reset.
  return s.Step() ? s.Int(0) : 0;
}

// Creates the counter or adds to it in one statement. The conflict clause relies on uid, day and
// key being unique together.
void AddDaily(Conn& conn, int64_t uid, int64_t day, const std::string& key, int64_t amount) {
  Stmt s = conn.Prepare(
      "INSERT INTO daily(uid, day, key, value) VALUES(?, ?, ?, ?) "
      "ON CONFLICT(uid, day, key) DO UPDATE SET value = value + excluded.value");
  s.Bind(1, uid).Bind(2, day).Bind(3, key).Bind(4, amount);
  s.Run();
}

void GrantReward(Conn& conn, Player& player, int kind, int64_t amount, const std::string& name,
                 CashType cash_type, int64_t now) {
  // A zero or negative amount changes nothing and leaves no row in the cash log.
  if (amount <= 0) return;
  switch (kind) {
    case kRewardCoin:
      player.coin += amount;
      break;
    case kRewardGoldBar: {
      player.balance += amount;
      Stmt s = conn.Prepare(
          "INSERT INTO cash_log(uid, reward_num, reward_name, remark, time, type) "
          "VALUES(?, ?, ?, ?, ?, ?)");
      s.Bind(1, player.uid).Bind(2, amount).Bind(3, std::string("Gold bars"));
      s.Bind(4, name).Bind(5, now).Bind(6, static_cast<int64_t>(cash_type));
      s.Run();
      break;
    }
    case kRewardBomb:
      player.bomb += amount;
      break;
    case kRewardExplodeArea:
      player.explode_area += amount;
      break;
    case kRewardExtraMoves:
      player.extra_moves += amount;
      break;
    default:
      break;  // kRewardNothing and kinds this server does not know credit nothing
  }
}

}  // namespace tb::server
