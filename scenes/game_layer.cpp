#include "scenes/game_layer.h"

#include <stdexcept>

#include "engine/config.h"
#include "engine/world.h"
#include "net/communication_center.h"
#include "net/server_link_config.h"
#include "sdk/device_helper.h"
#include "sdk/store_stand_in.h"
#include "shop/store.h"

namespace tb {

CommunicationCenter* InstallGameLayer(World& world, const Config& config,
                                      const GameLayerOptions& options) {
  // The layer's pieces find their world as the current one.
  if (&World::Current() != &world)
    throw std::logic_error("InstallGameLayer: the world is not the current one");
  ServerLinkConfig::UseConfig(config);
  DeviceHelper::Options device;
  device.screen_size = options.screen_size;
  InstallDeviceHelper(world, device);
  InstallStore(world, config, StoreStandIn::Factory(config));
  if (CommunicationCenter* existing = CommunicationCenter::Existing()) return existing;
  return CommunicationCenter::Build();
}

}  // namespace tb
