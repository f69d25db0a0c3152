#pragma once

#include <string>

#include "sdk/ad_stand_in_core.h"

namespace tb {

class AnalyticsStandIn;
class AudienceNetworkStandIn;
class IronSourceStandIn;
class MobileAdsStandIn;
class World;

// The stand-ins of the running world, once their adapters have made them (nullptr before and
// after), so tests and tools can script them and wait for their threads.
struct AdStandIns {
  MobileAdsStandIn* google = nullptr;
  AudienceNetworkStandIn* facebook = nullptr;
  IronSourceStandIn* ironsource = nullptr;
  AnalyticsStandIn* analytics = nullptr;

  static AdStandIns& Of(World& world);
  // Waits until every event handed to the stand-ins' threads has been delivered.
  void Flush();
};

// Sets the world's ad network bridge to the desktop stand-ins, behaving as `behaviour` says. The
// analytics stand-in writes its events to `analytics_file` (empty: analytics.jsonl in the state
// folder).
void InstallAdStandIns(World& world, AdBehaviour behaviour, std::string analytics_file = {});

}  // namespace tb
