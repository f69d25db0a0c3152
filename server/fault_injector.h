#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tb::server {

enum class FaultKind { kDelay, kHttpStatus, kNotJson, kCode, kDrop };

// What the next `count` requests of one message path get instead of (or, for a delay, before)
// their normal answer.
struct Fault {
  FaultKind kind = FaultKind::kDelay;
  int count = 1;
  int delay_ms = 0;
  int http_status = 500;
  int code = 0;
  std::string msg;
};

std::optional<FaultKind> FaultKindByName(const std::string& name);
const char* FaultKindName(FaultKind kind);

class FaultInjector {
 public:
  // Replaces any fault already set for the path.
  void Set(const std::string& path, Fault fault);
  void Reset();
  void Reset(const std::string& path);
  // The fault for this request, counting it; nullopt when the path has none left.
  std::optional<Fault> Take(const std::string& path);
  std::vector<std::pair<std::string, Fault>> List() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Fault> faults_;
};

}  // namespace tb::server
