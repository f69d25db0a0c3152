/*
 * Copies the ad and analytics keys from the configuration into a settings record, and keeps one
 * shared record and one SDK bridge per running world.
 */
#include "ads/ad_settings.h"

#include "ads/ad_network.h"
#include "engine/config.h"
#include "engine/world.h"

namespace tb {

// Returns a fresh record and leaves Current() untouched; storing it is up to the caller.
AdSettings AdSettings::FromConfig(const Config& config) {
  AdSettings settings;
  settings.admob_app_id = config.Get("admob_app_key");
  settings.admob_rewarded_id = config.Get("admob_rewarded_id");
  settings.admob_interstitial_id = config.Get("admob_interstitial_id");
  settings.admob_banner_id = config.Get("admob_banner_id");
  settings.facebook_placement_id = config.Get("facebook_ads_placement");
  settings.ironsource_app_key = config.Get("ironsource_app_key");
  settings.umeng_app_key = config.Get("umeng_app_key");
  // Without the key, the default channel stays.
  if (config.Has("umeng_channel")) settings.umeng_channel = config.Get("umeng_channel");
  return settings;
}

AdSettings& AdSettings::Current() { return World::Current().Global<AdSettings>(); }

AdNetworkBridge& AdNetworkBridge::Current() { return World::Current().Global<AdNetworkBridge>(); }

}  // namespace tb
