#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/mono_singleton.h"
#include "net/communicate_state.h"
#include "net/messages.h"
#include "net/server_link.h"
#include "net/server_link_host.h"

namespace tb {

class Node;
class Text;
class TimeoutTimer;

// The request hub: the one place that knows the game server's messages. Each send shows the
// loading panel, sets its state field to Communicating, sends the encrypted body guarded by a
// 20-second timer, and on an accepted reply writes UserData and sets the state to Passed. Each
// send returns its Request, which the sender awaits (net/request.h); the state fields are views
// of each message's last outcome, for the start-up and the tests. It also owns the short notice
// (ShowError) and the request identifiers (uuid). One per process; its node survives scene loads.
// Screens reach it only as a ServerLink, handed in by the composition root.
class CommunicationCenter : public MonoSingleton<CommunicationCenter, ServerLinkHost>,
                            public ServerLink {
 public:
  static constexpr double kRequestTimeoutSeconds = 20;
  static constexpr double kNoticeSeconds = 1.5;

  // ISCode_9 comes first, from ServerLinkHost.
  Node* LoadingPanel = nullptr;
  Node* ErrorPanel = nullptr;

  CommunicateState SendAppStartEventToServerState = CommunicateState::Communicating;
  CommunicateState GetUserInfoState = CommunicateState::Communicating;
  CommunicateState GetPropInformationState = CommunicateState::Communicating;
  CommunicateState DailySignInState = CommunicateState::Communicating;
  CommunicateState GameLevelRewadState = CommunicateState::Communicating;
  int GameLevelRewadCode = 0;
  CommunicateState GoogelPurchasingState = CommunicateState::Communicating;
  CommunicateState EventPopupsState = CommunicateState::Communicating;
  CommunicateState DailyQuestState = CommunicateState::Communicating;
  CommunicateState GetTaskRewardState = CommunicateState::Communicating;
  std::string RewardText;
  CommunicateState GetDailySignInState = CommunicateState::Communicating;
  CommunicateState GameStartState = CommunicateState::Communicating;
  CommunicateState GameOverState = CommunicateState::Communicating;
  CommunicateState GameNextState = CommunicateState::Communicating;
  CommunicateState GetGameRewadState = CommunicateState::Communicating;
  std::string levelrewardText;
  CommunicateState resurrectionState = CommunicateState::Communicating;
  CommunicateState GameVideoViewState = CommunicateState::Communicating;
  CommunicateState addlifeState = CommunicateState::Communicating;
  CommunicateState LifeShopState = CommunicateState::Communicating;
  CommunicateState BuyBoostState = CommunicateState::Communicating;
  CommunicateState WalletState = CommunicateState::Communicating;
  CommunicateState UserWalletState = CommunicateState::Communicating;
  CommunicateState WaysToConvertState = CommunicateState::Communicating;
  CommunicateState ConvertState = CommunicateState::Communicating;
  CommunicateState ForRecordState = CommunicateState::Communicating;
  CommunicateState GetGoldBarState = CommunicateState::Communicating;
  CommunicateState InvitationState = CommunicateState::Communicating;
  CommunicateState ContacUsState = CommunicateState::Communicating;
  CommunicateState LogInState = CommunicateState::Communicating;
  CommunicateState StoreVideoState = CommunicateState::Communicating;
  CommunicateState StoreVideoState1 = CommunicateState::Communicating;
  CommunicateState StoreVideoState2 = CommunicateState::Communicating;
  CommunicateState PayInfoState = CommunicateState::Communicating;
  CommunicateState SendTurntableState = CommunicateState::Communicating;
  CommunicateState SendGetLuckyRewardState = CommunicateState::Communicating;

  // --- the 32 messages ---
  Request SendAppStartEventToServer();
  Request GetUserInfo();
  Request SendGetPropInformation();
  Request SendDailySignIn();
  Request SendGameLevelRewad();
  Request SendGoogelPurchasing();
  Request SendEventPopups();
  Request SendDailyQuest();
  Request SendGetTaskReward(int taskid, const std::string& uuid);
  Request SendGetDailySignIn(const std::string& uuid);
  Request SendGameStart();
  Request SendGameOver(int a, int b, int c, int d, int e);
  Request SendGameNext();
  Request SendGetGameRewad(int num);
  Request SendResurrection(int type, const std::string& uuid);
  Request SendGameVideoView();
  Request SendAddLife(int type, const std::string& uuid);
  Request SendLifeShop();
  Request SendBuyBoost(int num, const std::string& uuid);
  Request SendWallet();
  Request SendUserWallet();
  Request SendWaysToConvert();
  Request SendConvert(const std::string& receiveAccounts, int cardId, const std::string& itemId,
                      const std::string& uuid);
  Request SendForRecord();
  Request SendGetGoldBar(const std::string& Icode);
  Request SendInvitation();
  Request SendContacUs();
  // The settings key of the device secret "/comm/appstart" carries beside the description.
  static constexpr char kDeviceSecretKey[] = "DeviceSecret";
  static std::string DeviceSecret();
  // `token` is the login library's token for the account, the server's proof of it.
  Request SendFaceBookLogIn(const std::string& tpid, const std::string& tpname,
                            const std::string& Icon, const std::string& token = "");
  Request SendWatchStoreVideo(int type, const std::string& uuid);
  Request SendPayInfo(const std::string& uuid, const std::string& payLoad);
  Request SendTurntable();
  Request SendGetLuckyReward(const std::string& uuid);

  // Any message by its table entry (the send operations above are this with their arguments,
  // owned by nobody).
  Request Send(const Object* owner, Message message, RequestArgs args = {}) override;

  // A new random identifier: 36 characters, lowercase hex in groups 8-4-4-4-12.
  static std::string uuid();
  // Shows `text` in the notice for 1.5 seconds of game time. Not queued: a second call replaces
  // the text at once, and the notice closes when the earliest running one ends.
  void ShowError(const std::string& text) override;
  void ShowLoading();
  void HideLoading() override;
  const std::string& ErrorText() const;

  // --- activity pictures ---
  // Downloads the picture of activity no. `i` (started by the activity reply).
  void GetIconImage(const std::string& url, int i);
  // The downloaded pictures in activity order (empty where none arrived yet) and whether all
  // have arrived.
  const std::vector<std::string>& ActivityImages() const { return activity_images_; }
  bool Isreday() const { return isreday_; }
  void ClearActivityImages();

  // --- hooks that later screens fill ---
  // "/game/gameStart" refused with code 2 (no lives): the add-life check.
  std::function<void()> add_life_check;
  // "/comm/appstart" answered with code 2: a newer app is required. When unset, the retry panel
  // shows "msg" with the button "立即前往", which opens `update_url`.
  std::function<void(const std::string& msg, const std::string& update_url)> update_required;
  // Each activity picture as it arrives (index, encoded bytes).
  std::function<void(int index, const std::string& bytes)> on_activity_picture;

  // Builds the hub's node with its panels (as the start scene holds it).
  static CommunicationCenter* Build();

  // Used by the message handlers.
  void StartActivityDownloads(size_t count);
  void ShowRetry(const std::string& message, const std::string& button,
                 std::function<void()> action);

 protected:
  // Replaces the singleton's creation hook: the hub is found through the search.
  void OnCreate() override;
  void OnStart() override;

 private:
  struct Try;
  void SendTry(Request request, RequestArgs args);
  void OnReply(const std::shared_ptr<Try>& attempt, const std::string& body,
               const rapidjson::Document* parsed);
  void OnError(const std::shared_ptr<Try>& attempt, const std::string& error);
  // The retry panel for `attempt`: its button sends the request again, and leaving the panel
  // any other way ends the request as failed.
  void OfferRetry(const std::shared_ptr<Try>& attempt, const std::string& text,
                  const std::string& button);
  void OnTimeout(const std::shared_ptr<Try>& attempt);
  void Settle(const Request& request, RequestOutcome outcome, int code, std::string msg);
  Routine NoticeRoutine();
  void BuildPanels();

  Text* error_label_ = nullptr;
  std::vector<std::string> activity_images_;
  std::vector<bool> activity_arrived_;
  bool isreday_ = false;
  uint64_t activity_generation_ = 0;
};

}  // namespace tb
