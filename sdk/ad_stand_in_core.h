#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "sdk/sdk_thread.h"

namespace tb {

class Config;
class World;

// How the stand-in networks behave, for demos and tests. From the configuration keys
// "ads_fill_rate" (0..1: the share of loads that get an advert), "ads_load_seconds" (real time a
// load takes), "ads_video_seconds" (length of a video or interstitial), "ads_viewer" ("player":
// the person at the screen closes it; "watch": the viewer watches to the end and closes;
// "close_early": the viewer closes halfway) and "ads_seed" (the random fill; 0 picks one).
struct AdBehaviour {
  enum class Viewer { kPlayer, kWatchToEnd, kCloseEarly };
  double fill_rate = 1;
  double load_seconds = 1.5;
  double video_seconds = 5;
  Viewer viewer = Viewer::kPlayer;
  uint32_t seed = 0;

  // A value that cannot be read is logged, naming its key, and the default above is kept.
  static AdBehaviour FromConfig(const Config& config);
};

// What the three ad stand-ins share: the network's event thread, its behaviour and counters, the
// load latency (timed on the main thread by the world's real clock, so the manual clock drives it
// in tests) and the advert's screen.
class AdStandInCore {
 public:
  AdStandInCore(World& world, std::string network, AdBehaviour behaviour);

  World& world() const { return world_; }
  const std::string& network() const { return network_; }
  AdBehaviour& behaviour() { return behaviour_; }
  SdkThread& thread() { return thread_; }

  // `done(filled)` on the main thread once the load latency has passed; nothing when `alive` is
  // gone by then (the object that asked was dropped). `alive` must keep this core alive. `kind`
  // names the advert for the counts ("rewarded", "interstitial", "banner").
  void AfterLoad(const std::string& kind, std::weak_ptr<void> alive,
                 std::function<void(bool filled)> done);
  // Runs `event` on the network's thread.
  void Deliver(std::function<void()> event) { thread_.Run(std::move(event)); }

  struct Video {
    std::string kind;                       // "Rewarded video", "Interstitial"
    std::function<void()> completed = {};   // played to its end (main thread)
    std::function<void(bool)> closed = {};  // closed, with whether it had completed (main thread)
  };
  // Puts the advert's full-screen panel on top: the network's name, a countdown, a close button.
  void ShowVideo(Video video);

  // Loads asked for, of one kind of advert; adverts shown.
  int loads(const std::string& kind) const;
  int shows() const { return shows_; }

  // Set by the SDK's initialisation; loads before it fail.
  bool initialized = false;

 private:
  World& world_;
  std::string network_;
  AdBehaviour behaviour_;
  std::mt19937 random_;
  std::map<std::string, int> loads_;
  int shows_ = 0;
  SdkThread thread_;  // last: joined first
};

}  // namespace tb
