/*
 * Hands out the login bridge that the running world keeps.
 */
#include "account/facebook_login.h"

#include "engine/world.h"

namespace tb {

FacebookLoginBridge& FacebookLoginBridge::Current() {
  return World::Current().Global<FacebookLoginBridge>();
}

}  // namespace tb
