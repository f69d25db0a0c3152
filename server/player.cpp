#include "server/player.h"

#include <algorithm>

#include "server/secrets.h"

namespace tb::server {
namespace {

const char* const kSelect =
    "SELECT uid, token_hash, invite_code, tpid, tpname, tpicon, login_state, heart_num, "
    "heart_since, coin, balance, extra_moves, packages, extra_time, bomb, free_move, "
    "explode_area, multicolor_candy, stripes, marmalade, game_node, wechat_qr, invited_by, "
    "created_at, last_device, sign_streak, sign_last_day, review_due_at FROM players ";

Player FromRow(const Stmt& s) {
  Player p;
  p.uid = s.Int(0);
  p.token_hash = s.Blob(1);
  p.invite_code = s.Text(2);
  if (!s.IsNull(3)) p.tpid = s.Text(3);
  p.tpname = s.Text(4);
  p.tpicon = s.Text(5);
  p.login_state = static_cast<int>(s.Int(6));
  p.heart_num = s.Int(7);
  p.heart_since = s.Int(8);
  p.coin = s.Int(9);
  p.balance = s.Int(10);
  p.extra_moves = s.Int(11);
  p.packages = s.Int(12);
  p.extra_time = s.Int(13);
  p.bomb = s.Int(14);
  p.free_move = s.Int(15);
  p.explode_area = s.Int(16);
  p.multicolor_candy = s.Int(17);
  p.stripes = s.Int(18);
  p.marmalade = s.Int(19);
  p.game_node = s.Int(20);
  p.wechat_qr = s.Text(21);
  if (!s.IsNull(22)) p.invited_by = s.Int(22);
  p.created_at = s.Int(23);
  p.last_device = s.Text(24);
  p.sign_streak = s.Int(25);
  p.sign_last_day = s.Int(26);
  p.review_due_at = s.Int(27);
  return p;
}

}  // namespace

std::optional<Player> Player::Load(Conn& conn, int64_t uid) {
  static const std::string sql = std::string(kSelect) + "WHERE uid = ?";
  Stmt s = conn.Prepare(sql.c_str());
  s.Bind(1, uid);
  if (!s.Step()) return std::nullopt;
  return FromRow(s);
}

std::optional<Player> Player::LoadByTpid(Conn& conn, const std::string& tpid) {
  static const std::string sql = std::string(kSelect) + "WHERE tpid = ?";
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
  for (int id = 1; id <= 9; ++id) *p.BoostByGoodsId(id) = config.start_boosts;
  p.created_at = now;
  // Invitation codes are random so that one player's code says nothing about another's.
  for (;;) {
    p.invite_code = RandomCode(8);
    Stmt taken = conn.Prepare("SELECT 1 FROM players WHERE invite_code = ?");
    taken.Bind(1, p.invite_code);
    if (!taken.Step()) break;
  }
  {
    Stmt s = conn.Prepare(
        "INSERT INTO players(token_hash, invite_code, heart_num, heart_since, coin, balance, "
        "extra_moves, packages, extra_time, bomb, free_move, explode_area, multicolor_candy, "
        "stripes, marmalade, game_node, created_at) "
        "VALUES(?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, ?)");
    s.BindBlob(1, p.token_hash.data(), p.token_hash.size()).Bind(2, p.invite_code).Bind(3, now);
    s.Run();
  }
  p.uid = conn.LastInsertId();
  p.Save(conn);
  return p;
}

void Player::Save(Conn& conn) const {
  Stmt s = conn.Prepare(
      "UPDATE players SET token_hash = ?, tpid = ?, tpname = ?, tpicon = ?, login_state = ?, "
      "heart_num = ?, heart_since = ?, coin = ?, balance = ?, extra_moves = ?, packages = ?, "
      "extra_time = ?, bomb = ?, free_move = ?, explode_area = ?, multicolor_candy = ?, "
      "stripes = ?, marmalade = ?, game_node = ?, wechat_qr = ?, invited_by = ?, "
      "last_device = ?, sign_streak = ?, sign_last_day = ?, review_due_at = ? WHERE uid = ?");
  s.BindBlob(1, token_hash.data(), token_hash.size());
  if (tpid) {
    s.Bind(2, *tpid);
  } else {
    s.BindNull(2);
  }
  s.BindKept(3, tpname)
      .BindKept(4, tpicon)
      .Bind(5, login_state)
      .Bind(6, heart_num)
      .Bind(7, heart_since);
  s.Bind(8, coin).Bind(9, balance).Bind(10, extra_moves).Bind(11, packages).Bind(12, extra_time);
  s.Bind(13, bomb).Bind(14, free_move).Bind(15, explode_area).Bind(16, multicolor_candy);
  s.Bind(17, stripes).Bind(18, marmalade).Bind(19, game_node).Bind(20, wechat_qr);
  if (invited_by) {
    s.Bind(21, *invited_by);
  } else {
    s.BindNull(21);
  }
  s.BindKept(22, last_device).Bind(23, sign_streak).Bind(24, sign_last_day).Bind(25, review_due_at);
  s.Bind(26, uid);
  s.Run();
}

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
  int64_t t = now + config.day_offset_seconds;
  return t >= 0 ? t / 86400 : (t - 86399) / 86400;
}

int64_t DailyCount(Conn& conn, int64_t uid, int64_t day, const std::string& key) {
  Stmt s = conn.Prepare("SELECT value FROM daily WHERE uid = ? AND day = ? AND key = ?");
  s.Bind(1, uid).Bind(2, day).Bind(3, key);
  return s.Step() ? s.Int(0) : 0;
}

void AddDaily(Conn& conn, int64_t uid, int64_t day, const std::string& key, int64_t amount) {
  Stmt s = conn.Prepare(
      "INSERT INTO daily(uid, day, key, value) VALUES(?, ?, ?, ?) "
      "ON CONFLICT(uid, day, key) DO UPDATE SET value = value + excluded.value");
  s.Bind(1, uid).Bind(2, day).Bind(3, key).Bind(4, amount);
  s.Run();
}

void GrantReward(Conn& conn, Player& player, int kind, int64_t amount, const std::string& name,
                 CashType cash_type, int64_t now) {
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
