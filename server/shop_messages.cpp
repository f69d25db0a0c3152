// Spending and buying: boosts, lives, the shop's video offers and special offer, and the
// crediting of store purchases.
#include <rapidjson/document.h>

#include <algorithm>

#include "data/records.h"
#include "server/json_out.h"
#include "server/message.h"
#include "server/secrets.h"

namespace tb::server {
namespace {

// Longest order id ReadReceipt accepts, in bytes; it bounds the text that Pay hashes and stores in
// the orders table.
constexpr size_t kMaxOrderIdBytes = 128;
// How far ahead of this server's clock a store's clock may be.
constexpr int64_t kReceiptClockSlack = 86400;

// Name of the daily counter for one video type, such as "shopVideo:2" for type 2. ShopReward
// counts under it and ShopView reads it, so both must build it here.
std::string VideoKey(int type) { return "shopVideo:" + std::to_string(type); }

// The name is put into the sentence as it is, so the caller passes it already in the player's
// language.
std::string GotMessage(const Ctx& ctx, const std::string& name) {
  return Say(ctx, "你获得了" + name + "！", "You got " + name + "!");
}

// Sells one whole pack per request. The price is for the pack, not for each piece: with 120 coins,
// a price of 50 and a pack of 3, the player ends with 70 coins and 3 more boosts. Every refusal
// comes before the first change to the player.
Reply BuyProp(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<int64_t> id = BodyInt(ctx.body, "goodsId");
  std::optional<int64_t> num = BodyInt(ctx.body, "goodsNum");
  // The id is compared as 64 bits before it is narrowed, so a huge number cannot wrap into the
  // range. Boosts stand in goods-id order from 1, so goods id 1 is at index 0.
  if (!id || *id < 1 || *id > static_cast<int64_t>(ctx.config.boosts.size())) {
    return Reply::Refuse(Say(ctx, "没有这个道具。", "Unknown boost."));
  }
  const BoostGoods& goods = ctx.config.boosts[static_cast<size_t>(*id - 1)];
  // The client must name the pack size the settings hold, so a client with an outdated size is
  // told the current one and is not charged.
  if (!num || *num != goods.pack) {
    const std::string& name = Say(ctx, goods.name);
    const std::string pack = std::to_string(goods.pack);
    return Reply::Refuse(
        Say(ctx, name + "每份" + pack + "个。", "A pack of " + name + " holds " + pack + "."));
  }
  if (p.coin < goods.price) return Reply::Refuse(Say(ctx, kNotEnoughCoins));
  p.coin -= goods.price;
  *p.BoostByGoodsId(goods.goods_id) += goods.pack;
  return Reply::Ok();
}

Reply LifeShopView(Ctx& ctx) {
  JsonOut data;
  data.Record(tb::NewLifeShop{.recoverTlCoin = ctx.config.life_coin_price,
                              .recoverTlNum = static_cast<int>(DailyCount(
                                  ctx.conn, ctx.player->uid, ctx.today, kDailyLifeVideos)),
                              .recoverTlCount = ctx.config.life_videos_per_day});
  return Reply::Ok(data.Text());
}

// Refills by a watched video (type 1) or by coins (type 2).
Reply AddLife(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<int64_t> type = BodyInt(ctx.body, "type");
  if (!type || (*type != 1 && *type != 2))
    return Reply::Refuse("The refill \"type\" must be 1 or 2.");
  // Tested before either way of paying, so a player with full hearts loses neither a video of the
  // day nor coins.
  if (p.heart_num >= ctx.config.heart_capacity)
    return Reply::Refuse(Say(ctx, "您的体力已满", "Your lifes is full"));
  if (*type == 1) {
    // With a limit of 2, counts 0 and 1 pass and the third request of the day is refused.
    if (DailyCount(ctx.conn, p.uid, ctx.today, kDailyLifeVideos) >=
        ctx.config.life_videos_per_day) {
      return Reply::Refuse(Say(ctx, kNoFreeVideos));
    }
    AddDaily(ctx.conn, p.uid, ctx.today, kDailyLifeVideos, 1);
  } else {
    if (p.coin < ctx.config.life_coin_price) return Reply::Refuse(Say(ctx, kNotEnoughCoins));
    p.coin -= ctx.config.life_coin_price;
  }
  p.AddLife(ctx.config);
  return Reply::Ok();
}

// Builds the shop screen: an array with the video offers, then the special offer as a single
// object. JsonOut is written in sequence, so each key must come directly before its value and the
// array must be closed before the next key.
Reply ShopView(Ctx& ctx) {
  const ShopSpecialOffer& offer = ctx.config.special_offer;
  JsonOut data;
  data.Begin().Key("shopVideoInfo").BeginArray();
  for (const ShopVideoOffer& v : ctx.config.shop_videos) {
    int watched =
        static_cast<int>(DailyCount(ctx.conn, ctx.player->uid, ctx.today, VideoKey(v.type)));
    data.Record(tb::Commodity{.videoNum = v.per_day,
                              .videoCount = watched,
                              .reward = v.reward,
                              .type = v.type,
                              .rewardType = v.reward_type,
                              .rewardName = Say(ctx, v.name)});
  }
  data.EndArray().Key("shopGoodsInfo");
  data.Record(tb::shopGoodsInfo{.goodsId = offer.goods_id,
                                .goodsName = Say(ctx, offer.name),
                                .goodsPrice = offer.price_gold_bars,
                                .priceType = offer.price_type,
                                .reward = offer.reward_coins,
                                .rewardType = offer.reward_type,
                                .type = offer.type});
  data.End();
  return Reply::Ok(data.Text());
}

// Serves both kinds of offer on the shop screen, told apart by "type" alone. The special offer
// costs gold bars and has no daily limit; a video offer costs nothing but is limited per day.
Reply ShopReward(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<int64_t> type = BodyInt(ctx.body, "type");
  if (!type) return Reply::Refuse("The request has no valid \"type\".");
  const ShopSpecialOffer& offer = ctx.config.special_offer;
  // The special offer is matched first, so a video offer in the settings needs a type different
  // from it to be reachable.
  if (*type == offer.type) {
    if (p.balance < offer.price_gold_bars) return Reply::Refuse(Say(ctx, kNotEnoughGoldBars));
    p.balance -= offer.price_gold_bars;
    const std::string& name = Say(ctx, offer.name);
    GrantReward(ctx.conn, p, offer.reward_type, offer.reward_coins, name, kCashShopVideo, ctx.now);
    return Reply::Ok("{}", GotMessage(ctx, name));
  }
  auto video = std::find_if(ctx.config.shop_videos.begin(), ctx.config.shop_videos.end(),
                            [&](const ShopVideoOffer& v) { return v.type == *type; });
  if (video == ctx.config.shop_videos.end())
    return Reply::Refuse(Say(ctx, "没有这个商店奖励。", "Unknown shop offer."));
  // The limit holds for each video type by itself: using up one offer leaves the others open.
  if (DailyCount(ctx.conn, p.uid, ctx.today, VideoKey(video->type)) >= video->per_day) {
    return Reply::Refuse(Say(ctx, kNoFreeVideos));
  }
  // Two counters go up: the type's own, which the limit above reads, and one shared by all shop
  // video types.
  AddDaily(ctx.conn, p.uid, ctx.today, VideoKey(video->type), 1);
  AddDaily(ctx.conn, p.uid, ctx.today, kDailyShopVideos, 1);
  const std::string& name = Say(ctx, video->name);
  GrantReward(ctx.conn, p, video->reward_type, video->reward,
              Say(ctx, "商店视频：", "Shop video: ") + name, kCashShopVideo, ctx.now);
  return Reply::Ok("{}", GotMessage(ctx, name));
}

// The receipt payload the purchase stand-in signs (see server/README.md): a JSON text with
// "orderId", "productId", "purchaseTime", "accountId" (the player it was bought for) and
// "signature", the lowercase hex HMAC-SHA256 under the store secret of
// orderId + "|" + productId + "|" + purchaseTime + "|" + accountId.
struct Receipt {
  // The time and account stay as text because the signature is computed over these exact
  // characters; purchase_ms is the same time as a number, for the range check in Pay.
  std::string order_id, product_id, purchase_time, account_id, signature;
  int64_t purchase_ms = 0;
};

// A number given as an integer or as a text of digits, in decimal.
std::optional<std::string> Digits(const rapidjson::Value& doc, const char* name) {
  // An integer is rewritten in plain decimal, while a text below keeps its characters, leading
  // zeros included.
  if (auto number = BodyInt(doc, name)) return std::to_string(*number);
  auto digits = BodyText(doc, name);
  // Eighteen digits always fit in 64 bits (the limit is about 9.2 * 10^18), so ReadReceipt can
  // convert the text without overflow.
  if (digits && !digits->empty() && digits->size() <= 18 &&
      digits->find_first_not_of("0123456789") == std::string::npos) {
    return digits;
  }
  return std::nullopt;
}

// Checks only the form of the receipt; whether its content is true is decided in Pay. A missing or
// malformed field gives nullopt, never a half-filled Receipt.
std::optional<Receipt> ReadReceipt(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
  // The object test must come before the member lookups, since valid JSON may also be an array or
  // a bare number.
  if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
  Receipt r;
  auto order = BodyText(doc, "orderId"), product = BodyText(doc, "productId");
  auto signature = BodyText(doc, "signature");
  if (!order || !product || !signature || order->empty() || order->size() > kMaxOrderIdBytes) {
    return std::nullopt;
  }
  std::optional<std::string> time = Digits(doc, "purchaseTime");
  std::optional<std::string> account = Digits(doc, "accountId");
  if (!time || !account) return std::nullopt;
  r.purchase_time = *time;
  // stoll throws on text it cannot convert, but Digits returns only a printed 64-bit integer or 1
  // to 18 digits.
  r.purchase_ms = std::stoll(*time);
  r.account_id = *account;
  r.order_id = *order;
  r.product_id = *product;
  r.signature = *signature;
  return r;
}

// Credits a store purchase once. The signature is checked first, then the player, time, product
// and earlier use of the order; only after all of these are the order and rewards written.
Reply Pay(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<Receipt> receipt = ReadReceipt(BodyText(ctx.body, "orderDetail").value_or(""));
  if (!receipt)
    return Reply::Refuse(Say(ctx, "无法读取购买凭据。", "The purchase receipt is not readable."));
  // For order A1, product p, time 1700000000000 and account 42, the signed text is
  // "A1|p|1700000000000|42". The order of the parts and the separators must match the signing side
  // exactly.
  std::string expected = HmacSha256Hex(ctx.config.store_secret,
                                       receipt->order_id + "|" + receipt->product_id + "|" +
                                           receipt->purchase_time + "|" + receipt->account_id);
  if (!ConstantTimeEqual(expected, receipt->signature)) {
    return Reply::Refuse(Say(ctx, "购买凭据无效。", "The purchase receipt is not valid."));
  }
  // Compared as text, so an account given as "042" does not match player 42.
  if (receipt->account_id != std::to_string(p.uid)) {
    return Reply::Refuse(
        Say(ctx, "这笔购买属于另一位玩家。", "This purchase was made for another player."));
  }
  // Bought at a real moment: not before the epoch, not later than a day ahead of this clock.
  if (receipt->purchase_ms <= 0 || receipt->purchase_ms > (ctx.now + kReceiptClockSlack) * 1000) {
    return Reply::Refuse(Say(ctx, "购买时间无效。", "The purchase time is not valid."));
  }
  auto product =
      std::find_if(ctx.config.store_products.begin(), ctx.config.store_products.end(),
                   [&](const StoreProduct& s) { return s.product_id == receipt->product_id; });
  if (product == ctx.config.store_products.end()) {
    return Reply::Refuse(
        Say(ctx, "这里不出售所购商品。", "The purchased product is not sold here."));
  }
  {
    // Looked up by order id alone, without the player, so an order counts as used whoever it was
    // credited to. This refusal carries kCodeSpecial, unlike the others here.
    Stmt s = ctx.conn.Prepare("SELECT 1 FROM orders WHERE order_id = ?");
    s.Bind(1, receipt->order_id);
    if (s.Step()) {
      return Reply::Refuse(
          Say(ctx, "这笔购买已经到账了。", "This purchase has already been credited."),
          kCodeSpecial);
    }
  }
  // This row is what the lookup above finds when the same receipt is sent again. credited_at holds
  // the server's time, not the purchase time.
  Stmt s = ctx.conn.Prepare(
      "INSERT INTO orders(order_id, uid, product_id, credited_at) VALUES(?, ?, ?, ?)");
  s.Bind(1, receipt->order_id).Bind(2, p.uid).Bind(3, receipt->product_id).Bind(4, ctx.now);
  s.Run();
  const std::string& name = Say(ctx, product->name);
  // The amounts come from the settings, as the receipt names only the product. One product may
  // give coins and gold bars together.
  GrantReward(ctx.conn, p, kRewardCoin, product->coins, name, kCashPurchase, ctx.now);
  GrantReward(ctx.conn, p, kRewardGoldBar, product->gold_bars, name, kCashPurchase, ctx.now);
  return Reply::Ok("{}", Say(ctx, "购买成功！", "Successful purchase!"));
}

}  // namespace

// The two views are registered as kRead because they change nothing; the other four alter the
// player, the daily counts or the orders, and are registered as kWriteUnique.
void AddShopMessages(MessageTable& t) {
  t["/props/buyProp"] = {BuyProp, Access::kWriteUnique};
  t["/gameReward/RecoverTlView"] = {LifeShopView, Access::kRead};
  t["/gameReward/RecoverTl"] = {AddLife, Access::kWriteUnique};
  t["/gameReward/gameVideoView"] = {ShopView, Access::kRead};
  t["/gameReward/gameVideoReward"] = {ShopReward, Access::kWriteUnique};
  t["/appGameGoods/pay"] = {Pay, Access::kWriteUnique};
}

}  // namespace tb::server
