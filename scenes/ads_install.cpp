#include "scenes/ads_install.h"

#include "ads/ad_settings.h"
#include "ads/ads_manager.h"
#include "ads/umeng_manager.h"
#include "engine/config.h"
#include "engine/node.h"
#include "engine/world.h"
#include "sdk/ad_stand_ins.h"

namespace tb {

void InstallAds(World& world, const Config& config) {
  AdSettings::Current() = AdSettings::FromConfig(config);
  InstallAdStandIns(world, AdBehaviour::FromConfig(config));
  AdsManager::Instance();
  world.DontDestroyOnLoad(&UmengManager::Instance()->node());
}

}  // namespace tb
