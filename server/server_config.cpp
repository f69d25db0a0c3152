#include "server/server_config.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fstream>
#include <sstream>

namespace tb::server {
namespace {

using rapidjson::Value;

// Reads members by name, each one optional; a member of the wrong kind is an error that names
// its path, so a broken settings file says where it is broken.
class Section {
 public:
  Section(const Value& v, std::string path) : v_(v), path_(std::move(path)) {
    if (!v_.IsObject()) throw ConfigError(path_ + " must be an object");
  }

  void Int(const char* name, int& out) const {
    if (const Value* m = Find(name)) {
      if (!m->IsInt()) throw ConfigError(Where(name) + " must be an integer");
      out = m->GetInt();
    }
  }
  void Int64(const char* name, int64_t& out) const {
    if (const Value* m = Find(name)) {
      if (!m->IsInt64()) throw ConfigError(Where(name) + " must be an integer");
      out = m->GetInt64();
    }
  }
  void Size(const char* name, size_t& out) const {
    if (const Value* m = Find(name)) {
      if (!m->IsUint64() || m->GetUint64() == 0) {
        throw ConfigError(Where(name) + " must be a positive integer");
      }
      out = static_cast<size_t>(m->GetUint64());
    }
  }
  void Bool(const char* name, bool& out) const {
    if (const Value* m = Find(name)) {
      if (!m->IsBool()) throw ConfigError(Where(name) + " must be true or false");
      out = m->GetBool();
    }
  }
  void Text(const char* name, std::string& out) const {
    if (const Value* m = Find(name)) {
      if (!m->IsString()) throw ConfigError(Where(name) + " must be a text");
      out.assign(m->GetString(), m->GetStringLength());
    }
  }
  template <typename Fn>
  void Each(const char* name, Fn&& fn) const {
    const Value* m = Find(name);
    if (!m) return;
    if (!m->IsArray()) throw ConfigError(Where(name) + " must be a list");
    for (rapidjson::SizeType i = 0; i < m->Size(); ++i) {
      fn((*m)[i], Where(name) + "[" + std::to_string(i) + "]");
    }
  }
  bool Has(const char* name) const { return Find(name) != nullptr; }
  Section Sub(const char* name) const {
    const Value* m = Find(name);
    static const Value kEmpty(rapidjson::kObjectType);
    return Section(m ? *m : kEmpty, Where(name));
  }

 private:
  const Value* Find(const char* name) const {
    auto it = v_.FindMember(name);
    return it == v_.MemberEnd() ? nullptr : &it->value;
  }
  std::string Where(const char* name) const { return path_ + "." + name; }

  const Value& v_;
  std::string path_;
};

void Positive(int value, const char* what) {
  if (value <= 0) throw ConfigError(std::string(what) + " must be above zero");
}

void ReadRules(const Value& root, ServerConfig& c) {
  Section s(root, "settings");
  s.Text("host", c.host);
  s.Int("port", c.port);
  s.Int("httpThreads", c.http_threads);
  s.Int("httpMaxThreads", c.http_max_threads);
  s.Int("keepAliveSeconds", c.keep_alive_seconds);
  s.Text("aesKey", c.aes_key);
  s.Text("storeSecret", c.store_secret);
  s.Size("maxParamBytes", c.max_param_bytes);
  s.Size("maxDeviceBytes", c.max_device_bytes);
  s.Int64("dayOffsetSeconds", c.day_offset_seconds);
  s.Text("minAppVersion", c.min_app_version);
  s.Text("updateUrl", c.update_url);

  Section lives = s.Sub("lives");
  lives.Int("heartContainer", c.heart_capacity);
  lives.Int("recoverTime", c.recover_seconds);
  lives.Bool("refundOnWin", c.refund_life_on_win);
  lives.Int("coinPrice", c.life_coin_price);
  lives.Int("videosPerDay", c.life_videos_per_day);

  Section start = s.Sub("newPlayer");
  start.Int("coin", c.start_coin);
  start.Int("balance", c.start_balance);
  start.Int("eachBoost", c.start_boosts);

  Section level = s.Sub("levels");
  level.Int("maxLevel", c.max_level);
  level.Int("rewardBase", c.level_reward_base);
  level.Int("rewardPerLevel", c.level_reward_per_level);
  level.Int("rewardMax", c.level_reward_max);
  level.Each("freeRewardLevels", [&](const Value& v, const std::string& where) {
    if (!v.IsInt()) throw ConfigError(where + " must be an integer");
    c.free_reward_levels.push_back(v.GetInt());
  });
  Section cont = s.Sub("continue");
  cont.Int("videosPerDay", c.continue_videos_per_day);
  cont.Int("coinPrice", c.continue_coin_price);
  cont.Int("perAttempt", c.continues_per_attempt);

  if (s.Has("boosts")) c.boosts.clear();
  s.Each("boosts", [&](const Value& v, const std::string& where) {
    Section b(v, where);
    BoostGoods g;
    b.Int("goodsId", g.goods_id);
    b.Text("goodsName", g.name);
    b.Int("goodsPrice", g.price);
    b.Int("gooodsNum", g.pack);
    if (g.goods_id != static_cast<int>(c.boosts.size()) + 1) {
      throw ConfigError(where + ".goodsId must follow goods-id order from 1");
    }
    Positive(g.pack, (where + ".gooodsNum").c_str());
    c.boosts.push_back(g);
  });
  if (c.boosts.size() != 9) throw ConfigError("settings.boosts must list goods ids 1 to 9");

  s.Each("dailyTasks", [&](const Value& v, const std::string& where) {
    Section t(v, where);
    DailyTaskRule r;
    std::string kind;
    t.Int("taskId", r.task_id);
    t.Text("taskTitle", r.title);
    t.Text("counts", kind);
    t.Int("target", r.target);
    t.Int("jumpType", r.jump_type);
    t.Int("rewardNum", r.reward_num);
    t.Int("rewardType", r.reward_type);
    t.Text("rewardIcon", r.reward_icon);
    if (kind == "levels") {
      r.kind = TaskKind::kPlayLevels;
    } else if (kind == "wheel") {
      r.kind = TaskKind::kSpinWheel;
    } else if (kind == "shopVideos") {
      r.kind = TaskKind::kShopVideos;
    } else {
      throw ConfigError(where + ".counts must be levels, wheel or shopVideos");
    }
    Positive(r.target, (where + ".target").c_str());
    c.tasks.push_back(r);
  });

  Section sign = s.Sub("signIn");
  sign.Bool("resetOnMissedDay", c.sign_reset_on_missed_day);
  sign.Each("days", [&](const Value& v, const std::string& where) {
    Section d(v, where);
    SignDayRule r;
    d.Int("signReward", r.reward);
    d.Int("signRewardType", r.reward_type);
    c.sign_days.push_back(r);
  });
  if (c.sign_days.empty()) throw ConfigError("settings.signIn.days must not be empty");

  Section wheel = s.Sub("wheel");
  wheel.Int("spinsPerDay", c.wheel_spins_per_day);
  wheel.Each("sectors", [&](const Value& v, const std::string& where) {
    Section w(v, where);
    WheelSector sec;
    w.Int("rewardNum", sec.reward_num);
    w.Int("rewardType", sec.reward_type);
    w.Text("rewardName", sec.name);
    w.Text("image", sec.image);
    w.Int("weight", sec.weight);
    if (sec.weight < 0) throw ConfigError(where + ".weight must not be negative");
    sec.id = static_cast<int>(c.wheel.size()) + 1;
    c.wheel.push_back(sec);
  });
  if (c.wheel.size() != 10) throw ConfigError("settings.wheel.sectors must hold ten sectors");

  Section shop = s.Sub("shop");
  shop.Each("videos", [&](const Value& v, const std::string& where) {
    Section o(v, where);
    ShopVideoOffer offer;
    o.Int("type", offer.type);
    o.Int("rewardType", offer.reward_type);
    o.Int("reward", offer.reward);
    o.Int("videoNum", offer.per_day);
    o.Text("rewardName", offer.name);
    c.shop_videos.push_back(offer);
  });
  Section offer = shop.Sub("special");
  offer.Int("goodsId", c.special_offer.goods_id);
  offer.Text("goodsName", c.special_offer.name);
  offer.Int("goodsPrice", c.special_offer.price_gold_bars);
  offer.Int("priceType", c.special_offer.price_type);
  offer.Int("reward", c.special_offer.reward_coins);
  offer.Int("rewardType", c.special_offer.reward_type);
  offer.Int("type", c.special_offer.type);
  for (const ShopVideoOffer& v : c.shop_videos) {
    if (v.type == c.special_offer.type) {
      throw ConfigError("settings.shop: the special offer's type is also a video's type");
    }
  }

  s.Each("storeProducts", [&](const Value& v, const std::string& where) {
    Section p(v, where);
    StoreProduct prod;
    p.Text("id", prod.id);
    p.Text("goodsId", prod.product_id);
    p.Text("goodsName", prod.name);
    p.Text("goodsPrice", prod.price_text);
    p.Int("priceType", prod.price_type);
    p.Text("goodsImage", prod.image);
    p.Int("coins", prod.coins);
    p.Int("goldBars", prod.gold_bars);
    c.store_products.push_back(prod);
  });

  Section ex = s.Sub("exchange");
  ex.Int("reviewSeconds", c.exchange_review_seconds);
  ex.Text("failWhenAccountContains", c.exchange_fail_marker);
  ex.Int("newUserDays", c.new_user_days);
  ex.Size("maxAccountBytes", c.max_account_bytes);
  ex.Each("ways", [&](const Value& v, const std::string& where) {
    Section w(v, where);
    PayoutWay way;
    std::string account = "single";
    w.Int("id", way.id);
    w.Int("cardId", way.card_id);
    w.Text("icon", way.icon);
    w.Text("detitle", way.detitle);
    w.Text("describe", way.describe);
    w.Text("title", way.title);
    w.Text("lang", way.lang);
    w.Text("detitleEn", way.detitle_en);
    w.Text("describeEn", way.describe_en);
    w.Text("currencys", way.currencys);
    w.Text("account", account);
    w.Bool("needsLogin", way.needs_login);
    if (account == "none") {
      way.account = AccountForm::kNone;
    } else if (account == "single") {
      way.account = AccountForm::kSingle;
    } else if (account == "numberAndName") {
      way.account = AccountForm::kNumberAndName;
    } else {
      throw ConfigError(where + ".account must be none, single or numberAndName");
    }
    w.Each("cardItems", [&](const Value& iv, const std::string& iwhere) {
      Section i(iv, iwhere);
      Voucher item;
      i.Text("id", item.id);
      i.Int("point", item.point);
      i.Text("price", item.price);
      i.Text("description", item.description);
      i.Int("itemSwitch", item.item_switch);
      i.Text("createTime", item.create_time);
      i.Int("newUserNum", item.new_user_num);
      i.Int("oldUserNum", item.old_user_num);
      i.Int("coins", item.coins);
      Positive(item.point, (iwhere + ".point").c_str());
      way.vouchers.push_back(item);
    });
    c.ways.push_back(way);
  });

  Section inv = s.Sub("invite");
  inv.Bool("enabled", c.invite_enabled);
  inv.Int("inviterReward", c.inviter_reward);
  inv.Int("inviteeReward", c.invitee_reward);
  inv.Text("shareTitle", c.share_title);
  inv.Text("shareUrl", c.share_url);
  inv.Text("shareContent", c.share_content);

  Section contact = s.Sub("contact");
  contact.Text("privacyPolicyName", c.privacy_policy_name);
  contact.Each("ways", [&](const Value& v, const std::string& where) {
    Section w(v, where);
    ContactWay way;
    w.Text("url", way.url);
    w.Text("icon", way.icon);
    w.Text("name", way.name);
    c.contact_ways.push_back(way);
  });

  s.Each("activities", [&](const Value& v, const std::string& where) {
    Section a(v, where);
    Activity act;
    a.Int("id", act.id);
    a.Text("imageUrl", act.image_url);
    a.Int("type", act.type);
    a.Int("status", act.status);
    a.Text("jumpUrl", act.jump_url);
    a.Text("createTime", act.create_time);
    a.Text("area", act.area);
    a.Int("popType", act.pop_type);
    a.Text("platform", act.platform);
    c.activities.push_back(act);
  });
  s.Size("maxUploadBytes", c.max_upload_bytes);

  Positive(c.heart_capacity, "settings.lives.heartContainer");
  Positive(c.recover_seconds, "settings.lives.recoverTime");
  Positive(c.http_threads, "settings.httpThreads");
  Positive(c.keep_alive_seconds, "settings.keepAliveSeconds");
  if (c.http_max_threads < c.http_threads) {
    throw ConfigError("settings.httpMaxThreads must not be below settings.httpThreads");
  }
  if (c.aes_key.size() != 16 && c.aes_key.size() != 24 && c.aes_key.size() != 32) {
    throw ConfigError("settings.aesKey must be 16, 24 or 32 characters");
  }
  if (c.store_secret.empty()) throw ConfigError("settings.storeSecret must not be empty");
}

}  // namespace

ServerConfig ServerConfig::Parse(const std::string& json_text) {
  rapidjson::Document doc;
  doc.Parse(json_text.c_str(), json_text.size());
  if (doc.HasParseError()) {
    throw ConfigError(std::string("settings are not JSON: ") +
                      rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                      std::to_string(doc.GetErrorOffset()));
  }
  ServerConfig c;
  ReadRules(doc, c);
  return c;
}

ServerConfig ServerConfig::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError("cannot read settings file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return Parse(text.str());
  } catch (const ConfigError& e) {
    throw ConfigError(path + ": " + e.what());
  }
}

std::string ServerConfig::DefaultPath() {
  return std::string(TB_SOURCE_DIR) + "/server/config/default.json";
}

}  // namespace tb::server
