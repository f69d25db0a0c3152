/*
 * Pairs the JSON member names of the server's records with the struct members that hold them, and
 * marks the numbers that must not be negative. Each Fields() function keeps its table in a local
 * static, so the table is built on the first call and the returned reference stays good
 * afterwards. A member that is missing from its table is not part of the record's JSON form, so a
 * new struct member needs an entry here as well.
 */
#include "data/records.h"

namespace tb {

using json::F;

// Counts, days and prices take json::kNotNegative: a negative one is as wrong as a text there,
// and a screen would show it or count down from it. A voucher's use caps (newUserNum,
// oldUserNum) are no counts: negative there means no cap.

const json::Table<userInfo>& userInfo::Fields() {
  using R = userInfo;
  // recoverTime and tlCountDown carry the check because LocalData passes them to the lives counter
  // as seconds. uid and loginState are plain numbers without it.
  static const json::Table<R> table = {
      F("uid", &R::uid),
      F("tpid", &R::tpid),
      F("tpicon", &R::tpicon),
      F("tpname", &R::tpname),
      F("inviteCode", &R::inviteCode),
      F("heartNum", &R::heartNum, json::kNotNegative),
      F("heartContainer", &R::heartContainer, json::kNotNegative),
      F("balance", &R::balance, json::kNotNegative),
      F("coin", &R::coin, json::kNotNegative),
      F("tlCountDown", &R::tlCountDown, json::kNotNegative),
      F("extraMoves", &R::extraMoves, json::kNotNegative),
      F("multicolorCandy", &R::multicolorCandy, json::kNotNegative),
      F("extraTime", &R::extraTime, json::kNotNegative),
      F("bomb", &R::bomb, json::kNotNegative),
      F("freeMove", &R::freeMove, json::kNotNegative),
      F("explodeArea", &R::explodeArea, json::kNotNegative),
      F("stripes", &R::stripes, json::kNotNegative),
      F("marmalade", &R::marmalade, json::kNotNegative),
      F("weChatQrCode", &R::weChatQrCode),
      F("loginState", &R::loginState),
      F("token", &R::token),
      F("gameNode", &R::gameNode, json::kNotNegative),
      F("recoverTime", &R::recoverTime, json::kNotNegative),
  };
  return table;
}

const json::Table<PropInformation>& PropInformation::Fields() {
  using R = PropInformation;
  // The quoted text is what has to match the reply. gooodsNum therefore keeps its three o's, and
  // renaming the C++ member must leave the string alone.
  static const json::Table<R> table = {
      F("goodsId", &R::goodsId),
      F("goodsName", &R::goodsName),
      F("goodsPrice", &R::goodsPrice, json::kNotNegative),
      F("gooodsNum", &R::gooodsNum, json::kNotNegative),
  };
  return table;
}

namespace {
// The wheel's sector and its prize share their members.
template <class R>
json::Table<R> WheelFields() {
  // A pointer to a member of truntable does not fit RotaryReward, so the list is a template that
  // is instantiated once for each type. Both structs must keep all five members, or the
  // instantiation for the one that lacks a member fails to compile.
  return {
      F("id", &R::id),
      F("rewardNum", &R::rewardNum, json::kNotNegative),
      F("rewardType", &R::rewardType),
      F("rewardName", &R::rewardName),
      F("image", &R::image),
  };
}
}  // namespace

const json::Table<truntable>& truntable::Fields() {
  // WheelFields returns its table by value; the static gives it a lasting home, since a reference
  // to the temporary would dangle.
  static const json::Table<truntable> table = WheelFields<truntable>();
  return table;
}

const json::Table<RotaryReward>& RotaryReward::Fields() {
  // A table of its own, separate from the sector's: changing WheelFields changes both, while an
  // entry for the prize alone has to be added here.
  static const json::Table<RotaryReward> table = WheelFields<RotaryReward>();
  return table;
}

const json::Table<UserGameLevelReward>& UserGameLevelReward::Fields() {
  using R = UserGameLevelReward;
  // isvodeo and gameLevle are the server's spellings. Only the level and the amount are checked
  // for being negative; isvodeo is not.
  static const json::Table<R> table = {
      F("rewardName", &R::rewardName),
      F("isvodeo", &R::isvodeo),
      F("gameLevle", &R::gameLevle, json::kNotNegative),
      F("rewardNum", &R::rewardNum, json::kNotNegative),
  };
  return table;
}

const json::Table<DailyTask>& DailyTask::Fields() {
  using R = DailyTask;
  // finished and received are checked like the amount, while taskId and jumpType only identify
  // something and go without.
  static const json::Table<R> table = {
      F("taskId", &R::taskId),
      F("taskTitle", &R::taskTitle),
      F("jumpType", &R::jumpType),
      F("rewardIcon", &R::rewardIcon),
      F("rewardNum", &R::rewardNum, json::kNotNegative),
      F("finished", &R::finished, json::kNotNegative),
      F("received", &R::received, json::kNotNegative),
  };
  return table;
}

const json::Table<DailySignIn>& DailySignIn::Fields() {
  using R = DailySignIn;
  // A signDay of -1 breaks the rule set here, whereas a signStatus of -1 does not, as the status
  // is a code and not a count.
  static const json::Table<R> table = {
      F("signDay", &R::signDay, json::kNotNegative),
      F("signReward", &R::signReward, json::kNotNegative),
      F("signStatus", &R::signStatus),
      F("signRewardType", &R::signRewardType),
  };
  return table;
}

const json::Table<Invitation>& Invitation::Fields() {
  using R = Invitation;
  // disabled is a bool member, unlike the int states in other records. inviteImage and
  // inviteImage1 are two separate members of the reply, not a list.
  static const json::Table<R> table = {
      F("inviteReward", &R::inviteReward, json::kNotNegative),
      F("inviteNumber", &R::inviteNumber, json::kNotNegative),
      F("disabled", &R::disabled),
      F("inviteCode", &R::inviteCode),
      F("shareTitle", &R::shareTitle),
      F("shareUrl", &R::shareUrl),
      F("inviteImage", &R::inviteImage),
      F("inviteImage1", &R::inviteImage1),
      F("shareContent", &R::shareContent),
  };
  return table;
}

const json::Table<InviteReward>& InviteReward::Fields() {
  using R = InviteReward;
  // code and result are both plain numbers, so negative values are allowed in either. The text
  // arrives under the name mag.
  static const json::Table<R> table = {
      F("code", &R::code),
      F("mag", &R::mag),
      F("result", &R::result),
  };
  return table;
}

const json::Table<UserWallet>& UserWallet::Fields() {
  using R = UserWallet;
  // rewardNum must be zero or more, so a history line cannot show a deduction as a negative
  // amount; time is kept as text.
  static const json::Table<R> table = {
      F("id", &R::id),
      F("rewardNum", &R::rewardNum, json::kNotNegative),
      F("rewardName", &R::rewardName),
      F("remark", &R::remark),
      F("time", &R::time),
      F("type", &R::type),
  };
  return table;
}

const json::Table<Wallet>& Wallet::Fields() {
  using R = Wallet;
  // All three are amounts, so a negative value in one of them is against the rules of this table.
  static const json::Table<R> table = {
      F("rewardCount", &R::rewardCount, json::kNotNegative),
      F("rewardCountToday", &R::rewardCountToday, json::kNotNegative),
      F("userBullion", &R::userBullion, json::kNotNegative),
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
  // point is a number and takes the check, while price is text and has no sign to check. A
  // newUserNum of -1 passes and means no cap.
  static const json::Table<R> table = {
      F("id", &R::id),
      F("point", &R::point, json::kNotNegative),
      F("price", &R::price),
      F("description", &R::description),
      F("itemSwitch", &R::itemSwitch),
      F("createTime", &R::createTime),
      F("newUserNum", &R::newUserNum),
      F("oldUserNum", &R::oldUserNum),
  };
  return table;
}

const json::Table<WaysToConvert>& WaysToConvert::Fields() {
  using R = WaysToConvert;
  // cardItems is a nested list of records, whose entries are described by the table of that type.
  // The member is optional, which keeps an absent list distinct from an empty one.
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

const json::Table<ForRecord>& ForRecord::Fields() {
  using R = ForRecord;
  // cardPoint and cardPrice are text here, although cardItems holds its point as an int; comparing
  // the two needs a conversion first.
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
  // The two video figures and the reward are quantities and take the check; type and rewardType
  // are codes and do not.
  static const json::Table<R> table = {
      F("videoNum", &R::videoNum, json::kNotNegative),
      F("videoCount", &R::videoCount, json::kNotNegative),
      F("reward", &R::reward, json::kNotNegative),
      F("type", &R::type),
      F("rewardType", &R::rewardType),
      F("rewardName", &R::rewardName),
  };
  return table;
}

const json::Table<shopGoodsInfo>& shopGoodsInfo::Fields() {
  using R = shopGoodsInfo;
  // goodsPrice is an int with the check here and in PropInformation, but text in GoogleGoods, so
  // the three are not interchangeable.
  static const json::Table<R> table = {
      F("goodsId", &R::goodsId),
      F("goodsName", &R::goodsName),
      F("goodsPrice", &R::goodsPrice, json::kNotNegative),
      F("priceType", &R::priceType),
      F("reward", &R::reward, json::kNotNegative),
      F("rewardType", &R::rewardType),
      F("type", &R::type),
  };
  return table;
}

const json::Table<NewLifeShop>& NewLifeShop::Fields() {
  using R = NewLifeShop;
  // The price and both numbers of the lives offer are checked, which keeps a negative coin price
  // out of the shop.
  static const json::Table<R> table = {
      F("recoverTlCoin", &R::recoverTlCoin, json::kNotNegative),
      F("recoverTlNum", &R::recoverTlNum, json::kNotNegative),
      F("recoverTlCount", &R::recoverTlCount, json::kNotNegative),
  };
  return table;
}

const json::Table<GoogleGoods>& GoogleGoods::Fields() {
  using R = GoogleGoods;
  // goodsId is text here, unlike the int of the same name in the shop and boost records.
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

const json::Table<Activities>& Activities::Fields() {
  using R = Activities;
  // No entry carries the check, since the numbers are ids and codes. Entries stand three to a row,
  // and each still pairs one name with one member.
  static const json::Table<R> table = {
      F("id", &R::id),         F("imageUrl", &R::imageUrl), F("type", &R::type),
      F("status", &R::status), F("jumpUrl", &R::jumpUrl),   F("createTime", &R::createTime),
      F("area", &R::area),     F("popType", &R::popType),   F("platform", &R::platform),
  };
  return table;
}

}  // namespace tb
