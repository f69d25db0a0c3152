#pragma once

// One sent server message, as the screen that sent it sees it. The screen keeps the Request it
// was handed and awaits it:
//  - accepted: the reply has been stored (UserData, the hub's views); msg() is the server's word
//  - refused:  the server said no (code() and msg()); the hub has shown the notice
//  - failed:   failed for good: the transport failed and the player left the retry panel some
//              other way than its retry button, or nothing could be sent (no key, no data)
// A retry from the retry panel continues the same request, so its awaiter gets the final
// outcome whatever the number of tries. The request ends with its owner (the component that
// sent it): a callback bound with Then is not called once the owner is gone, and Ended() ends
// the awaiting routine with it, like every wait of the engine. The hub goes on with a request
// whose owner is gone: the reply is stored all the same.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

// The messages in the order of the protocol's index.
enum class Message {
  kAppStart,
  kUserInfo,
  kGoodsView,
  kSignView,
  kGameLevelRewadView,
  kGetGoods,
  kAppActivities,
  kTaskView,
  kTaskReward,
  kSign,
  kGameStart,
  kGameOver,
  kGameNext,
  kGameReward,
  kGameDefeat,
  kGameVideoView,
  kRecoverTl,
  kRecoverTlView,
  kBuyProp,
  kMyWallet,
  kCashLogHistory,
  kExchangeView,
  kExchange,
  kExchangeLog,
  kInvite,
  kInviteView,
  kContactUs,
  kLogin,
  kGameVideoReward,
  kPay,
  kRouletteItem,
  kGetLuckyReward,
  kCount
};

// The arguments of one send, kept for its retries.
struct RequestArgs {
  int num = 0;                 // gameReward: the level; buyProp: the catalogue entry (from 1)
  int type = 0;                // gameDefeat, RecoverTl, gameVideoReward
  int taskid = 0;              // taskReward
  std::array<int, 5> spend{};  // gameOver: a..e
  int cardId = 0;              // exchange
  std::string uuid;            // the caller's identifier, reused by every retry
  std::string receiveAccounts, itemId;  // exchange
  std::string inviteCode;               // invite
  std::string tpid, tpname, icon;       // login
  std::string tpToken;                  // login: the login service's token for tpid
  std::string payLoad;                  // pay
};

enum class RequestOutcome { kPending, kAccepted, kRefused, kFailed };

class Request;

namespace detail {
// Shared by the caller's Request and the hub's tries of it.
struct RequestState {
  Message message = Message::kCount;
  RequestOutcome outcome = RequestOutcome::kPending;
  int code = 0;
  std::string msg;
  Ref<Object> owner;
  bool owned = false;  // sent with an owner: nothing is called once it is gone
  std::vector<std::function<void(const Request&)>> then;
};
}  // namespace detail

class Request {
 public:
  // No request: reads as failed, so a screen that never sent reads as not waiting.
  Request() = default;

  Message message() const { return state_ ? state_->message : Message::kCount; }
  RequestOutcome outcome() const { return state_ ? state_->outcome : RequestOutcome::kFailed; }
  bool pending() const { return outcome() == RequestOutcome::kPending; }
  bool accepted() const { return outcome() == RequestOutcome::kAccepted; }
  bool refused() const { return outcome() == RequestOutcome::kRefused; }
  bool failed() const { return outcome() == RequestOutcome::kFailed; }
  // The reply's code and msg (accepted or refused); 0 and the notice's text when failed.
  int code() const { return state_ ? state_->code : 0; }
  const std::string& msg() const;

  // For a routine: `co_await request.Ended();` resumes once the outcome is known. Bound to the
  // request's owner (the routine ends with it).
  WaitUntil Ended() const;
  // Calls `then` once with the outcome (at once when it is known already), unless the owner is
  // gone by then.
  void Then(std::function<void(const Request&)> then) const;

  // Names the request across copies of its handle (the retry panel keys its showings by it).
  const void* identity() const { return state_.get(); }

  // --- the hub's side ---
  static Request Start(Message message, const Object* owner);
  // Settles the outcome (once; later calls are ignored) and runs the bound callbacks.
  void Settle(RequestOutcome outcome, int code, std::string msg) const;

 private:
  explicit Request(std::shared_ptr<detail::RequestState> state) : state_(std::move(state)) {}
  bool OwnerGone() const;

  std::shared_ptr<detail::RequestState> state_;
};

}  // namespace tb
