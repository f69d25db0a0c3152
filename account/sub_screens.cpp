#include "account/sub_screens.h"

#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace tb {

AccountSubScreens& AccountSubScreens::Current() {
  return World::Current().Global<AccountSubScreens>();
}

void AccountSubScreens::Register(Node* screen) {
  if (!screen) return;
  screens_[screen->name()] = screen;
}

Node* AccountSubScreens::Find(std::string_view name) const {
  const auto it = screens_.find(name);
  return it == screens_.end() ? nullptr : it->second.get();
}

bool AccountSubScreens::Show(std::string_view name) const {
  Node* screen = Find(name);
  if (!screen) {
    LogWarn("Account: no page \"" + std::string(name) + "\" is installed; nothing opens");
    return false;
  }
  screen->SetActive(true);
  return true;
}

}  // namespace tb
