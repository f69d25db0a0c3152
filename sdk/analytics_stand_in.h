#pragma once

#include <memory>
#include <string>

#include "ads/ad_network.h"
#include "sdk/sdk_thread.h"

namespace tb {

class World;

// The analytics stand-in: what the real service would have reported is written, one JSON object
// a line, to a file (the state folder's analytics.jsonl in the game), on the SDK's own thread:
// the session's start (with the channel) and its end. With the SDK's logging on, each line is
// also logged.
class AnalyticsStandIn final : public AnalyticsSdk {
 public:
  AnalyticsStandIn(World& world, std::string file);
  ~AnalyticsStandIn() override;

  void Start(const std::string& app_key, const std::string& channel_id) override;
  void SetLogEnabled(bool enabled) override { log_enabled_ = enabled; }

  const std::string& file() const { return file_; }
  bool log_enabled() const { return log_enabled_; }
  void Flush() { thread_.Flush(); }

 private:
  void Write(std::string line);

  World& world_;
  std::string file_;
  bool started_ = false;
  bool log_enabled_ = true;  // as the real SDK starts
  double started_at_ = 0;
  SdkThread thread_;  // last: joined first
};

}  // namespace tb
