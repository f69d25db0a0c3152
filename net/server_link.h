#pragma once

// What a screen needs of the game server: send a message and await its request, and the short
// notice. The composition root hands it to each screen when the screen is built; screens never
// look the request hub up. Free of the JSON library: the replies' reading stays in the hub.

#include <string>

#include "net/request.h"

namespace tb {

class Object;

class ServerLink {
 public:
  virtual ~ServerLink() = default;

  // Sends `message` for `owner` (the screen's component; it owns the request). While a request
  // of the same screen is pending, the screen ignores its buttons: see Request.
  virtual Request Send(const Object* owner, Message message, RequestArgs args = {}) = 0;
  // Shows `text` in the short notice.
  virtual void ShowError(const std::string& text) = 0;
  // A new request identifier for a granting message, kept by the screen across its retries.
  static std::string NewUuid();
};

}  // namespace tb
