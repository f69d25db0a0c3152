#pragma once

#include <memory>

#include "ads/ad_network.h"
#include "engine/mono_singleton.h"

namespace tb {

// Starts the analytics SDK when it starts: the analytics key and the channel id, then the SDK's
// own logging off. The game sends no events of its own.
class UmengManager : public MonoSingleton<UmengManager> {
 public:
  AnalyticsSdk* sdk() const { return sdk_.get(); }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  std::unique_ptr<AnalyticsSdk> sdk_;
};

}  // namespace tb
