/*
 * Keeps two canvases alive across scene loads. LoaingCanvas::Build makes the node with its update
 * panel, and OnCreate either takes the shared slot or destroys the node when another canvas holds
 * it. The one that stays lends its update panel to the request hub until OnDestroy takes it back.
 * Picture queries go on to ActivityPictures, and background loads are left in UserData::async.
 */
#include "startup/loaing_canvas.h"

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"
#include "net/communication_center.h"
#include "startup/update_panel.h"

namespace tb {
namespace {

// The surviving canvas, kept in the running world.
struct LoaingCanvasSlot {
  Ref<LoaingCanvas> canvas;
};

// Returned by reference, because OnCreate stores the surviving canvas through it.
Ref<LoaingCanvas>& Slot() { return World::Current().Global<LoaingCanvasSlot>().canvas; }

}  // namespace

LoaingCanvas* LoaingCanvas::Build() {
  Node* root = World::Current().CreateNode("LoaingCanvas");
  root->set_size({1080, 1920});
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kLoading);
  // Must come before the component is added: OnCreate searches for this panel and throws without
  // it.
  UpdatePanel::Build(root);
  return root->AddComponent<LoaingCanvas>();
}

LoaingCanvas* LoaingCanvas::THIS() { return Slot().get(); }

void LoaingCanvas::OnCreate() {
  // A duplicate leaves before touching the singleton, the slot or the hub's callback, so the first
  // canvas keeps them all.
  if (LoaingCanvas* kept = THIS(); kept && kept != this) {
    node().Destroy();
    return;
  }
  MonoSingleton::OnCreate();
  Slot() = this;
  World& w = world();
  w.platform().SetKeepScreenOn(true);
  Node* root = &node();
  while (root->parent()) root = root->parent();
  w.DontDestroyOnLoad(root);

  update_panel_ = node().GetComponentInChildren<UpdatePanel>(/*include_inactive=*/true);
  if (!update_panel_) throw std::logic_error("LoaingCanvas: no UpdatePanel under " + node().Path());
  // A start refused for an old app version opens this canvas's update panel.
  if (CommunicationCenter* hub = CommunicationCenter::Existing()) {
    // The hub may keep the callback longer than the panel lives, so it holds a Ref and does
    // nothing once the panel is gone.
    const Ref<UpdatePanel> panel = update_panel_;
    hub->update_required = [panel](const std::string& msg, const std::string& url) {
      if (UpdatePanel* p = panel.get()) p->Show(msg, url);
    };
  } else {
    LogWarn("LoaingCanvas: no request hub; an update request shows the hub's default panel");
  }
}

void LoaingCanvas::OnDestroy() {
  // A duplicate being destroyed is not the one in the slot and must not remove the survivor's
  // callback.
  if (THIS() != this) return;
  // Without its panel the hub goes back to its own way of asking for the update.
  if (CommunicationCenter* hub = CommunicationCenter::Existing()) hub->update_required = nullptr;
}

UpdatePanel* LoaingCanvas::update_panel() const { return update_panel_.get(); }

Node* LoaingCanvas::AdsPanel() const { return node().FindChild("AdsPanel"); }

const std::vector<std::optional<ActivityPicture>>& LoaingCanvas::images() const {
  return ActivityPictures::Current().images();
}

bool LoaingCanvas::Isreday() const { return ActivityPictures::Current().Isreday(); }

void LoaingCanvas::LoadScene(const std::string& name) {
  // A later call replaces the handle kept here.
  UserData::async() = world().scenes().LoadAsync(name);
}

void LoaingCanvas::showadspanel() {
  if (Node* panel = AdsPanel()) {
    panel->SetActive(true);
    return;
  }
  LogWarn("LoaingCanvas: no activity pop-up to show");
}

LoadCanvas* LoadCanvas::Build() {
  Node* root = World::Current().CreateNode("LoadCanvas");
  root->set_size({1080, 1920});
  root->AddComponent<Canvas>();
  return root->AddComponent<LoadCanvas>();
}

void LoadCanvas::OnCreate() {
  // Climbs to the topmost parent, so the whole tree holding this canvas survives.
  Node* root = &node();
  while (root->parent()) root = root->parent();
  world().DontDestroyOnLoad(root);
}

}  // namespace tb
