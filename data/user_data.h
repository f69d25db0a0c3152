#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"

namespace tb {

struct SceneLoad;

// The player data model: every value the server sends about the player, the catalogues and the
// offers. Each accepted reply replaces a record, list or value whole. The values live in the
// running world (World::Global), so a new world starts from the start values below; the static
// accessors are the way in. Main thread only.
class UserData {
 public:
  template <class T>
  using List = std::optional<std::vector<T>>;  // none (never received) differs from empty
  using BoostList = std::array<int, 3>;
  using SpendList = std::vector<int>;

// (type, name, start value), in declaration order.
#define TB_USER_DATA_FIELDS(X)                              \
  X(std::optional<std::string>, AndroidDeviceInfo, {})      \
  X(std::optional<tb::userInfo>, userinfo, {})              \
  X(int, isNewUser, 0)                                      \
  X(List<tb::truntable>, truntables, {})                    \
  X(std::optional<tb::RotaryReward>, rotaryreward, {})      \
  X(List<tb::PropInformation>, propinformation, {})         \
  X(BoostList, boostlist, {})                               \
  X(SpendList, SpendBoost, SpendList(5, 0))                 \
  X(int, bullion, 0)                                        \
  X(int, luckyCount, 0)                                     \
  X(int, luckyRoundDiskCount, 0)                            \
  X(std::optional<std::string>, TurnTableMsg, {})           \
  X(int, isPass, 0)                                         \
  X(std::optional<std::string>, uploadwechat, {})           \
  X(int, hasRedPack, 0)                                     \
  X(List<tb::UserGameLevelReward>, UserGameLevelReward, {}) \
  X(List<tb::DailyTask>, DailyTask, {})                     \
  X(List<tb::DailySignIn>, SignList, {})                    \
  X(int, signDay, 0)                                        \
  X(bool, sign, false)                                      \
  X(std::optional<tb::Invitation>, inviteInfo, {})          \
  X(List<tb::UserWallet>, userWallet, {})                   \
  X(List<tb::contactUsWays>, contactUsWayslist, {})         \
  X(std::optional<std::string>, privacyPolicyUrl, {})       \
  X(std::optional<std::string>, privacyPolicyName, {})      \
  X(List<tb::WaysToConvert>, waysToConverts, {})            \
  X(List<tb::ForRecord>, forRecords, {})                    \
  X(tb::InviteReward, inviteReward, {})                     \
  X(std::optional<tb::Wallet>, wallet, {})                  \
  X(List<tb::Commodity>, commoditys, {})                    \
  X(std::optional<tb::shopGoodsInfo>, shopGoodsInfo, {})    \
  X(bool, isShowRedPack, false)                             \
  X(std::optional<tb::NewLifeShop>, lifeshop, {})           \
  X(int, videoUnlock, 0)                                    \
  X(int, videoUnlockCount, 0)                               \
  X(int, unlockCoin, 0)                                     \
  X(int, GetReward, -1)                                     \
  X(int, Retrylevel, -1)                                    \
  X(int, ShowShop, -1)                                      \
  X(List<tb::GoogleGoods>, GoogleGoods, {})                 \
  X(List<tb::Activities>, activities, {})                   \
  X(bool, invite, false)                                    \
  X(std::shared_ptr<tb::SceneLoad>, async, {})

  struct Fields {
#define TB_USER_DATA_MEMBER(type, name, start) type name = start;
    TB_USER_DATA_FIELDS(TB_USER_DATA_MEMBER)
#undef TB_USER_DATA_MEMBER
    std::string session_token;
  };

  // The current world's values.
  static Fields& Get();

#define TB_USER_DATA_ACCESSOR(type, name, start) \
  static type& name() { return Get().name; }
  TB_USER_DATA_FIELDS(TB_USER_DATA_ACCESSOR)
#undef TB_USER_DATA_ACCESSOR

  // The session token that the transport sends as header "Token"; empty while none is known.
  // Setting it also keeps it out of every log line.
  static const std::string& SessionToken() { return Get().session_token; }
  static void SetSessionToken(const std::string& token);

  // The player's id for request bodies: 0 (with a warning) before the first player record.
  static int Uid();
};

}  // namespace tb
