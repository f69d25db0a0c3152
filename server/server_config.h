#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_fields.h"
#include "common/level_count.h"

namespace tb::server {

// A settings file that cannot be read, is not JSON, or holds a value of the wrong kind.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The languages a player may choose; the "languageCode" header names one.
enum class Lang { kChinese, kEnglish };

// The language of a request whose header names none the server knows (never chosen, or sent by
// an unknown client): the client's own language when nothing is stored.
inline constexpr Lang kDefaultLang = Lang::kEnglish;

// "0" Chinese, "1" English, anything else the default.
Lang LangOfCode(std::string_view language_code);

// A text a player reads, in each language. The settings file gives either one text for both or
// an object {"zh": ..., "en": ...} naming both.
struct Text {
  std::string zh;
  std::string en;

  const std::string& In(Lang lang) const { return lang == Lang::kChinese ? zh : en; }
  bool operator==(const Text&) const = default;
};

// Reward kinds shared by tasks, sign-in, the wheel and the shop (the wheel's numbering).
enum RewardKind : int {
  kRewardCoin = 1,
  kRewardGoldBar = 2,
  kRewardNothing = 3,
  kRewardBomb = 4,
  kRewardExplodeArea = 5,
  kRewardExtraMoves = 6,
};

struct BoostGoods {
  int goods_id = 0;
  Text name;
  int price = 0;
  int pack = 0;

  // How the settings file names the members.
  static const json::Table<BoostGoods>& Fields();
};

// Which counter of the other messages feeds a daily task.
enum class TaskKind { kPlayLevels, kSpinWheel, kShopVideos };

struct DailyTaskRule {
  int task_id = 0;
  Text title;
  std::string counts;  // the file's name of the kind below
  TaskKind kind = TaskKind::kPlayLevels;
  int target = 1;
  int jump_type = 0;
  int reward_num = 0;
  int reward_type = kRewardCoin;
  std::string reward_icon;

  // How the settings file names the members.
  static const json::Table<DailyTaskRule>& Fields();
};

struct SignDayRule {
  int reward = 0;
  int reward_type = kRewardCoin;

  // How the settings file names the members.
  static const json::Table<SignDayRule>& Fields();
};

struct WheelSector {
  int id = 0;  // the sector's place on the wheel, from 1
  int reward_num = 0;
  int reward_type = kRewardNothing;
  Text name;
  std::string image;
  int weight = 1;

  // How the settings file names the members.
  static const json::Table<WheelSector>& Fields();
};

struct ShopVideoOffer {
  int type = 0;
  int reward_type = kRewardCoin;
  int reward = 0;
  int per_day = 0;
  Text name;

  // How the settings file names the members.
  static const json::Table<ShopVideoOffer>& Fields();
};

struct ShopSpecialOffer {
  int goods_id = 0;
  Text name;
  int price_gold_bars = 0;
  int price_type = 0;
  int reward_coins = 0;
  int reward_type = kRewardCoin;
  int type = 0;

  // How the settings file names the members.
  static const json::Table<ShopSpecialOffer>& Fields();
};

struct StoreProduct {
  std::string id;
  std::string product_id;
  Text name;
  std::string price_text;
  int price_type = 2;
  std::string image;
  int coins = 0;
  int gold_bars = 0;

  // How the settings file names the members.
  static const json::Table<StoreProduct>& Fields();
};

struct Voucher {
  std::string id;
  int point = 0;
  Text price;  // the voucher's value as the player reads it
  Text description;
  int item_switch = 1;
  std::string create_time;
  int new_user_num = -1;  // exchanges allowed to a new player; negative = no limit
  int old_user_num = -1;
  int coins = 0;  // coins credited when the exchange is done (the Gold way)

  // How the settings file names the members.
  static const json::Table<Voucher>& Fields();
};

// How a payout way takes the player's account text.
enum class AccountForm { kNone, kSingle, kNumberAndName };

struct PayoutWay {
  int id = 0;
  int card_id = 0;
  std::string icon, detitle, lang, detitle_en, describe_en, currencys;
  Text title, describe;  // what the payout screens show
  AccountForm account = AccountForm::kSingle;
  bool needs_login = true;
  std::vector<Voucher> vouchers;

  // How the settings file names the members.
  static const json::Table<PayoutWay>& Fields();
};

struct ContactWay {
  std::string url, icon;
  Text name;

  // How the settings file names the members.
  static const json::Table<ContactWay>& Fields();
};

struct Activity {
  int id = 0;
  std::string image_url;
  int type = 0;
  int status = 1;
  std::string jump_url, create_time, area;
  int pop_type = 0;
  std::string platform;

  // How the settings file names the members.
  static const json::Table<Activity>& Fields();
};

// Every rule number of the game lives here, so the server's behaviour is set by its file.
struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 18450;
  // The address links in replies name ("https://game.example.com"); empty: the listening address.
  std::string public_url;
  // More Host names game messages are answered for ("10.0.2.2:18450"; a name without a port
  // gets the listening port).
  std::vector<std::string> host_names;
  int http_threads = 64;        // threads kept ready for connections
  int http_max_threads = 1024;  // more are started while connections wait, up to this many
  int keep_alive_seconds = 5;   // an idle kept-alive connection is closed after this long
  // What one connection may take while it sends a request (see server/README.md).
  int header_seconds = 10;
  int body_seconds = 20;
  size_t max_header_bytes = 16 * 1024;
  size_t max_header_lines = 100;
  int max_connections_per_address = 64;
  std::string aes_key;
  std::string store_secret;
  std::string login_secret;  // what the login service signs its account tokens with
  size_t max_param_bytes = 64 * 1024;
  size_t max_device_bytes = 4096;
  int64_t day_offset_seconds = 0;  // shifts the day boundary away from midnight UTC

  std::string min_app_version = "0.0.0";
  std::string update_url;

  int heart_capacity = 5;
  int recover_seconds = 1800;
  bool refund_life_on_win = true;

  int start_coin = 0;
  int start_balance = 0;
  int start_boosts = 0;

  // The last level a player may reach: the client's last level unless a test asks for fewer.
  int max_level = kLevelCount;
  int level_reward_base = 10;
  int level_reward_per_level = 1;
  int level_reward_max = 100;
  std::vector<int> free_reward_levels;

  int continue_videos_per_day = 3;
  int continue_coin_price = 50;
  int continues_per_attempt = 2;

  std::vector<BoostGoods> boosts;  // goods ids 1 to 9, in goods-id order

  int life_coin_price = 30;
  int life_videos_per_day = 2;

  std::vector<DailyTaskRule> tasks;
  std::vector<SignDayRule> sign_days;
  bool sign_reset_on_missed_day = true;

  int wheel_spins_per_day = 5;
  std::vector<WheelSector> wheel;

  std::vector<ShopVideoOffer> shop_videos;
  ShopSpecialOffer special_offer;
  std::vector<StoreProduct> store_products;

  int exchange_review_seconds = 120;
  std::string exchange_fail_marker = "fail";
  int new_user_days = 7;
  size_t max_account_bytes = 200;
  std::vector<PayoutWay> ways;

  bool invite_enabled = true;
  int inviter_reward = 10;
  int invitee_reward = 5;
  int invites_per_inviter_per_day = 5;  // codes of one player accepted in one day
  int invites_per_device = 1;           // codes accepted by the players of one device, ever
  Text share_title, share_content;
  std::string share_url;

  std::vector<ContactWay> contact_ways;
  Text privacy_policy_name = {"隐私政策", "Privacy Policy"};

  std::vector<Activity> activities;

  size_t max_upload_bytes = 1024 * 1024;
  // The write-ahead log stays below this size under any load (see Database).
  size_t log_limit_bytes = 64 * 1024 * 1024;

  // Reads a settings file; values it does not name keep the defaults above.
  static ServerConfig Load(const std::string& path);
  static ServerConfig Parse(const std::string& json_text);
  // The file that ships with the server, found from the source tree.
  static std::string DefaultPath();
};

}  // namespace tb::server

namespace tb::json {

template <>
struct Codec<tb::server::Text> {
  static void Read(const Value& v, const Path& path, tb::server::Text& out);
  static Value Write(const tb::server::Text& v, Allocator& alloc);
};

}  // namespace tb::json
