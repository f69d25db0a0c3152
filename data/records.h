#pragma once

// The records of the game server's replies. Field names are the JSON member names, spelled as
// the server spells them; each record reads and writes itself through its field table.

#include <optional>
#include <string>
#include <vector>

#include "common/json_fields.h"

namespace tb {

// The player record.
struct userInfo {
  int uid = 0;
  std::string tpid;
  std::string tpicon;
  std::string tpname;
  std::string inviteCode;
  int heartNum = 0;
  int heartContainer = 0;
  int balance = 0;
  int coin = 0;
  int tlCountDown = 0;
  int extraMoves = 0;
  int multicolorCandy = 0;
  int extraTime = 0;
  int bomb = 0;
  int freeMove = 0;
  int explodeArea = 0;
  int stripes = 0;
  int marmalade = 0;
  std::string weChatQrCode;
  int loginState = 0;
  std::string token;
  int gameNode = 0;
  int recoverTime = 0;
  static const json::Table<userInfo>& Fields();
};

// One boost of the catalogue; position 0 to 8 holds goods ids 1 to 9.
struct PropInformation {
  int goodsId = 0;
  std::string goodsName;
  int goodsPrice = 0;
  int gooodsNum = 0;
  static const json::Table<PropInformation>& Fields();
};

// One sector of the lucky wheel.
struct truntable {
  int id = 0;
  int rewardNum = 0;
  int rewardType = 0;
  std::string rewardName;
  std::string image;
  static const json::Table<truntable>& Fields();
};

// The wheel's prize: the same members as a sector.
struct RotaryReward {
  int id = 0;
  int rewardNum = 0;
  int rewardType = 0;
  std::string rewardName;
  std::string image;
  static const json::Table<RotaryReward>& Fields();
};

struct UserGameLevelReward {
  std::string rewardName;
  int isvodeo = 0;
  int gameLevle = 0;
  int rewardNum = 0;
  static const json::Table<UserGameLevelReward>& Fields();
};

struct DailyTask {
  int taskId = 0;
  std::string taskTitle;
  int jumpType = 0;
  std::string rewardIcon;
  int rewardNum = 0;
  int finished = 0;
  int received = 0;
  static const json::Table<DailyTask>& Fields();
};

struct DailySignIn {
  int signDay = 0;
  int signReward = 0;
  int signStatus = 0;
  int signRewardType = 0;
  static const json::Table<DailySignIn>& Fields();
};

struct Invitation {
  int inviteReward = 0;
  int inviteNumber = 0;
  bool disabled = false;
  std::string inviteCode;
  std::string shareTitle;
  std::string shareUrl;
  std::string inviteImage;
  std::string inviteImage1;
  std::string shareContent;
  static const json::Table<Invitation>& Fields();
};

// The answer to an entered invitation code.
struct InviteReward {
  int code = 0;
  std::string mag;
  int result = 0;
  static const json::Table<InviteReward>& Fields();
};

// One cash history line.
struct UserWallet {
  int id = 0;
  int rewardNum = 0;
  std::string rewardName;
  std::string remark;
  std::string time;
  int type = 0;
  static const json::Table<UserWallet>& Fields();
};

struct Wallet {
  int rewardCount = 0;
  int rewardCountToday = 0;
  int userBullion = 0;
  static const json::Table<Wallet>& Fields();
};

struct contactUsWays {
  std::string url;
  std::string icon;
  std::string name;
  static const json::Table<contactUsWays>& Fields();
};

// One amount offered by a payout way.
struct cardItems {
  std::string id;
  int point = 0;
  std::string price;
  std::string description;
  int itemSwitch = 0;
  std::string createTime;
  int newUserNum = 0;
  int oldUserNum = 0;
  static const json::Table<cardItems>& Fields();
};

// One payout way; the En members are the English forms.
struct WaysToConvert {
  int id = 0;
  int cardId = 0;
  std::string icon;
  std::string detitle;
  std::string describe;
  std::string title;
  std::string lang;
  std::string detitleEn;
  std::string describeEn;
  std::string currencys;
  std::optional<std::vector<tb::cardItems>> cardItems;
  static const json::Table<WaysToConvert>& Fields();
};

// One exchange history line.
struct ForRecord {
  int cardId = 0;
  std::string cardName;
  std::string cardPoint;
  std::string cardPrice;
  int exchangeStatus = 0;
  std::string description;
  std::string createTime;
  std::string exchangeIcon;
  int type = 0;
  int gameType = 0;
  std::string exchangeStatusInfo;
  static const json::Table<ForRecord>& Fields();
};

// One video offer of the shop.
struct Commodity {
  int videoNum = 0;
  int videoCount = 0;
  int reward = 0;
  int type = 0;
  int rewardType = 0;
  std::string rewardName;
  static const json::Table<Commodity>& Fields();
};

// The shop's coin offer.
struct shopGoodsInfo {
  int goodsId = 0;
  std::string goodsName;
  int goodsPrice = 0;
  int priceType = 0;
  int reward = 0;
  int rewardType = 0;
  int type = 0;
  static const json::Table<shopGoodsInfo>& Fields();
};

// The lives shop offer.
struct NewLifeShop {
  int recoverTlCoin = 0;
  int recoverTlNum = 0;
  int recoverTlCount = 0;
  static const json::Table<NewLifeShop>& Fields();
};

// One in-app purchase product; goodsId is the store's product id.
struct GoogleGoods {
  std::string id;
  std::string goodsId;
  std::string goodsName;
  std::string goodsPrice;
  int priceType = 0;
  std::string goodsImage;
  static const json::Table<GoogleGoods>& Fields();
};

// One activity pop-up; type 0 is a picture only, otherwise the picture is a button to jumpUrl.
struct Activities {
  int id = 0;
  std::string imageUrl;
  int type = 0;
  int status = 0;
  std::string jumpUrl;
  std::string createTime;
  std::string area;
  int popType = 0;
  std::string platform;
  static const json::Table<Activities>& Fields();
};

}  // namespace tb
