#include "net/request.h"

#include <utility>

namespace tb {

const std::string& Request::msg() const {
  static const std::string kNone;
  return state_ ? state_->msg : kNone;
}

bool Request::OwnerGone() const { return state_->owned && !state_->owner; }

WaitUntil Request::Ended() const {
  std::shared_ptr<detail::RequestState> state = state_;
  WaitUntil wait =
      WaitUntil::Unbound([state] { return !state || state->outcome != RequestOutcome::kPending; });
  // A gone owner's id ends the awaiting routine at once, as for every bound wait.
  if (state && state->owned) wait.owner = state->owner.id();
  return wait;
}

void Request::Then(std::function<void(const Request&)> then) const {
  if (!state_) {
    then(*this);
    return;
  }
  if (state_->outcome == RequestOutcome::kPending) {
    state_->then.push_back(std::move(then));
    return;
  }
  if (!OwnerGone()) then(*this);
}

Request Request::Start(Message message, const Object* owner) {
  auto state = std::make_shared<detail::RequestState>();
  state->message = message;
  state->owner = const_cast<Object*>(owner);
  state->owned = owner != nullptr;
  return Request(std::move(state));
}

void Request::Settle(RequestOutcome outcome, int code, std::string msg) const {
  if (!state_ || state_->outcome != RequestOutcome::kPending || outcome == RequestOutcome::kPending)
    return;
  state_->outcome = outcome;
  state_->code = code;
  state_->msg = std::move(msg);
  // Moved out first: a callback may send again and bind new callbacks to a new request.
  auto then = std::move(state_->then);
  state_->then.clear();
  for (auto& call : then)
    if (!OwnerGone()) call(*this);
}

}  // namespace tb
