#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "server/database.h"
#include "server/player.h"
#include "server/server_config.h"

namespace tb::server {

// Reply codes the client gives a meaning to.
inline constexpr int kCodeRefused = 0;
inline constexpr int kCodeOk = 1;
inline constexpr int kCodeSpecial = 2;  // update needed, no life left, already credited
inline constexpr int kCodeStop = 9;     // the session is not valid: the client stops

// Keys of the per-day counters (see AddDaily).
inline constexpr const char* kDailyLevels = "levels";
inline constexpr const char* kDailyWheelSpins = "wheel";
inline constexpr const char* kDailyShopVideos = "shopVideos";
inline constexpr const char* kDailyContinueVideos = "continueVideo";
inline constexpr const char* kDailyLifeVideos = "lifeVideo";
inline constexpr const char* kDailyInvitesAccepted = "invitesAccepted";

struct Reply {
  int code = kCodeOk;
  std::string msg = "success";
  std::string data = "{}";        // a JSON object
  std::optional<int64_t> result;  // the top-level "result" of "/userCenter/invite"

  static Reply Ok(std::string data = "{}", std::string msg = "success") {
    return Reply{
        .code = kCodeOk, .msg = std::move(msg), .data = std::move(data), .result = std::nullopt};
  }
  static Reply Refuse(std::string msg, int code = kCodeRefused) {
    return Reply{.code = code, .msg = std::move(msg), .data = "{}", .result = std::nullopt};
  }
  std::string Text() const;
};

// One decoded request as the rules see it.
struct Incoming {
  std::string path;
  std::string param;          // the form field "param", still encrypted
  std::string device;         // the plain form field "device" of "/comm/appstart"
  std::string device_secret;  // its form field "deviceSecret": what binds the device's account
  std::string token;          // header "Token"
  std::string app_version;    // header "appVersion"
  std::string base_url;       // scheme and host the client reached us at, for links in replies
  Lang lang = kDefaultLang;   // header "languageCode": the language of the reply's texts
};

struct Ctx {
  const ServerConfig& config;
  Conn& conn;
  const Incoming& in;
  const rapidjson::Value& body;
  Player* player;  // the authenticated player; null for messages without "uid"
  int64_t now;
  int64_t today;
  // The token written into player records of this reply. Empty while a reply is built for the
  // idempotency store, which must not hold a usable token.
  std::string reply_token;
  // Set by messages that pick their player themselves ("/comm/appstart", "/comm/login").
  int64_t answered_uid = 0;
};

// A text of the reply in the language of the request.
inline const std::string& Say(const Ctx& ctx, const Text& text) { return text.In(ctx.in.lang); }
inline std::string Say(const Ctx& ctx, std::string zh, std::string en) {
  return ctx.in.lang == Lang::kChinese ? std::move(zh) : std::move(en);
}

// Refusals several messages give.
inline const Text kNotEnoughCoins = {"您的金币不足！", "You don't have enough gold coins!"};
inline const Text kNotEnoughGoldBars = {"您的金条不足！", "You don't have enough gold bars!"};
inline const Text kNoFreeVideos = {"免费视频次数已用完", "Free video runs out"};
inline const Text kLogInFirst = {"请先登录。", "Please log in first."};

using Handler = Reply (*)(Ctx&);

enum class Access {
  kOpen,         // no player, read only
  kOpenWrite,    // no player yet, writes ("/comm/appstart")
  kRead,         // an authenticated player, read only
  kWrite,        // an authenticated player, in a write transaction
  kWriteUnique,  // as kWrite, and answered once per "uuid"
};

struct MessageDef {
  Handler handler = nullptr;
  Access access = Access::kRead;
  const char* uid_holder = nullptr;  // the object that holds "uid", when it is not the body
};

using MessageTable = std::map<std::string, MessageDef>;

// Registration of each family of messages (one file each).
void AddStartMessages(MessageTable& table);
void AddLevelMessages(MessageTable& table);
void AddRewardMessages(MessageTable& table);
void AddShopMessages(MessageTable& table);
void AddWalletMessages(MessageTable& table);
void AddAccountMessages(MessageTable& table);

// Body readers: a member that is missing or of another kind gives nullopt.
std::optional<int64_t> BodyInt(const rapidjson::Value& body, const char* name);
std::optional<std::string> BodyText(const rapidjson::Value& body, const char* name);

// Links in replies: a path of this server ("/img/x.png") becomes a full address; full addresses
// and empty texts stay as they are.
std::string Link(const Ctx& ctx, const std::string& path_or_url);

// The player record as the client reads it ("userInfo", "loginUser").
void WriteUserInfo(class JsonOut& out, const Ctx& ctx, const Player& player);
std::string FormatTime(int64_t epoch_seconds);

// Gold bars that winning `level` gives, and whether claiming them asks for a video.
int64_t LevelBullion(const ServerConfig& config, int64_t level);
bool LevelRewardNeedsVideo(const ServerConfig& config, int64_t level);
// What the reward of winning `level` is called, in the wallet history and the reward list.
std::string LevelRewardName(const Ctx& ctx, int64_t level);

// The proof in the WeChat upload link that the page acts for this player's current session.
std::string UploadTicket(Conn& conn, const Player& player);

// Finishes the player's exchanges whose review time has come (refunding the failed ones).
void SettleReviews(Ctx& ctx);

}  // namespace tb::server
