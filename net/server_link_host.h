#pragma once

#include <string>

#include "engine/component.h"

namespace tb {

// What the transport and the request timers need from the request hub, which sits above them:
// the loading overlay, the notice and the code-9 stop. The hub implements it; they find it with
// FindSingleton<ServerLinkHost>() and never name the hub. Without one (a bare transport), the
// overlay and the notice are simply not shown.
class ServerLinkHost : public Component {
 public:
  // True once the server answered with code 9; never cleared. While set, time-outs show nothing.
  bool ISCode_9 = false;

  virtual void HideLoading() = 0;
  // The short notice.
  virtual void ShowError(const std::string& text) = 0;
};

}  // namespace tb
