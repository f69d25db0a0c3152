#include "sdk/ad_stand_ins.h"

#include "ads/ad_network.h"
#include "common/xdg.h"
#include "engine/world.h"
#include "sdk/analytics_stand_in.h"
#include "sdk/audience_network_stand_in.h"
#include "sdk/iron_source_stand_in.h"
#include "sdk/mobile_ads_stand_in.h"

namespace tb {

AdStandIns& AdStandIns::Of(World& world) { return world.Global<AdStandIns>(); }

void AdStandIns::Flush() {
  if (google) google->core().thread().Flush();
  if (facebook) facebook->core().thread().Flush();
  if (ironsource) ironsource->core().thread().Flush();
  if (analytics) analytics->Flush();
}

void InstallAdStandIns(World& world, AdBehaviour behaviour, std::string analytics_file) {
  if (analytics_file.empty()) analytics_file = XdgStateDir() + "/analytics.jsonl";
  AdNetworkBridge& bridge = world.Global<AdNetworkBridge>();
  // The factories keep this pointer, so they must not be called after the world is gone;
  // `behaviour` and the file name are copied into them.
  World* w = &world;
  bridge.create_google = [w, behaviour] {
    return std::make_unique<MobileAdsStandIn>(*w, behaviour);
  };
  bridge.create_facebook = [w, behaviour] {
    return std::make_unique<AudienceNetworkStandIn>(*w, behaviour);
  };
  bridge.create_ironsource = [w, behaviour] {
    return std::make_unique<IronSourceStandIn>(*w, behaviour);
  };
  bridge.create_analytics = [w, analytics_file] {
    return std::make_unique<AnalyticsStandIn>(*w, analytics_file);
  };
}

}  // namespace tb
