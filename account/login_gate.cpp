/*
 * Tells from the player record whether the player is logged in, and holds gated actions back until
 * then; the plain test, the check that shows a prompt and the wait for routines share one
 * condition, so they cannot disagree.
 */
#include "account/login_gate.h"

#include <string>

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"

namespace tb {
namespace {

const char* NameOf(LoginGated what) {
  switch (what) {
    case LoginGated::kExchange:
      return "exchange";
    case LoginGated::kInvitation:
      return "invitation";
    case LoginGated::kExchangeHistory:
      return "exchange history";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

}  // namespace

bool LoginGate::LoggedIn() {
  const auto& record = UserData::userinfo();
  return record && record->loginState == 1;
}

bool LoginGate::Pass(LoginGated what, Node* login_prompt) {
  if (LoggedIn()) return true;
  LogDebug(std::string("LoginGate: the ") + NameOf(what) + " needs a login; showing the prompt");
  if (login_prompt) login_prompt->SetActive(true);
  return false;
}

WaitUntil LoginGate::UntilLoggedIn(const Object* owner) { return WaitUntil(owner, LoggedIn); }

}  // namespace tb
