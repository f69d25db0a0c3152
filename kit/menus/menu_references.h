#pragma once

// The kit's references to the screens around a level: the menus by role (each found under its
// documented object name), the loading panel, the tutorials object and the dark background that
// lies behind an open menu. One per game scene, on "CanvasGlobal"; the menus the kit builds
// itself are registered by BuildLevelMenus, the screens of later features (the shops, the
// reward panels) register theirs with Register.
//
// Showing a menu shows the dark background with it; hiding the last shown menu hides the
// background again. HideAllMenus hides every registered menu, the background included (the
// loading panel and the tutorials are not menus and keep their state).

#include <array>
#include <functional>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

class Node;

enum class MenuRole {
  kPrePlay,   // the level goal banner before play
  kMenuPlay,  // level start
  kMenuPause,
  kSettings,
  kMenuComplete,
  kMenuFailed,
  kPreFailed,  // the continue offer
  kMenuPreGameOver,
  kMenuGameOver,
  kGemsShop,  // the coins shop, "ShopPanel"
  kLiveShop,
  kBoostShop,
  kBoostInfo,
  kReward,
  kNewRewardPanel,
  kNoMoreMatches,
  kLanguagePanel,
  kAccount,
  kPreComplete,  // the won level's banner
};
inline constexpr int kMenuRoleCount = static_cast<int>(MenuRole::kPreComplete) + 1;

// The object name a role's menu has in the scene ("MenuPlay", "LiveShop", ...).
std::string_view MenuName(MenuRole role);

class MenuReferences : public Component {
 public:
  // The references of the loaded scene; nullptr when it has none (never made on first use).
  static MenuReferences* Instance();

  // Records `menu` (its name must be the role's) as the role's menu. Throws std::logic_error
  // for a node under another name.
  void Register(MenuRole role, Node* menu);
  // The role's menu; nullptr when none is registered or it is gone.
  Node* Menu(MenuRole role) const;
  // The same, failing loudly with the menu's name.
  Node& Get(MenuRole role) const;
  // The role of a registered menu node, if it is one.
  bool IsMenu(const Node* node) const;

  void Show(MenuRole role);
  void Hide(MenuRole role);
  bool IsShown(MenuRole role) const;
  void HideAllMenus();
  // Any registered menu shown, banners (the goal banner, "NoMoreMatches") aside: they lie over
  // the board without the dark background.
  bool AnyMenuShown() const;

  Node* loading_panel() const { return loading_panel_.get(); }
  void set_loading_panel(Node* panel) { loading_panel_ = panel; }
  void ShowLoading(bool shown);
  // Shows the loading panel until `done` holds (checked once per frame; a retried level waits
  // for its scene load this way). Showing again replaces the wait.
  void ShowLoadingUntil(std::function<bool()> done);
  Node* tutorials() const { return tutorials_.get(); }
  void set_tutorials(Node* tutorials) { tutorials_ = tutorials; }
  Node* dark_background() const { return dark_background_.get(); }
  void set_dark_background(Node* background) { dark_background_ = background; }

 protected:
  void OnUpdate() override;

 private:
  Routine LoadingUntil(std::function<bool()> done);

  std::array<Ref<Node>, kMenuRoleCount> menus_;
  RoutineHandle loading_wait_;
  Ref<Node> loading_panel_;
  Ref<Node> tutorials_;
  Ref<Node> dark_background_;
};

}  // namespace tb
