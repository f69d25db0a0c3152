/*
 * Keeps a directory of pages by node name in the running world and opens them with the function
 * given at registration or, without one, by activating the node.
 */
#include "account/sub_screens.h"

#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace tb {

AccountSubScreens& AccountSubScreens::Current() {
  return World::Current().Global<AccountSubScreens>();
}

void AccountSubScreens::Register(Node* screen, std::function<void()> open) {
  if (!screen) return;
  screens_[screen->name()] = Page{screen, std::move(open)};
}

Node* AccountSubScreens::Find(std::string_view name) const {
  const auto it = screens_.find(name);
  // A page whose node has gone reads as null here although its entry is still in the map.
  return it == screens_.end() ? nullptr : it->second.node.get();
}

bool AccountSubScreens::Show(std::string_view name) const {
  Node* screen = Find(name);
  if (!screen) {
    LogWarn("Account: no page \"" + std::string(name) + "\" is installed; nothing opens");
    return false;
  }
  // Find returned a node, so the entry exists and needs no second test against end().
  const Page& page = screens_.find(name)->second;
  if (page.open) {
    page.open();
  } else {
    screen->SetActive(true);
  }
  return true;
}

}  // namespace tb
