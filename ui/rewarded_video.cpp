/*
 * Forwards each request to one showing function shared by the whole program. It sits in a
 * function-local static, built on first use, so Install works even during the start-up of other
 * statics.
 */
#include "ui/rewarded_video.h"

#include <utility>

#include "engine/log.h"

namespace tb {
namespace {

RewardedVideo::Shower& Slot() {
  static RewardedVideo::Shower shower;
  return shower;
}

}  // namespace

void RewardedVideo::Install(Shower shower) { Slot() = std::move(shower); }

bool RewardedVideo::Installed() { return static_cast<bool>(Slot()); }

void RewardedVideo::Show(Component* owner, Action finished, Action no_ad) {
  if (!Slot()) {
    LogError("rewarded video asked for, but no video source is installed");
    if (no_ad) no_ad();
    return;
  }
  Slot()(owner, std::move(finished), std::move(no_ad));
}

}  // namespace tb
