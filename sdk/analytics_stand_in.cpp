/*
 * Records an analytics session as JSON lines in a file. Start writes the opening line and the
 * destructor the closing one with the session's length; both go through Write, which does the file
 * work on the SDK's thread.
 */
#include "sdk/analytics_stand_in.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <fstream>

#include "common/xdg.h"
#include "engine/log.h"
#include "engine/world.h"
#include "sdk/ad_stand_ins.h"

namespace tb {
namespace {

int64_t UnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

AnalyticsStandIn::AnalyticsStandIn(World& world, std::string file)
    : world_(world), file_(std::move(file)), thread_("analytics") {
  AdStandIns::Of(world).analytics = this;
}

AnalyticsStandIn::~AnalyticsStandIn() {
  // Only a session that really started gets an end line. The world must still be alive here, for
  // its clock and for the AdStandIns record.
  if (started_) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("event");
    writer.String("session_end");
    writer.Key("time");
    writer.Int64(UnixMillis());
    writer.Key("seconds");
    writer.Double(world_.time().real_time - started_at_);
    writer.EndObject();
    Write(buffer.GetString());
    // Waits until the closing line has been handled, before the members are torn down.
    thread_.Flush();
  }
  AdStandIns& stand_ins = AdStandIns::Of(world_);
  // Another instance may have registered since; only our own entry is cleared.
  if (stand_ins.analytics == this) stand_ins.analytics = nullptr;
}

void AnalyticsStandIn::Start(const std::string& app_key, const std::string& channel_id) {
  // One session per object: later calls change nothing. A call with an empty key leaves started_
  // false, so a later one with a key still works.
  if (started_) return;
  if (app_key.empty()) {
    LogError("analytics: no app key configured; nothing is reported");
    return;
  }
  started_ = true;
  started_at_ = world_.time().real_time;
  // The key identifies the app to the service; the record shows only that one was given.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("event");
  writer.String("session_start");
  writer.Key("time");
  writer.Int64(UnixMillis());
  writer.Key("channel");
  writer.String(channel_id.c_str(), static_cast<rapidjson::SizeType>(channel_id.size()));
  writer.EndObject();
  Write(buffer.GetString());
}

void AnalyticsStandIn::Write(std::string line) {
  // Read on the calling thread, so the task works on copies and never touches this object.
  const bool log = log_enabled_;
  thread_.Run([file = file_, line = std::move(line), log] {
    std::string error;
    if (!MakeParentDirectories(file, &error)) {
      LogError("analytics: " + error);
      return;
    }
    std::ofstream out(file, std::ios::app);
    out << line << '\n';
    out.flush();
    // One test covers opening, writing and flushing, since a failure in any of them stays in the
    // stream's state.
    if (!out) {
      LogError("analytics: cannot write " + file);
      return;
    }
    if (log) LogDebug("analytics: " + line);
  });
}

}  // namespace tb
