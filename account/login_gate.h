#pragma once

#include "engine/routine.h"

namespace tb {

class Node;
class Object;

// What needs a login: the player record's loginState is 1.
enum class LoginGated { kExchange, kInvitation, kExchangeHistory };

class LoginGate {
 public:
  // The player record says the player is logged in (false before any record).
  static bool LoggedIn();
  // The check in front of a gated action: true when logged in; otherwise shows `login_prompt`
  // (when given) and returns false, so the action does not start.
  static bool Pass(LoginGated what, Node* login_prompt);
  // For routines that wait for a login to finish, bound to `owner`.
  static WaitUntil UntilLoggedIn(const Object* owner);
};

}  // namespace tb
