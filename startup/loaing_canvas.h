#pragma once

// The canvases of the start scene that live for the whole run.
//
// LoaingCanvas: made with the start scene, it keeps the screen awake and survives every scene
// load; a second copy (the start scene loaded again) removes itself at once, so the first one's
// activity pictures and ready flag stay. It holds the update panel of a start refused for an
// old app version, the slot of the activity pop-up (AdsPanel, built under it by the game layer
// when the map first shows it), the activity pictures (kept decoded in ActivityPictures, which
// the pop-up reads), and the background scene loads of the level menus.
//
// LoadCanvas: a canvas whose only behaviour is to survive scene loads.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/activity_pictures.h"
#include "engine/mono_singleton.h"
#include "engine/object.h"

namespace tb {

class Node;
class UpdatePanel;

class LoaingCanvas : public MonoSingleton<LoaingCanvas> {
 public:
  // "LoaingCanvas" as a root, with its update panel.
  static LoaingCanvas* Build();

  // The one loading canvas that stays alive (process-wide); nullptr before the first.
  static LoaingCanvas* THIS();

  // The activity pop-up; the child "AdsPanel" when the advertising screens built one.
  Node* AdsPanel() const;
  const std::vector<std::optional<ActivityPicture>>& images() const;
  bool Isreday() const;

  // Starts loading `name` in the background; the running load is kept in UserData.async.
  void LoadScene(const std::string& name);
  // Shows the activity pop-up (when it exists).
  void showadspanel();

  UpdatePanel* update_panel() const;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Ref<UpdatePanel> update_panel_;
};

class LoadCanvas : public Component {
 public:
  // "LoadCanvas" as a root.
  static LoadCanvas* Build();

 protected:
  void OnCreate() override;
};

}  // namespace tb
