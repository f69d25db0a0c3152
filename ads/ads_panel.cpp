#include "ads/ads_panel.h"

#include "data/activity_pictures.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/ui/layout.h"
#include "net/communication_center.h"

namespace tb {
namespace {

const Activities* ActivityAt(int index) {
  const auto& activities = UserData::activities();
  if (!activities || index < 0 || static_cast<size_t>(index) >= activities->size()) return nullptr;
  return &(*activities)[index];
}

}  // namespace

AdsPanel* AdsPanel::Build(Node* parent) {
  World& world = World::Current();
  Node* root = parent ? parent->AddChild("AdsPanel") : world.CreateNode("AdsPanel");
  root->set_size({1080, 1920});
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kAds);

  Node* shade = root->AddChild("Shade");
  shade->set_size({1080, 1920});
  shade->AddComponent<tb::Image>()->set_color(Color::Rgba(0, 0, 0, 170));

  Node* picture = root->AddChild("Image");
  picture->set_size({900, 1200});
  picture->AddComponent<tb::Image>()->set_preserve_aspect(true);
  Node* link = picture->AddChild("Button");
  link->set_size({900, 1200});
  // Invisible: the picture is what the player sees; this only takes the tap.
  link->AddComponent<tb::Image>()->set_color({1, 1, 1, 0});
  link->AddComponent<Button>();

  Node* close_node = root->AddChild("Close");
  close_node->set_size({120, 120});
  close_node->set_local_position({420, 640, 0});
  close_node->AddComponent<tb::Image>()->set_sprite("button_close");
  close_node->AddComponent<Button>();
  ui::MakeModal(root, "Close");
  // Added last, so it finds its parts when it is created.
  return root->AddComponent<AdsPanel>();
}

void AdsPanel::OnCreate() {
  image = &node().Get("Image").Require<tb::Image>();
  button = &node().Get("Image/Button").Require<Button>();
  close = &node().Get("Close").Require<Button>();
  // Bound once: a click runs each listener once, whatever picture is shown.
  button->on_click().AddListener(this, [this] { OpenLink(); });
  close->on_click().AddListener(this, [this] { ClickcloseButton(); });
}

void AdsPanel::OnEnable() { Assignment(); }

size_t AdsPanel::PictureCount() const { return ActivityPictures::Current().images().size(); }

void AdsPanel::Assignment() {
  const auto& pictures = ActivityPictures::Current().images();
  const bool shown = num >= 0 && static_cast<size_t>(num) < pictures.size() && pictures[num];
  image->set_sprite(shown ? pictures[num]->sprite : "");
  const Activities* activity = ActivityAt(num);
  button->node().SetActive(activity && activity->type != 0);
}

void AdsPanel::OpenLink() {
  const Activities* activity = ActivityAt(num);
  if (!activity || activity->type == 0) return;
  // The platform opens only http and https addresses, without a shell; anything else is refused
  // and logged there.
  world().platform().OpenUrl(activity->jumpUrl);
}

void AdsPanel::ClickcloseButton() {
  if (static_cast<size_t>(num) + 1 < PictureCount()) {
    ++num;
    Assignment();
    return;
  }
  num = 0;
  // The picture goes with the list: the image must not keep a sprite that is freed.
  image->set_sprite("");
  ActivityPictures::Current().Clear();
  // The hub's downloads go too, so a late picture of this list cannot make it ready again.
  if (CommunicationCenter* hub = CommunicationCenter::Existing()) hub->ClearActivityImages();
  node().SetActive(false);
}

}  // namespace tb
