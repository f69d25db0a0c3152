#include "ui/picture_download.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/http_client.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/image.h"
#include "engine/world.h"

namespace tb {
namespace {

// The whole picture, centred: a square code in a wide place keeps its shape.
void FitPicture(Image& target) {
  target.set_color(Color{});
  target.set_preserve_aspect(true);
}

// Shows the downloaded bytes in the image; false when they are not a picture.
bool Show(const Ref<Image>& image, const std::string& url, const std::string& bytes) {
  std::string error;
  const auto decoded =
      DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
  if (!decoded) {
    LogInfo("Picture download: " + url + " is not a picture (" + error + ")");
    return false;
  }
  if (Image* target = image.get()) {
    FitPicture(*target);
    ShowPicture(*target, *decoded, url);
  }
  return true;
}

// The address to fetch now, or "" when there is none to fetch.
std::string AddressOf(const PictureDownload& what) {
  std::string url = what.url ? what.url() : std::string();
  if (!url.empty() && !IsBrowsableUrl(url)) {
    LogWarn("Picture download: the address is not http or https; not fetched");
    url.clear();
  }
  return url;
}

}  // namespace

void DownloadPicturesFromUrl(Component* owner, PictureDownload what, Ref<Image> image) {
  World& world = owner->world();
  const std::string url = AddressOf(what);
  if (url.empty()) return;
  // Shown already, on this screen or another: the kept picture serves without a download.
  if (const std::string kept = Sprites(world).PictureOf(url); !kept.empty()) {
    if (Image* target = image.get()) {
      FitPicture(*target);
      target->set_sprite(kept);
    }
    return;
  }
  if (!world.has_http()) return;
  const Ref<Component> who(owner);
  world.http().Get(url, {}, [who, what, image, url](const HttpResponse& response) {
    Component* component = who.get();
    // The screen was hidden meanwhile: its downloads end with it.
    if (!component || !component->is_active_and_enabled()) return;
    // The area was given another address meanwhile (a pooled row reused for another entry):
    // this picture is no longer the one to show, and its retry is the new address's business.
    if (what.url && what.url() != url) return;
    if (response.ok() && Show(image, url, response.body)) return;
    if (!what.retry) return;
    component->Invoke([component, what, image] { DownloadPicturesFromUrl(component, what, image); },
                      what.retry_seconds);
  });
}

}  // namespace tb
