#pragma once

// Pictures from the server shown in an image area (way icons, the invitation picture, the
// player's picture and WeChat QR code, the shop's product pictures). Only http and https addresses
// are fetched; an empty one fetches nothing. The area keeps the picture it had until a download
// arrives and decodes, so a failure never leaves it blank. A download belongs to `owner`: a reply
// that arrives after the owner was hidden is dropped, and no retry is made for it; so is one whose
// address the `url` function no longer gives.

#include <functional>
#include <string>

#include "engine/object.h"

namespace tb {

class Component;
class Image;

struct PictureDownload {
  // Asked afresh at each attempt (a record re-read may bring a new address).
  std::function<std::string()> url;
  // Tries again after a failure, `retry_seconds` later, for as long as the routine lives.
  bool retry = true;
  double retry_seconds = 2;
};

void DownloadPicturesFromUrl(Component* owner, PictureDownload what, Ref<Image> image);

}  // namespace tb
