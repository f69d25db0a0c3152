/*
 * Fetches a picture over HTTP, decodes it and shows it in an image, as a routine bound to an
 * owner. Each round asks for the address anew, sends one request and waits until the callback has
 * filled a shared record. A failed request or a body that is no picture ends the routine or, with
 * retry set, leads to another round after a pause.
 */
#include "account/picture_download.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/http_client.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/image.h"
#include "engine/world.h"

namespace tb {
namespace {

struct Attempt {
  bool done = false;
  bool ok = false;
  std::string body;
};

}  // namespace

Routine DownloadPicturesFromUrlCoroutineFunc(const Object* owner, PictureDownload what,
                                             Ref<Image> image) {
  World& world = World::Current();
  for (;;) {
    const std::string url = what.url ? what.url() : std::string();
    if (url.empty()) co_return;
    if (!IsBrowsableUrl(url)) {
      LogWarn("Picture download: the address is not http or https; not fetched");
      co_return;
    }
    if (!world.has_http()) co_return;
    // Shared by the callback and the wait, so a reply that comes after the routine has ended still
    // writes to live memory.
    auto attempt = std::make_shared<Attempt>();
    world.http().Get(url, {}, [attempt](const HttpResponse& response) {
      attempt->done = true;
      attempt->ok = response.ok();
      if (attempt->ok) attempt->body = response.body;
    });
    co_await WaitUntil(owner, [attempt] { return attempt->done; });
    if (attempt->ok) {
      std::string error;
      const auto decoded = DecodeImage(reinterpret_cast<const uint8_t*>(attempt->body.data()),
                                       attempt->body.size(), &error);
      if (decoded) {
        // The image may have gone during the download; the picture is then dropped.
        if (Image* target = image.get()) {
          target->set_color(Color{});
          ShowPicture(*target, *decoded);
        }
        co_return;
      }
      LogInfo("Picture download: " + url + " is not a picture (" + error + ")");
    }
    if (!what.retry) co_return;
    co_await WaitSeconds{what.retry_seconds};
  }
}

}  // namespace tb
