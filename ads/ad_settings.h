#pragma once

#include <string>

namespace tb {

class Config;

// The app's registrations with the ad networks and the analytics service, fixed per build.
// Lives in the running world; empty until the program installs the adverts.
struct AdSettings {
  std::string admob_app_id;
  std::string admob_rewarded_id;
  std::string admob_interstitial_id;
  std::string admob_banner_id;
  std::string facebook_placement_id;
  std::string ironsource_app_key;
  std::string umeng_app_key;
  std::string umeng_channel = "Tile Bloom";

  static AdSettings FromConfig(const Config& config);
  static AdSettings& Current();
};

}  // namespace tb
