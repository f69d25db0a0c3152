/*
 * Holds the server's request paths as compile-time constants and joins them to the configured base
 * address. Url asks DOMAIN_NAME for the base on each call, so a changed configuration affects the
 * next URL built. The paths follow the order of the Message enum, with gameDefeat listed under two
 * names.
 */
#pragma once

#include <string>
#include <string_view>

namespace tb {

// The server's address table: the base address from the configuration, and one path per
// message. A message URL is the base address immediately followed by the path.
struct NetworkCommunicationURL {
  static std::string DOMAIN_NAME();
  static std::string Url(std::string_view path) { return DOMAIN_NAME() + std::string(path); }

  static constexpr std::string_view INTERFACE_GAME_START = "/comm/appstart";
  static constexpr std::string_view INTERFACE_GAME_GETUSERINFO = "/userCenter/userInfo";
  static constexpr std::string_view INTERFACE_GAME_GETPROPINFORMATION = "/props/goodsView";
  // Differs from INTERFACE_GAME_GETDAILYSIGNIN only by the ending: this path is signView, the
  // other is sign.
  static constexpr std::string_view INTERFACE_GAME_DAILYSIGNIN = "/gameReward/signView";
  // The path is sent letter for letter as written, and the Message entry kGameLevelRewadView uses
  // the same spelling.
  static constexpr std::string_view INTERFACE_GAME_GAME_GAMELEVELREWARD =
      "/game/gameLevelRewadView";
  static constexpr std::string_view INTERFACE_GAME_GOOGLEPURCHASING = "/appGameGoods/getGoods";
  static constexpr std::string_view INTERFACE_GAME_EVENTPOPUPS = "/userCenter/appActivities";
  static constexpr std::string_view INTERFACE_GAME_DAILYQUEST = "/dailyTask/taskView";
  static constexpr std::string_view INTERFACE_GAME_GETTASKREWARD = "/dailyTask/taskReward";
  static constexpr std::string_view INTERFACE_GAME_GETDAILYSIGNIN = "/gameReward/sign";
  static constexpr std::string_view INTERFACE_GAME_GAME_GAMESTART = "/game/gameStart";
  static constexpr std::string_view INTERFACE_GAME_GAME_GAMEOVER = "/game/gameOver";
  static constexpr std::string_view INTERFACE_GAME_GAME_GAMENEXT = "/game/gameNext";
  static constexpr std::string_view INTERFACE_GAME_GAME_GETGAMEREWARD = "/game/gameReward";
  // Same path as INTERFACE_GAME_GAMEDEFEAT below, so the two must be changed together.
  static constexpr std::string_view INTERFACE_GAME_RESURRECTION = "/game/gameDefeat";
  static constexpr std::string_view INTERFACE_GAME_GAMEDEFEAT = "/game/gameDefeat";
  static constexpr std::string_view INTERFACE_USER_FREEVIDEOREWARD = "/gameReward/gameVideoView";
  // The capital R is part of the path, unlike the lower-case start of its neighbour gameVideoView.
  static constexpr std::string_view INTERFACE_USER_ADDLIFE = "/gameReward/RecoverTl";
  static constexpr std::string_view INTERFACE_GAME_LIFESHOP = "/gameReward/RecoverTlView";
  static constexpr std::string_view INTERFACE_GAME_BUYBOOSTS = "/props/buyProp";
  static constexpr std::string_view INTERFACE_USER_USERFUNDS = "/userCenter/MyWallet";
  static constexpr std::string_view INTERFACE_USER_USERWALLET = "/userCenter/cashLogHistory";
  // Three paths share this beginning: exchangeView, exchange and exchangeLog. Compare whole paths,
  // as a prefix test for exchange would match all three.
  static constexpr std::string_view INTERFACE_USER_WAYSTOCONVERT = "/userCenter/exchangeView";
  static constexpr std::string_view INTERFACE_USER_CONVERT = "/userCenter/exchange";
  static constexpr std::string_view INTERFACE_USER_FORRECORD = "/userCenter/exchangeLog";
  // Also the beginning of the inviteView path below, so only a full comparison tells them apart.
  static constexpr std::string_view INTERFACE_USER_GETGOLDBAR = "/userCenter/invite";
  static constexpr std::string_view INTERFACE_USER_INVITATION = "/userCenter/inviteView";
  static constexpr std::string_view INTERFACE_USER_CONTACUS = "/userCenter/contactUs";
  static constexpr std::string_view INTERFACE_USER_FACEBOOKLOGIN = "/comm/login";
  // Ends in Reward, whereas INTERFACE_USER_FREEVIDEOREWARD, despite its name, holds the
  // gameVideoView path.
  static constexpr std::string_view INTERFACE_GAME_STOREVIDEO = "/gameReward/gameVideoReward";
  static constexpr std::string_view INTERFACE_GAME_PAYMENTINFORMATION = "/appGameGoods/pay";
  static constexpr std::string_view INTERFACE_GAME_TURNTABLE = "/roulette/item";
  static constexpr std::string_view INTERFACE_GAME_GRTLUCKYREWARD = "/roulette/getLuckyReward";
};

}  // namespace tb
