#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/database.h"
#include "server/server_config.h"

namespace tb::server {

// What a gold-bar earning is, in the cash log's "type".
enum CashType : int {
  kCashLevel = 1,
  kCashTask = 2,
  kCashSignIn = 3,
  kCashWheel = 4,
  kCashShopVideo = 5,
  kCashInvite = 6,
  kCashPurchase = 7,
};

// One row of the players table. Lives are stored as a count and the moment the running refill
// began, so reading a player never needs a write: Refill() brings both to `now`.
struct Player {
  int64_t uid = 0;
  std::string token_hash;
  std::string invite_code;
  std::optional<std::string> tpid;
  std::string tpname, tpicon;
  int login_state = 0;
  int64_t heart_num = 0, heart_since = 0;
  int64_t coin = 0, balance = 0;
  int64_t extra_moves = 0, packages = 0, extra_time = 0, bomb = 0, free_move = 0, explode_area = 0,
          multicolor_candy = 0, stripes = 0, marmalade = 0;
  int64_t game_node = 1;
  std::string wechat_qr;  // name of the uploaded WeChat QR picture; empty = none
  std::optional<int64_t> invited_by;
  int64_t created_at = 0;
  std::string last_device;
  int64_t sign_streak = 0, sign_last_day = -1;
  int64_t review_due_at = 0;  // earliest review of a pending exchange; 0 = none pending

  bool operator==(const Player&) const = default;

  static std::optional<Player> Load(Conn& conn, int64_t uid);
  static std::optional<Player> LoadByTpid(Conn& conn, const std::string& tpid);
  // A new player with the starting figures; the uid is assigned by the insert.
  static Player Create(Conn& conn, const ServerConfig& config, int64_t now,
                       const std::string& token_hash);
  void Save(Conn& conn) const;

  void Refill(const ServerConfig& config, int64_t now);
  // Seconds until the next life, at least 1 while lives are missing, else 0.
  int64_t CountDown(const ServerConfig& config, int64_t now) const;
  // Takes a life; false when none is left.
  bool TakeLife(const ServerConfig& config, int64_t now);
  // Adds a life up to the capacity; the running refill keeps its time.
  void AddLife(const ServerConfig& config);

  // The stock field of a boost goods id (1 to 9), or nullptr.
  int64_t* BoostByGoodsId(int goods_id);
};

// Per-day counters (videos watched, spins, levels played...), kept per player and day.
int64_t Today(const ServerConfig& config, int64_t now);
int64_t DailyCount(Conn& conn, int64_t uid, int64_t day, const std::string& key);
void AddDaily(Conn& conn, int64_t uid, int64_t day, const std::string& key, int64_t amount);

// Credits a reward of one of the shared kinds; gold bars also go to the cash log.
void GrantReward(Conn& conn, Player& player, int kind, int64_t amount, const std::string& name,
                 CashType cash_type, int64_t now);

}  // namespace tb::server
