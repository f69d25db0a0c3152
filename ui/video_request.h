#pragma once

// How a screen below the advertising folder asks for a rewarded video: the composition root
// fills `show` with the ad dispatcher's ShowVideoAd. Exactly one of the callbacks follows a
// request; unfilled (a test world without ads), every request ends in `no_ad` at once.

#include <functional>
#include <utility>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/world.h"

namespace tb {

struct VideoAsk {
  std::function<void()> finished;
  std::function<void()> skipped;
  std::function<void()> failed;
  std::function<void()> no_ad;
  Ref<Component> owner;  // the callbacks run only while it lives
};

struct VideoRequest {
  std::function<void(VideoAsk)> show;

  static VideoRequest& Current() { return World::Current().Global<VideoRequest>(); }
  static void Show(VideoAsk ask) {
    if (const auto& show = Current().show) {
      show(std::move(ask));
    } else if (ask.no_ad) {
      ask.no_ad();
    }
  }
};

}  // namespace tb
