// The start-up messages: registration, the player record and the catalogues the client reads
// before it opens the level map.
#include <algorithm>
#include <sstream>
#include <vector>

#include "data/records.h"
#include "server/json_out.h"
#include "server/message.h"
#include "server/secrets.h"

namespace tb::server {
namespace {

// A secret the client drew itself: enough to be unguessable, bounded like every other field.
constexpr size_t kMinDeviceSecretBytes = 16;
// Both bounds count bytes: AppStart accepts lengths from 16 through 256 and refuses 15 or 257.
constexpr size_t kMaxDeviceSecretBytes = 256;

// Dotted version numbers compared part by part; a missing part counts as 0 and a text that is
// not a version counts as 0.0.0, which any minimum refuses.
std::vector<int64_t> VersionParts(const std::string& text) {
  std::vector<int64_t> parts;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, '.')) {
    // Nine digits at most keep each part far inside int64_t, so stoll below cannot overflow. One
    // bad piece voids the whole text, not that part alone: "1..2" and "1.2b" both give an empty
    // list.
    if (piece.empty() || piece.size() > 9 ||
        !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return {};
    }
    parts.push_back(std::stoll(piece));
  }
  return parts;
}

// Pads the shorter list with zeros, so "1.2" equals "1.2.0", then compares part by part as
// numbers: "1.9" is older than "1.10", which a comparison of the texts would get wrong. An empty
// minimum refuses nobody, since no part can be below 0.
bool OlderThan(const std::string& version, const std::string& minimum) {
  std::vector<int64_t> a = VersionParts(version), b = VersionParts(minimum);
  size_t n = std::max(a.size(), b.size());
  a.resize(n, 0);
  b.resize(n, 0);
  return a < b;
}

Reply AppStart(Ctx& ctx) {
  // The version is tested before the other fields, so an outdated client is told where to update
  // even if the rest of its request would be refused.
  if (OlderThan(ctx.in.app_version, ctx.config.min_app_version)) {
    JsonOut data;
    data.Begin().Field("updateUrl", ctx.config.update_url).End();
    return Reply{.code = kCodeSpecial,
                 .msg = Say(ctx, "Tile Bloom 有新版本，请更新。",
                            "A newer version of Tile Bloom is available. Please update."),
                 .data = data.Text(),
                 .result = std::nullopt};
  }
  if (ctx.in.device.empty()) return Reply::Refuse("The start request has no device description.");
  if (ctx.in.device.size() > ctx.config.max_device_bytes) {
    return Reply::Refuse("The device description is too long.");
  }
  const std::string& secret = ctx.in.device_secret;
  if (secret.size() < kMinDeviceSecretBytes || secret.size() > kMaxDeviceSecretBytes) {
    return Reply::Refuse("The start request has no valid device secret.");
  }
  // The device's account is the one its secret was first seen with; the description alone
  // claims nothing (another device may describe itself the same way).
  const std::string device_key = "s:" + ToHex(HashToken(secret));
  // Each accepted start gets a new token. The player row keeps only its hash; the plain token
  // leaves through ctx.reply_token.
  const std::string token = NewToken();

  // The account is looked for in a fixed order: by secret, then by description, then by creating
  // one. Each step runs only if those before it found no player.
  std::optional<Player> player;
  {
    Stmt s = ctx.conn.Prepare("SELECT uid FROM devices WHERE device_key = ?");
    s.Bind(1, device_key);
    if (s.Step()) player = Player::Load(ctx.conn, s.Int(0));
  }
  if (!player) {
    // A device known by its description alone, from before secrets, is bound to the first
    // secret that comes with that description.
    Stmt s =
        ctx.conn.Prepare("UPDATE devices SET device_key = ? WHERE device_key = ? RETURNING uid");
    // Keys made from descriptions are bare hashes without the "s:" prefix, so the two kinds cannot
    // be mistaken for each other in one column. The update replaces the bare key, so a second
    // device with the same description no longer matches it and gets an account of its own.
    s.Bind(1, device_key).Bind(2, ToHex(HashToken(ctx.in.device)));
    if (s.Step()) player = Player::Load(ctx.conn, s.Int(0));
  }
  // Must be read before Create fills player; afterwards the two cases look alike.
  const bool is_new = !player;
  if (is_new) {
    player = Player::Create(ctx.conn, ctx.config, ctx.now, HashToken(token));
    Stmt s = ctx.conn.Prepare(
        "INSERT INTO devices(device_key, uid) VALUES(?, ?) "
        "ON CONFLICT(device_key) DO UPDATE SET uid = excluded.uid");
    // The uid exists only once Create has run, so the device row is written second. If the key is
    // already there, the conflict clause points it at the new uid instead of failing.
    s.Bind(1, device_key).Bind(2, player->uid);
    s.Run();
  }
  player->Refill(ctx.config, ctx.now);
  // Replacing the hash also changes what UploadTicket computes for this player, because the ticket
  // is made from token_hash.
  player->token_hash = HashToken(token);
  player->last_device = device_key;
  player->Save(ctx.conn);

  // Has to be set before WriteUserInfo below, which copies it into the record's token field.
  ctx.reply_token = token;
  ctx.answered_uid = player->uid;
  JsonOut data;
  data.Begin().Key("userInfo");
  WriteUserInfo(data, ctx, *player);
  data.Field("isNewUser", is_new ? 1 : 0).End();
  return Reply::Ok(data.Text());
}

// Dereferences ctx.player without a test, so the player must have been set before the handler is
// called.
Reply UserInfo(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("userInfo");
  WriteUserInfo(data, ctx, *ctx.player);
  data.Flag("invite", ctx.config.invite_enabled).End();
  return Reply::Ok(data.Text());
}

Reply GoodsView(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("Props").BeginArray();
  for (const BoostGoods& g : ctx.config.boosts) {
    data.Record(tb::PropInformation{.goodsId = g.goods_id,
                                    .goodsName = Say(ctx, g.name),
                                    .goodsPrice = g.price,
                                    .gooodsNum = g.pack});
  }
  data.EndArray().End();
  return Reply::Ok(data.Text());
}

// Lists the levels whose reward is still unclaimed, lowest first, and marks nothing as claimed.
// Name, amount and video flag are worked out from the config at each reading, so a changed config
// also changes rewards that are already waiting.
Reply LevelRewardView(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("userGameLevelReward").BeginArray();
  Stmt s = ctx.conn.Prepare(
      "SELECT level FROM levels WHERE uid = ? AND reward_claimed = 0 ORDER BY level");
  s.Bind(1, ctx.player->uid);
  while (s.Step()) {
    int64_t level = s.Int(0);
    tb::UserGameLevelReward step;
    step.rewardName = LevelRewardName(ctx, level);
    step.isvodeo = LevelRewardNeedsVideo(ctx.config, level) ? 1 : 0;
    step.gameLevle = static_cast<int>(level);
    step.rewardNum = static_cast<int>(LevelBullion(ctx.config, level));
    data.Record(step);
  }
  data.EndArray().End();
  return Reply::Ok(data.Text());
}

Reply StoreGoods(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("goods").BeginArray();
  for (const StoreProduct& p : ctx.config.store_products) {
    data.Record(tb::GoogleGoods{.id = p.id,
                                .goodsId = p.product_id,
                                .goodsName = Say(ctx, p.name),
                                .goodsPrice = p.price_text,
                                .priceType = p.price_type,
                                .goodsImage = Link(ctx, p.image)});
  }
  data.EndArray().End();
  return Reply::Ok(data.Text());
}

Reply Activities(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("activities").BeginArray();
  // Activities go out in config order whatever their status; no entry is dropped here.
  for (const Activity& a : ctx.config.activities) {
    data.Record(tb::Activities{.id = a.id,
                               .imageUrl = Link(ctx, a.image_url),
                               .type = a.type,
                               .status = a.status,
                               .jumpUrl = Link(ctx, a.jump_url),
                               .createTime = a.create_time,
                               .area = a.area,
                               .popType = a.pop_type,
                               .platform = a.platform});
  }
  data.EndArray().End();
  return Reply::Ok(data.Text());
}

}  // namespace

// Level 1 earns the base and each further level adds a fixed step, up to the maximum. With base
// 10, step 5 and maximum 50, level 4 gives 10 + 5 * 3 = 25, and level 20 gives 105, cut to 50.
// Levels below 1 count as level 1.
int64_t LevelBullion(const ServerConfig& c, int64_t level) {
  int64_t amount = c.level_reward_base + c.level_reward_per_level * std::max<int64_t>(0, level - 1);
  return std::min<int64_t>(amount, c.level_reward_max);
}

// The config lists the exceptions: with free levels {1, 2}, level 2 needs no video and level 3
// does. An empty list makes every level need one.
bool LevelRewardNeedsVideo(const ServerConfig& c, int64_t level) {
  return std::find(c.free_reward_levels.begin(), c.free_reward_levels.end(), level) ==
         c.free_reward_levels.end();
}

// AppStart and GoodsView take no player from ctx, which fits their open access levels. UserInfo
// and LevelRewardView dereference ctx.player, so they cannot simply be moved to an open level.
void AddStartMessages(MessageTable& t) {
  t["/comm/appstart"] = {AppStart, Access::kOpenWrite};
  t["/userCenter/userInfo"] = {UserInfo, Access::kRead};
  t["/props/goodsView"] = {GoodsView, Access::kOpen};
  t["/game/gameLevelRewadView"] = {LevelRewardView, Access::kRead};
  t["/appGameGoods/getGoods"] = {StoreGoods, Access::kRead};
  t["/userCenter/appActivities"] = {Activities, Access::kRead};
}

}  // namespace tb::server
