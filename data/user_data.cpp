/*
 * Reaches the player values held by the current world, so nothing here outlives a change of world.
 */
#include "data/user_data.h"

#include "engine/log.h"
#include "engine/world.h"

namespace tb {

UserData::Fields& UserData::Get() { return World::Current().Global<Fields>(); }

void UserData::SetSessionToken(const std::string& token) {
  // Registered before the store, so later log lines already hide it.
  AddLogSecret(token);
  Get().session_token = token;
}

int UserData::Uid() {
  const auto& record = Get().userinfo;
  if (!record) {
    LogWarn("player id asked for before the player record arrived; sending 0");
    return 0;
  }
  return record->uid;
}

}  // namespace tb
