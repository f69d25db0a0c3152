/*
 * Turns the JSON settings text into a checked ServerConfig. Load reads the file and hands its text
 * to Parse, which walks the document through static field tables, starting at RootPart, and then
 * runs Check. The section types are thin views on the one ServerConfig, so nested JSON objects
 * fill flat members of the same record, while list elements such as boosts and vouchers have
 * tables of their own. Check has to run after the reading, because it compares members with each
 * other and also fills in task kinds and sector ids, which the tables leave out.
 */
#include "server/server_config.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fstream>
#include <sstream>

namespace tb::server {

using json::F;
using json::Path;
using json::Value;

namespace {

// The write half of the fields built by Choice, Into, SizeInto and Part. It gives a JSON null
// whatever the record holds, so writing through those fields does not reproduce the settings.
Value NotWritten(json::Allocator&) { return Value(); }

// A member whose text selects one of a few values.
template <class R, class T>
json::Field<R> Choice(std::string_view name, T R::*member,
                      std::vector<std::pair<std::string_view, T>> choices) {
  // The reader outlives this call, so it captures `choices` by value. The string views inside
  // still point at the caller's text, which must live as long as the table does; string literals
  // meet that.
  return {name,
          [member, choices](R& record, const Value& v, const Path& path) {
            std::string text;
            json::Codec<std::string>::Read(v, path, text);
            // Collects the choices that did not match, so the list is complete exactly when the
            // loop runs out. For the "account" field the error ends with "must be one of none,
            // single, numberAndName".
            std::string names;
            for (const auto& [choice, value] : choices) {
              if (text == choice) {
                record.*member = value;
                return;
              }
              names += (names.empty() ? "" : ", ") + std::string(choice);
            }
            throw JsonFieldError("member \"" + path.Render() + "\": must be one of " + names);
          },
          [](const R&, json::Allocator& alloc) { return NotWritten(alloc); }};
}

// The sections of the file fill ServerConfig's own members, so each is a view of it with a
// table of its own.
struct RootPart {
  // Not owned: the ServerConfig being filled must outlive the view.
  ServerConfig* c;
  static const json::Table<RootPart>& Fields();
};
// The sections hold the same pointer but need distinct types, because the type is what selects the
// Fields table.
#define TB_SECTION(Name)                      \
  struct Name {                               \
    ServerConfig* c;                          \
    static const json::Table<Name>& Fields(); \
  };
TB_SECTION(LivesPart)
TB_SECTION(NewPlayerPart)
TB_SECTION(LevelsPart)
TB_SECTION(ContinuePart)
TB_SECTION(SignInPart)
TB_SECTION(WheelPart)
TB_SECTION(ShopPart)
TB_SECTION(ExchangePart)
TB_SECTION(InvitePart)
TB_SECTION(ContactPart)
#undef TB_SECTION

// A member of the section that lands in the configuration's `member`.
template <class V, class T>
json::Field<V> Into(std::string_view name, T ServerConfig::*member) {
  // The reader writes through the view's pointer, so the nesting of the JSON need not match the
  // struct: "heartContainer" inside "lives" lands directly in heart_capacity of the shared
  // ServerConfig.
  return {name,
          [member](V& view, const Value& v, const Path& path) {
            json::Codec<T>::Read(v, path, view.c->*member);
          },
          [](const V&, json::Allocator& alloc) { return NotWritten(alloc); }};
}

// A size, which must be above zero.
template <class V>
json::Field<V> SizeInto(std::string_view name, size_t ServerConfig::*member) {
  return {name,
          [member](V& view, const Value& v, const Path& path) {
            // Read as a signed number first, so that a negative value is still recognisable. Cast
            // straight to size_t, -1 would turn into an enormous limit and pass.
            int64_t n = 0;
            json::Codec<int64_t>::Read(v, path, n);
            if (n <= 0) {
              throw JsonFieldError("member \"" + path.Render() + "\": must be a positive integer");
            }
            view.c->*member = static_cast<size_t>(n);
          },
          [](const V&, json::Allocator& alloc) { return NotWritten(alloc); }};
}

// A nested section.
template <class V, class Sub>
json::Field<V> Part(std::string_view name) {
  return {name,
          [](V& view, const Value& v, const Path& path) {
            // The sub-view lives only for this call, but nothing is lost with it: it copies the
            // parent's pointer, so its table fills the same ServerConfig.
            Sub sub{view.c};
            json::ReadRecordInto(v, path, sub);
          },
          [](const V&, json::Allocator& alloc) { return NotWritten(alloc); }};
}

void Positive(int value, const std::string& what) {
  if (value <= 0) throw ConfigError(what + " must be above zero");
}

// Names a member of a list element for error messages, with a zero-based index:
// At("wheel.sectors", 2, "weight") gives "settings.wheel.sectors[2].weight". The list name may be
// dotted, as here.
std::string At(const char* list, size_t i, const char* member) {
  return "settings." + std::string(list) + "[" + std::to_string(i) + "]." + member;
}

// What the tables cannot say: counts and orders, and kinds named by text.
void Check(ServerConfig& c) {
  // Beyond the client's last level a win would lead to a level no client can open.
  if (c.max_level < 1 || c.max_level > kLevelCount)
    throw ConfigError("settings.levels.maxLevel must be from 1 to " + std::to_string(kLevelCount));
  // Ties position to id: boosts[i] must carry goods id i + 1. Together with the count below this
  // makes the ids exactly 1 to 9, without gaps or duplicates, so goods id g sits at index g - 1. A
  // list that starts 1, 3 fails at boosts[1], where 2 is expected.
  for (size_t i = 0; i < c.boosts.size(); ++i) {
    if (c.boosts[i].goods_id != static_cast<int>(i) + 1) {
      throw ConfigError(At("boosts", i, "goodsId") + " must follow goods-id order from 1");
    }
    Positive(c.boosts[i].pack, At("boosts", i, "gooodsNum"));
  }
  // Nine is also the range of goods ids that Player::BoostByGoodsId answers for, so a tenth boost
  // needs a change there too.
  if (c.boosts.size() != 9) throw ConfigError("settings.boosts must list goods ids 1 to 9");

  for (size_t i = 0; i < c.tasks.size(); ++i) {
    DailyTaskRule& r = c.tasks[i];
    // The three words are spelt like the daily counter keys kDailyLevels, kDailyWheelSpins and
    // kDailyShopVideos. A new kind of task needs a branch here and a mention in the error text.
    if (r.counts == "levels") {
      r.kind = TaskKind::kPlayLevels;
    } else if (r.counts == "wheel") {
      r.kind = TaskKind::kSpinWheel;
    } else if (r.counts == "shopVideos") {
      r.kind = TaskKind::kShopVideos;
    } else {
      throw ConfigError(At("dailyTasks", i, "counts") + " must be levels, wheel or shopVideos");
    }
    Positive(r.target, At("dailyTasks", i, "target"));
  }
  if (c.sign_days.empty()) throw ConfigError("settings.signIn.days must not be empty");

  for (size_t i = 0; i < c.wheel.size(); ++i) {
    if (c.wheel[i].weight < 0) {
      throw ConfigError(At("wheel.sectors", i, "weight") + " must not be negative");
    }
    // Sector ids come from the position in the list, 1 to 10, so moving an entry in the settings
    // changes its id.
    c.wheel[i].id = static_cast<int>(i) + 1;
  }
  if (c.wheel.size() != 10) throw ConfigError("settings.wheel.sectors must hold ten sectors");

  // Videos and the special offer both carry a `type`. Keeping the special offer's apart from the
  // videos' lets the number alone tell which of the two is meant.
  for (const ShopVideoOffer& v : c.shop_videos) {
    if (v.type == c.special_offer.type) {
      throw ConfigError("settings.shop: the special offer's type is also a video's type");
    }
  }
  for (size_t w = 0; w < c.ways.size(); ++w) {
    for (size_t i = 0; i < c.ways[w].vouchers.size(); ++i) {
      // At covers only one index, so the voucher's is appended by hand: the third voucher of the
      // first way is reported as "settings.exchange.ways[0].cardItems[2].point".
      Positive(c.ways[w].vouchers[i].point,
               At("exchange.ways", w, "cardItems") + "[" + std::to_string(i) + "].point");
    }
  }

  // Zero passes for both of these limits, unlike the values handed to Positive below.
  if (c.invites_per_inviter_per_day < 0 || c.invites_per_device < 0) {
    throw ConfigError("settings.invite.perInviterPerDay and perDevice must not be negative");
  }
  Positive(c.heart_capacity, "settings.lives.heartContainer");
  Positive(c.recover_seconds, "settings.lives.recoverTime");
  Positive(c.http_threads, "settings.httpThreads");
  Positive(c.keep_alive_seconds, "settings.keepAliveSeconds");
  Positive(c.header_seconds, "settings.headerSeconds");
  Positive(c.body_seconds, "settings.bodySeconds");
  Positive(c.max_connections_per_address, "settings.maxConnectionsPerAddress");
  // SizeInto already refuses zero and negative numbers in the file; these floors are higher. 1024
  // bytes with 8 lines still passes.
  if (c.max_header_bytes < 1024 || c.max_header_lines < 8) {
    throw ConfigError(
        "settings.maxHeaderBytes must be at least 1024 and maxHeaderLines at least 8");
  }
  // Equal values pass. As http_threads was found positive above, this also proves http_max_threads
  // positive without a check of its own.
  if (c.http_max_threads < c.http_threads) {
    throw ConfigError("settings.httpMaxThreads must not be below settings.httpThreads");
  }
  // These are the key lengths of AES-128, AES-192 and AES-256. size() counts bytes, so a character
  // outside ASCII, which takes several bytes in UTF-8, counts more than once.
  if (c.aes_key.size() != 16 && c.aes_key.size() != 24 && c.aes_key.size() != 32) {
    throw ConfigError("settings.aesKey must be 16, 24 or 32 characters");
  }
  if (c.store_secret.empty()) throw ConfigError("settings.storeSecret must not be empty");
  // LoginProof uses the login secret as its HMAC key; with an empty key anybody could compute the
  // proof for an account id.
  if (c.login_secret.empty()) throw ConfigError("settings.loginSecret must not be empty");
  if (c.log_limit_bytes < 1024 * 1024) {
    throw ConfigError("settings.logLimitBytes must be at least 1048576");
  }
  if (!c.public_url.empty() && c.public_url.rfind("http://", 0) != 0 &&
      c.public_url.rfind("https://", 0) != 0) {
    throw ConfigError("settings.publicUrl must begin with http:// or https://");
  }
}

const json::Table<RootPart>& RootPart::Fields() {
  using V = RootPart;
  using C = ServerConfig;
  // Built once, on the first call; C++ guarantees that concurrent first calls initialise a local
  // static only once. V is spelt out in each entry because it appears in neither argument and
  // cannot be deduced. Sizes that must not be zero belong in SizeInto, not Into.
  static const json::Table<V> table = {
      Into<V>("host", &C::host),
      Into<V>("port", &C::port),
      Into<V>("publicUrl", &C::public_url),
      Into<V>("hostNames", &C::host_names),
      Into<V>("httpThreads", &C::http_threads),
      Into<V>("httpMaxThreads", &C::http_max_threads),
      Into<V>("keepAliveSeconds", &C::keep_alive_seconds),
      Into<V>("headerSeconds", &C::header_seconds),
      Into<V>("bodySeconds", &C::body_seconds),
      SizeInto<V>("maxHeaderBytes", &C::max_header_bytes),
      SizeInto<V>("maxHeaderLines", &C::max_header_lines),
      Into<V>("maxConnectionsPerAddress", &C::max_connections_per_address),
      Into<V>("aesKey", &C::aes_key),
      Into<V>("storeSecret", &C::store_secret),
      Into<V>("loginSecret", &C::login_secret),
      SizeInto<V>("maxParamBytes", &C::max_param_bytes),
      SizeInto<V>("maxDeviceBytes", &C::max_device_bytes),
      Into<V>("dayOffsetSeconds", &C::day_offset_seconds),
      Into<V>("minAppVersion", &C::min_app_version),
      Into<V>("updateUrl", &C::update_url),
      Part<V, LivesPart>("lives"),
      Part<V, NewPlayerPart>("newPlayer"),
      Part<V, LevelsPart>("levels"),
      Part<V, ContinuePart>("continue"),
      Into<V>("boosts", &C::boosts),
      Into<V>("dailyTasks", &C::tasks),
      Part<V, SignInPart>("signIn"),
      Part<V, WheelPart>("wheel"),
      Part<V, ShopPart>("shop"),
      Into<V>("storeProducts", &C::store_products),
      Part<V, ExchangePart>("exchange"),
      Part<V, InvitePart>("invite"),
      Part<V, ContactPart>("contact"),
      Into<V>("activities", &C::activities),
      SizeInto<V>("maxUploadBytes", &C::max_upload_bytes),
      SizeInto<V>("logLimitBytes", &C::log_limit_bytes),
  };
  return table;
}

const json::Table<LivesPart>& LivesPart::Fields() {
  using V = LivesPart;
  using C = ServerConfig;
  // The keys differ from the member names: "heartContainer" is the capacity and "recoverTime" a
  // number of seconds. Check wants both above zero.
  static const json::Table<V> table = {
      Into<V>("heartContainer", &C::heart_capacity), Into<V>("recoverTime", &C::recover_seconds),
      Into<V>("refundOnWin", &C::refund_life_on_win), Into<V>("coinPrice", &C::life_coin_price),
      Into<V>("videosPerDay", &C::life_videos_per_day)};
  return table;
}

const json::Table<NewPlayerPart>& NewPlayerPart::Fields() {
  using V = NewPlayerPart;
  using C = ServerConfig;
  static const json::Table<V> table = {Into<V>("coin", &C::start_coin),
                                       Into<V>("balance", &C::start_balance),
                                       Into<V>("eachBoost", &C::start_boosts)};
  return table;
}

const json::Table<LevelsPart>& LevelsPart::Fields() {
  using V = LevelsPart;
  using C = ServerConfig;
  // Check keeps "maxLevel" from 1 to kLevelCount, so raising it beyond that in the settings needs
  // a larger kLevelCount first.
  static const json::Table<V> table = {Into<V>("maxLevel", &C::max_level),
                                       Into<V>("rewardBase", &C::level_reward_base),
                                       Into<V>("rewardPerLevel", &C::level_reward_per_level),
                                       Into<V>("rewardMax", &C::level_reward_max),
                                       Into<V>("freeRewardLevels", &C::free_reward_levels)};
  return table;
}

const json::Table<ContinuePart>& ContinuePart::Fields() {
  using V = ContinuePart;
  using C = ServerConfig;
  // "videosPerDay" and "coinPrice" are also keys of the "lives" section, where they fill other
  // members. The table of the section decides which member a key reaches.
  static const json::Table<V> table = {Into<V>("videosPerDay", &C::continue_videos_per_day),
                                       Into<V>("coinPrice", &C::continue_coin_price),
                                       Into<V>("perAttempt", &C::continues_per_attempt)};
  return table;
}

const json::Table<SignInPart>& SignInPart::Fields() {
  using V = SignInPart;
  using C = ServerConfig;
  static const json::Table<V> table = {Into<V>("resetOnMissedDay", &C::sign_reset_on_missed_day),
                                       Into<V>("days", &C::sign_days)};
  return table;
}

const json::Table<WheelPart>& WheelPart::Fields() {
  using V = WheelPart;
  using C = ServerConfig;
  static const json::Table<V> table = {Into<V>("spinsPerDay", &C::wheel_spins_per_day),
                                       Into<V>("sectors", &C::wheel)};
  return table;
}

const json::Table<ShopPart>& ShopPart::Fields() {
  using V = ShopPart;
  using C = ServerConfig;
  static const json::Table<V> table = {Into<V>("videos", &C::shop_videos),
                                       Into<V>("special", &C::special_offer)};
  return table;
}

const json::Table<ExchangePart>& ExchangePart::Fields() {
  using V = ExchangePart;
  using C = ServerConfig;
  // Being read by SizeInto, "maxAccountBytes" cannot be set to 0. "ways" nests one level further:
  // each PayoutWay reads its vouchers from "cardItems".
  static const json::Table<V> table = {Into<V>("reviewSeconds", &C::exchange_review_seconds),
                                       Into<V>("failWhenAccountContains", &C::exchange_fail_marker),
                                       Into<V>("newUserDays", &C::new_user_days),
                                       SizeInto<V>("maxAccountBytes", &C::max_account_bytes),
                                       Into<V>("ways", &C::ways)};
  return table;
}

const json::Table<InvitePart>& InvitePart::Fields() {
  using V = InvitePart;
  using C = ServerConfig;
  static const json::Table<V> table = {Into<V>("enabled", &C::invite_enabled),
                                       Into<V>("inviterReward", &C::inviter_reward),
                                       Into<V>("inviteeReward", &C::invitee_reward),
                                       Into<V>("shareTitle", &C::share_title),
                                       Into<V>("shareUrl", &C::share_url),
                                       Into<V>("shareContent", &C::share_content),
                                       Into<V>("perInviterPerDay", &C::invites_per_inviter_per_day),
                                       Into<V>("perDevice", &C::invites_per_device)};
  return table;
}

const json::Table<ContactPart>& ContactPart::Fields() {
  using V = ContactPart;
  using C = ServerConfig;
  // "ways" is also the key of the payout list in "exchange"; here it fills contact_ways.
  static const json::Table<V> table = {Into<V>("privacyPolicyName", &C::privacy_policy_name),
                                       Into<V>("ways", &C::contact_ways)};
  return table;
}

}  // namespace

const json::Table<BoostGoods>& BoostGoods::Fields() {
  // F binds a key to a member of the record itself, where Into goes through a view's pointer. The
  // key "gooodsNum" has three o's here and in Check's message; settings files must spell it the
  // same way, so change all of them together or none.
  static const json::Table<BoostGoods> table = {
      F("goodsId", &BoostGoods::goods_id), F("goodsName", &BoostGoods::name),
      F("goodsPrice", &BoostGoods::price), F("gooodsNum", &BoostGoods::pack)};
  return table;
}

const json::Table<DailyTaskRule>& DailyTaskRule::Fields() {
  using R = DailyTaskRule;
  // `kind` has no key: Check derives it from `counts` once the list is read.
  static const json::Table<R> table = {
      F("taskId", &R::task_id),         F("taskTitle", &R::title),
      F("counts", &R::counts),          F("target", &R::target),
      F("jumpType", &R::jump_type),     F("rewardNum", &R::reward_num),
      F("rewardType", &R::reward_type), F("rewardIcon", &R::reward_icon)};
  return table;
}

const json::Table<SignDayRule>& SignDayRule::Fields() {
  static const json::Table<SignDayRule> table = {F("signReward", &SignDayRule::reward),
                                                 F("signRewardType", &SignDayRule::reward_type)};
  return table;
}

const json::Table<WheelSector>& WheelSector::Fields() {
  using R = WheelSector;
  static const json::Table<R> table = {F("rewardNum", &R::reward_num),
                                       F("rewardType", &R::reward_type), F("rewardName", &R::name),
                                       F("image", &R::image), F("weight", &R::weight)};
  return table;
}

const json::Table<ShopVideoOffer>& ShopVideoOffer::Fields() {
  using R = ShopVideoOffer;
  // "videoNum" is a daily figure and lands in per_day.
  static const json::Table<R> table = {F("type", &R::type), F("rewardType", &R::reward_type),
                                       F("reward", &R::reward), F("videoNum", &R::per_day),
                                       F("rewardName", &R::name)};
  return table;
}

const json::Table<ShopSpecialOffer>& ShopSpecialOffer::Fields() {
  using R = ShopSpecialOffer;
  static const json::Table<R> table = {F("goodsId", &R::goods_id),
                                       F("goodsName", &R::name),
                                       F("goodsPrice", &R::price_gold_bars),
                                       F("priceType", &R::price_type),
                                       F("reward", &R::reward_coins),
                                       F("rewardType", &R::reward_type),
                                       F("type", &R::type)};
  return table;
}

const json::Table<StoreProduct>& StoreProduct::Fields() {
  using R = StoreProduct;
  // "goodsId" fills product_id here, next to a separate "id", whereas in BoostGoods and
  // ShopSpecialOffer the same key fills goods_id. "goodsPrice" likewise lands in price_text, not
  // in price_gold_bars as it does for the special offer.
  static const json::Table<R> table = {F("id", &R::id),
                                       F("goodsId", &R::product_id),
                                       F("goodsName", &R::name),
                                       F("goodsPrice", &R::price_text),
                                       F("priceType", &R::price_type),
                                       F("goodsImage", &R::image),
                                       F("coins", &R::coins),
                                       F("goldBars", &R::gold_bars)};
  return table;
}

const json::Table<Voucher>& Voucher::Fields() {
  using R = Voucher;
  // Check refuses a "point" of zero or below and reports it with the indexes of the way and the
  // voucher.
  static const json::Table<R> table = {F("id", &R::id),
                                       F("point", &R::point),
                                       F("price", &R::price),
                                       F("description", &R::description),
                                       F("itemSwitch", &R::item_switch),
                                       F("createTime", &R::create_time),
                                       F("newUserNum", &R::new_user_num),
                                       F("oldUserNum", &R::old_user_num),
                                       F("coins", &R::coins)};
  return table;
}

const json::Table<PayoutWay>& PayoutWay::Fields() {
  using R = PayoutWay;
  // "account" is the one member here selected by a word; any word outside the three stops the
  // loading. A new AccountForm value can be used in settings only after it gets an entry in this
  // list.
  static const json::Table<R> table = {
      F("id", &R::id),
      F("cardId", &R::card_id),
      F("icon", &R::icon),
      F("detitle", &R::detitle),
      F("describe", &R::describe),
      F("title", &R::title),
      F("lang", &R::lang),
      F("detitleEn", &R::detitle_en),
      F("describeEn", &R::describe_en),
      F("currencys", &R::currencys),
      Choice<R, AccountForm>("account", &R::account,
                             {{"none", AccountForm::kNone},
                              {"single", AccountForm::kSingle},
                              {"numberAndName", AccountForm::kNumberAndName}}),
      F("needsLogin", &R::needs_login),
      F("cardItems", &R::vouchers)};
  return table;
}

const json::Table<ContactWay>& ContactWay::Fields() {
  static const json::Table<ContactWay> table = {
      F("url", &ContactWay::url), F("icon", &ContactWay::icon), F("name", &ContactWay::name)};
  return table;
}

const json::Table<Activity>& Activity::Fields() {
  using R = Activity;
  static const json::Table<R> table = {
      F("id", &R::id),         F("imageUrl", &R::image_url), F("type", &R::type),
      F("status", &R::status), F("jumpUrl", &R::jump_url),   F("createTime", &R::create_time),
      F("area", &R::area),     F("popType", &R::pop_type),   F("platform", &R::platform)};
  return table;
}

Lang LangOfCode(std::string_view language_code) {
  // Whole strings are compared, so an absent code, "01" or "en" falls through to kDefaultLang. No
  // input is an error.
  if (language_code == "0") return Lang::kChinese;
  if (language_code == "1") return Lang::kEnglish;
  return kDefaultLang;
}

ServerConfig ServerConfig::Parse(const std::string& json_text) {
  // The document is destroyed when this call ends, so whatever a codec stores in `c` must be a
  // copy, as the assign in the Text codec makes.
  rapidjson::Document doc;
  doc.Parse(json_text.c_str(), json_text.size());
  if (doc.HasParseError()) {
    throw ConfigError(std::string("settings are not JSON: ") +
                      rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                      std::to_string(doc.GetErrorOffset()));
  }
  ServerConfig c;
  RootPart root{&c};
  try {
    // The root path has no parent and is named "settings", the word that Check's own messages
    // begin with.
    json::ReadRecordInto(doc, Path{nullptr, "settings"}, root);
  } catch (const JsonFieldError& e) {
    // Turned into ConfigError so that a caller handles one type, whether the reading or Check
    // refused the settings.
    throw ConfigError(e.what());
  }
  Check(c);
  return c;
}

ServerConfig ServerConfig::Load(const std::string& path) {
  // Binary mode keeps the bytes as they are. Text mode on Windows would convert line ends and so
  // shift the offsets given in parse errors.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError("cannot read settings file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return Parse(text.str());
  } catch (const ConfigError& e) {
    // Parse sees only text, so the file name is added here, as in "my.json: settings.storeSecret
    // must not be empty".
    throw ConfigError(path + ": " + e.what());
  }
}

std::string ServerConfig::DefaultPath() {
  // TB_SOURCE_DIR is fixed at compile time, so this path points into the source tree of the build
  // and does not depend on the working directory.
  return std::string(TB_SOURCE_DIR) + "/server/config/default.json";
}

}  // namespace tb::server

namespace tb::json {

void Codec<tb::server::Text>::Read(const Value& v, const Path& path, tb::server::Text& out) {
  // A plain string fills both forms, so a text that reads the same in both languages needs no
  // object.
  if (v.IsString()) {
    out.zh.assign(v.GetString(), v.GetStringLength());
    out.en = out.zh;
    return;
  }
  if (!v.IsObject()) Fail(path, "a text or an object {\"zh\": text, \"en\": text}", v);
  // Refuses foreign names before the forms are read, so a mistyped key is reported as an unknown
  // language and not as a missing form.
  for (const auto& m : v.GetObject()) {
    const std::string_view name(m.name.GetString(), m.name.GetStringLength());
    if (name != "zh" && name != "en") {
      throw JsonFieldError("member \"" + path.Render() + "\": unknown language \"" +
                           std::string(name) + "\" (a text names \"zh\" and \"en\")");
    }
  }
  for (const char* lang : {"zh", "en"}) {
    const Path at{&path, lang};
    // Both forms are required: {"zh": "..."} alone fails instead of leaving the English text
    // empty. The test must come before v[lang], since RapidJSON's operator[] expects the member to
    // exist.
    if (!v.HasMember(lang)) {
      throw JsonFieldError("member \"" + path.Render() + "\": the \"" + lang +
                           "\" form is missing");
    }
    // The first letter is enough to pick the target while the loop yields just "zh" and "en";
    // another language would need a real choice here. `at` adds the language to the path, so an
    // error points to the form at fault.
    Codec<std::string>::Read(v[lang], at, lang[0] == 'z' ? out.zh : out.en);
  }
}

Value Codec<tb::server::Text>::Write(const tb::server::Text& v, Allocator& alloc) {
  // Equal forms shrink to one string, which Read expands into two equal forms again, so the value
  // survives the round trip even if the file held an object.
  if (v.zh == v.en) return Codec<std::string>::Write(v.en, alloc);
  Value object(rapidjson::kObjectType);
  object.AddMember("zh", Codec<std::string>::Write(v.zh, alloc), alloc);
  object.AddMember("en", Codec<std::string>::Write(v.en, alloc), alloc);
  return object;
}

}  // namespace tb::json
