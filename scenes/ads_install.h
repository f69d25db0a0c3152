#pragma once

namespace tb {

class Config;
class World;

// Puts the adverts into the running game: the ad and analytics settings from `config`, the
// desktop's stand-ins of the ad networks and of analytics behind the SDK bridge (behaving as the
// "ads_*" keys say), and the ad manager and the analytics starter, which survive scene loads, so
// the networks start loading at once and the first request can find a video.
void InstallAds(World& world, const Config& config);

}  // namespace tb
