#pragma once

// The pages of the account screen that are built beside it (the wallet, the exchange history,
// the invitations, the enter-a-code page, the contact ways): each registers its root under its
// documented object name, and the account screen shows them by that name. Registering again
// under a name replaces the earlier page. Lives in the running world.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/object.h"

namespace tb {

class Node;

class AccountSubScreens {
 public:
  static constexpr char kUserWalletPanel[] = "UserWalletPanel";
  static constexpr char kForRecordPanel[] = "ForRecordPanel";
  static constexpr char kInviteFriendPanel[] = "InviteFriendPanel";
  static constexpr char kGetGoldBarsPanel[] = "GetGoldBarsPanel";
  static constexpr char kContacUsPanel[] = "ContacUsPanel";

  static AccountSubScreens& Current();

  // Records `screen` under its node name. `open` fills and shows it (a list page rebuilds its rows
  // there); without one, showing the page is switching its node on.
  void Register(Node* screen, std::function<void()> open = {});
  // The page registered under `name`; nullptr when none is (or it is gone).
  Node* Find(std::string_view name) const;
  // Shows the page; a name nobody registered is logged and opens nothing.
  bool Show(std::string_view name) const;

 private:
  struct Page {
    Ref<Node> node;
    std::function<void()> open;
  };
  std::map<std::string, Page, std::less<>> screens_;
};

}  // namespace tb
