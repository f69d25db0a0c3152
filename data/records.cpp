/*
 * Lists, for each record type, which JSON member name belongs to which C++ data member. Each row
 * pairs a text key with a pointer to member, so the tables describe the types and hold no record's
 * values. A Fields() function builds its table on the first call and hands out a reference to that
 * same table afterwards. A data member added to a record has no JSON name until a row is added
 * here.
 */
#include "data/records.h"

namespace tb {

using json::F;

// A new counter needs a row here and also a copy line in LocalData::updateUserInfo(), which moves
// the record's values into the working counts. recoverTime has no copy line there: LocalData
// passes it straight to each new lives counter as its period.
const json::Table<userInfo>& userInfo::Fields() {
  using R = userInfo;
  // A function-local static is initialised once, when control first reaches it, even if two
  // threads arrive together. Code that runs during another file's static initialisation can
  // therefore ask for the table and find it built.
  static const json::Table<R> table = {
      F("uid", &R::uid),
      F("tpid", &R::tpid),
      F("tpicon", &R::tpicon),
      F("tpname", &R::tpname),
      F("inviteCode", &R::inviteCode),
      F("heartNum", &R::heartNum),
      F("heartContainer", &R::heartContainer),
      F("balance", &R::balance),
      F("coin", &R::coin),
      F("tlCountDown", &R::tlCountDown),
      F("extraMoves", &R::extraMoves),
      F("multicolorCandy", &R::multicolorCandy),
      F("extraTime", &R::extraTime),
      F("bomb", &R::bomb),
      F("freeMove", &R::freeMove),
      F("explodeArea", &R::explodeArea),
      F("stripes", &R::stripes),
      F("marmalade", &R::marmalade),
      F("weChatQrCode", &R::weChatQrCode),
      F("loginState", &R::loginState),
      F("token", &R::token),
      F("gameNode", &R::gameNode),
      F("recoverTime", &R::recoverTime),
  };
  return table;
}

// The compiler checks the member pointer but not the text key. If the C++ member gooodsNum is ever
// renamed, its key must keep the three o's for as long as the JSON uses them.
const json::Table<PropInformation>& PropInformation::Fields() {
  using R = PropInformation;
  static const json::Table<R> table = {
      F("goodsId", &R::goodsId),
      F("goodsName", &R::goodsName),
      F("goodsPrice", &R::goodsPrice),
      F("gooodsNum", &R::gooodsNum),
  };
  return table;
}

namespace {
// The wheel's sector and its prize share their members.
template <class R>
json::Table<R> WheelFields() {
  // A pointer to member belongs to one class, so the two types can share this list but not one
  // table object. Each R used here must have all five members: a row for a member that only
  // truntable has would stop RotaryReward from compiling.
  return {
      F("id", &R::id),
      F("rewardNum", &R::rewardNum),
      F("rewardType", &R::rewardType),
      F("rewardName", &R::rewardName),
      F("image", &R::image),
  };
}
}  // namespace

const json::Table<truntable>& truntable::Fields() {
  // WheelFields() runs once for this type, to initialise the static; later calls return the
  // finished table.
  static const json::Table<truntable> table = WheelFields<truntable>();
  return table;
}

const json::Table<RotaryReward>& RotaryReward::Fields() {
  // A separate table from the one in truntable::Fields(), though a row added to WheelFields()
  // shows up in both.
  static const json::Table<RotaryReward> table = WheelFields<RotaryReward>();
  return table;
}

// Shares rewardName and rewardNum with the wheel's list but has no rows for id, rewardType or
// image, so WheelFields() would give a different table.
const json::Table<UserGameLevelReward>& UserGameLevelReward::Fields() {
  using R = UserGameLevelReward;
  static const json::Table<R> table = {
      F("rewardName", &R::rewardName),
      F("isvodeo", &R::isvodeo),
      F("gameLevle", &R::gameLevle),
      F("rewardNum", &R::rewardNum),
  };
  return table;
}

const json::Table<DailyTask>& DailyTask::Fields() {
  using R = DailyTask;
  // Several rows share a line here and the columns carry no meaning. Take care when editing: a key
  // paired with its neighbour's member still compiles if the types fit, and the two values then
  // change places unnoticed.
  static const json::Table<R> table = {
      F("taskId", &R::taskId),         F("taskTitle", &R::taskTitle), F("jumpType", &R::jumpType),
      F("rewardIcon", &R::rewardIcon), F("rewardNum", &R::rewardNum), F("finished", &R::finished),
      F("received", &R::received),
  };
  return table;
}

const json::Table<DailySignIn>& DailySignIn::Fields() {
  using R = DailySignIn;
  static const json::Table<R> table = {
      F("signDay", &R::signDay),
      F("signReward", &R::signReward),
      F("signStatus", &R::signStatus),
      F("signRewardType", &R::signRewardType),
  };
  return table;
}

// inviteImage and inviteImage1 are two plain members, not entries of a list, so a further image
// would need its own member and row. userInfo has an inviteCode key as well; nothing here keeps
// the two equal.
const json::Table<Invitation>& Invitation::Fields() {
  using R = Invitation;
  static const json::Table<R> table = {
      F("inviteReward", &R::inviteReward), F("inviteNumber", &R::inviteNumber),
      F("disabled", &R::disabled),         F("inviteCode", &R::inviteCode),
      F("shareTitle", &R::shareTitle),     F("shareUrl", &R::shareUrl),
      F("inviteImage", &R::inviteImage),   F("inviteImage1", &R::inviteImage1),
      F("shareContent", &R::shareContent),
  };
  return table;
}

// Not to be confused with the inviteReward member of Invitation, which differs from this type's
// name only in the case of its first letter.
const json::Table<InviteReward>& InviteReward::Fields() {
  using R = InviteReward;
  static const json::Table<R> table = {
      F("code", &R::code),
      F("mag", &R::mag),
      F("result", &R::result),
  };
  return table;
}

// Has no key in common with Wallet below, so the two tables cannot stand in for each other.
const json::Table<UserWallet>& UserWallet::Fields() {
  using R = UserWallet;
  static const json::Table<R> table = {
      F("id", &R::id),         F("rewardNum", &R::rewardNum), F("rewardName", &R::rewardName),
      F("remark", &R::remark), F("time", &R::time),           F("type", &R::type),
  };
  return table;
}

const json::Table<Wallet>& Wallet::Fields() {
  using R = Wallet;
  static const json::Table<R> table = {
      F("rewardCount", &R::rewardCount),
      F("rewardCountToday", &R::rewardCountToday),
      F("userBullion", &R::userBullion),
  };
  return table;
}

const json::Table<contactUsWays>& contactUsWays::Fields() {
  using R = contactUsWays;
  static const json::Table<R> table = {
      F("url", &R::url),
      F("icon", &R::icon),
      F("name", &R::name),
  };
  return table;
}

const json::Table<cardItems>& cardItems::Fields() {
  using R = cardItems;
  static const json::Table<R> table = {
      F("id", &R::id),
      F("point", &R::point),
      F("price", &R::price),
      F("description", &R::description),
      F("itemSwitch", &R::itemSwitch),
      F("createTime", &R::createTime),
      F("newUserNum", &R::newUserNum),
      F("oldUserNum", &R::oldUserNum),
  };
  return table;
}

// &R::cardItems means the data member of WaysToConvert, not the struct of the same name whose
// table stands above. detitle and describe each have a second row ending in En; both texts are
// carried, and the choice between them is not made here.
const json::Table<WaysToConvert>& WaysToConvert::Fields() {
  using R = WaysToConvert;
  static const json::Table<R> table = {
      F("id", &R::id),
      F("cardId", &R::cardId),
      F("icon", &R::icon),
      F("detitle", &R::detitle),
      F("describe", &R::describe),
      F("title", &R::title),
      F("lang", &R::lang),
      F("detitleEn", &R::detitleEn),
      F("describeEn", &R::describeEn),
      F("currencys", &R::currencys),
      F("cardItems", &R::cardItems),
  };
  return table;
}

// The keys here are cardPoint and cardPrice, where cardItems has point and price, so rows cannot
// be copied from one table to the other unchanged.
const json::Table<ForRecord>& ForRecord::Fields() {
  using R = ForRecord;
  static const json::Table<R> table = {
      F("cardId", &R::cardId),
      F("cardName", &R::cardName),
      F("cardPoint", &R::cardPoint),
      F("cardPrice", &R::cardPrice),
      F("exchangeStatus", &R::exchangeStatus),
      F("description", &R::description),
      F("createTime", &R::createTime),
      F("exchangeIcon", &R::exchangeIcon),
      F("type", &R::type),
      F("gameType", &R::gameType),
      F("exchangeStatusInfo", &R::exchangeStatusInfo),
  };
  return table;
}

const json::Table<Commodity>& Commodity::Fields() {
  using R = Commodity;
  static const json::Table<R> table = {
      F("videoNum", &R::videoNum), F("videoCount", &R::videoCount), F("reward", &R::reward),
      F("type", &R::type),         F("rewardType", &R::rewardType), F("rewardName", &R::rewardName),
  };
  return table;
}

// Has reward, rewardType and type in common with Commodity, but no rewardName row.
const json::Table<shopGoodsInfo>& shopGoodsInfo::Fields() {
  using R = shopGoodsInfo;
  static const json::Table<R> table = {
      F("goodsId", &R::goodsId),     F("goodsName", &R::goodsName), F("goodsPrice", &R::goodsPrice),
      F("priceType", &R::priceType), F("reward", &R::reward),       F("rewardType", &R::rewardType),
      F("type", &R::type),
  };
  return table;
}

const json::Table<NewLifeShop>& NewLifeShop::Fields() {
  using R = NewLifeShop;
  static const json::Table<R> table = {
      F("recoverTlCoin", &R::recoverTlCoin),
      F("recoverTlNum", &R::recoverTlNum),
      F("recoverTlCount", &R::recoverTlCount),
  };
  return table;
}

// id and goodsId are separate keys, and both are kept; neither is filled from the other here.
const json::Table<GoogleGoods>& GoogleGoods::Fields() {
  using R = GoogleGoods;
  static const json::Table<R> table = {
      F("id", &R::id),
      F("goodsId", &R::goodsId),
      F("goodsName", &R::goodsName),
      F("goodsPrice", &R::goodsPrice),
      F("priceType", &R::priceType),
      F("goodsImage", &R::goodsImage),
  };
  return table;
}

// type and popType are likewise independent rows.
const json::Table<Activities>& Activities::Fields() {
  using R = Activities;
  static const json::Table<R> table = {
      F("id", &R::id),         F("imageUrl", &R::imageUrl), F("type", &R::type),
      F("status", &R::status), F("jumpUrl", &R::jumpUrl),   F("createTime", &R::createTime),
      F("area", &R::area),     F("popType", &R::popType),   F("platform", &R::platform),
  };
  return table;
}

}  // namespace tb
