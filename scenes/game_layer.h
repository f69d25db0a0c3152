#pragma once

#include <string>

namespace tb {

class CommunicationCenter;
class Config;
class ServerLink;
class World;

struct GameLayerOptions {
  // The device helper's report of the screen ("1080x1920"); "unknown" without a window.
  std::string screen_size = "unknown";
};

// The composition root of the game layer: the game, every test fixture, the benchmarks and the
// fuzz targets set the layer up through this one call. On `world` (which must be the current
// world, with its HTTP client, settings and platform in place) it takes the server link's
// address and AES key from `config`, makes the device helper this machine's native helper, and
// puts the adverts in (the ad networks' and analytics' stand-ins with the ad manager), and
// builds the request hub with its panels, hidden, on a node that survives scene loads. The hub
// starts the device helper in its first frame. It also installs the local record of the
// player's counters (LocalData, the kit's resources store) with its link to the hub, and keeps
// the activity pictures the hub downloads, decoded, for the activity pop-up. Returns the hub.
CommunicationCenter* InstallGameLayer(World& world, const Config& config,
                                      const GameLayerOptions& options = {});

// The server link the scenes hand to each screen they build: the installed layer's request hub,
// as the narrow interface screens talk through. Without a layer (a scene built on its own) the
// game plays offline: the link sends nothing and each request reads as failed.
ServerLink& ScreenLink();

}  // namespace tb
