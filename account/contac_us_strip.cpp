#include "account/contac_us_strip.h"

#include <cstdint>

#include "data/records.h"
#include "engine/http_client.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/communication_center.h"

namespace tb {
namespace {

constexpr char kIconPlaceholder[] = "circle";
const Color kIconTint = Color::Rgba(200, 180, 150);

bool IsWebAddress(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

void DownloadPictureInto(Image& area, const std::string& url, bool opaque_white) {
  if (url.empty()) return;
  if (!IsWebAddress(url)) {
    LogWarn("picture address is not http or https; not fetched");
    return;
  }
  World& world = area.node().world();
  if (!world.has_http()) return;
  // The reply is handled after this call has returned; if the image is gone by then, the reference
  // yields null and the reply is dropped.
  const Ref<Image> target(&area);
  world.http().Get(url, {}, [target, opaque_white](const HttpResponse& response) {
    Image* image = target.get();
    if (!image || !response.ok()) return;
    std::string error;
    const auto decoded = DecodeImage(reinterpret_cast<const uint8_t*>(response.body.data()),
                                     response.body.size(), &error);
    if (!decoded) {
      LogInfo("a downloaded picture cannot be shown (" + error + ")");
      return;
    }
    ShowPicture(*image, *decoded);
    // Changed only after a successful decode, so a failed download leaves a placeholder in its own
    // tint.
    if (opaque_white) image->set_color(Color{});
  });
}

Node* ContacUsStrip::BuildTemplate(Node* parent) {
  Node* row = &ui::AddImage(parent, "contacus", "row", {0, 0}, {840, 140})->node();
  ui::AddImage(row, "image", "", {0, 0}, {840, 140}, Color{0, 0, 0, 0});
  ui::AddImage(row, "icon", kIconPlaceholder, {-340, 0}, {100, 100}, kIconTint);
  ui::AddLabel(row, "waysName", "", {-30, 0}, {480, 110},
               {.size = 42, .color = Color::Rgba(90, 60, 30), .alignment = Alignment::kMiddleLeft});
  AddLocalizedButton(row, "button", "button_blue", 1424, "Open", {320, 0}, {150, 100},
                     {.font_size = 40});
  row->SetActive(false);
  row->AddComponent<ContacUsStrip>();
  return row;
}

void ContacUsStrip::OnCreate() {
  waysName = &node().Get("waysName").Require<Text>();
  button = &node().Get("button").Require<Button>();
  image = &node().Get("image").Require<Image>();
  icon = &node().Get("icon").Require<Image>();
}

void ContacUsStrip::SetData(const contactUsWays& data) {
  // A reused row still carries the listener of its last use. Without this line a row filled twice
  // would call OpenWay twice for one press.
  button->on_click().RemoveAllListeners();
  waysName->set_text(data.name);
  waysUrl = data.url;
  // The listener reads waysUrl at the press and not now, so it follows whatever link the row holds
  // then.
  button->on_click().AddListener(this, [this] { OpenWay(); });
  DownloadPictureInto(*icon, data.icon, /*opaque_white=*/true);
}

void ContacUsStrip::ResetGameObject() {
  image->set_sprite("");
  // A reused row must not show the icon of the way it showed before.
  icon->set_sprite(kIconPlaceholder);
  icon->set_color(kIconTint);
  waysName->set_text("");
  waysUrl.clear();
}

void ContacUsStrip::OpenWay() {
  // The platform opens web and plain mail addresses only, never through a shell.
  if (world().platform().OpenUrl(waysUrl)) return;
  LogWarn("contact link refused: not a web or mail address");
  if (CommunicationCenter* hub = CommunicationCenter::Existing())
    hub->ShowError(Localization::Get(1423, "This link cannot be opened"));
}

}  // namespace tb
