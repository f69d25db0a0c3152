/*
 * Keeps one planned fault per message path, which requests use up one count at a time. One mutex
 * guards the table, and callers get copies, so nothing they hold changes later. Both name
 * functions search the same array, so a new kind needs its row there to be found.
 */
#include "server/fault_injector.h"

namespace tb::server {
namespace {

struct KindName {
  FaultKind kind;
  const char* name;
};
const KindName kKindNames[] = {{FaultKind::kDelay, "delay"},
                               {FaultKind::kHttpStatus, "status"},
                               {FaultKind::kNotJson, "notJson"},
                               {FaultKind::kCode, "code"},
                               {FaultKind::kDrop, "drop"}};

}  // namespace

std::optional<FaultKind> FaultKindByName(const std::string& name) {
  for (const KindName& k : kKindNames) {
    if (name == k.name) return k.kind;
  }
  return std::nullopt;
}

const char* FaultKindName(FaultKind kind) {
  for (const KindName& k : kKindNames) {
    if (kind == k.kind) return k.name;
  }
  return "?";
}

void FaultInjector::Set(const std::string& path, Fault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A count of zero or less removes the entry, so a stored fault has at least one use left, which
  // Take() relies on.
  if (fault.count <= 0) {
    faults_.erase(path);
  } else {
    faults_[path] = std::move(fault);
  }
}

void FaultInjector::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

void FaultInjector::Reset(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.erase(path);
}

std::optional<Fault> FaultInjector::Take(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (faults_.empty()) return std::nullopt;  // the usual case costs one lock
  auto it = faults_.find(path);
  if (it == faults_.end()) return std::nullopt;
  // Copied before the decrement: a fault with count 1 is returned with count 1, and its entry is
  // gone.
  Fault taken = it->second;
  if (--it->second.count <= 0) faults_.erase(it);
  return taken;
}

std::vector<std::pair<std::string, Fault>> FaultInjector::List() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {faults_.begin(), faults_.end()};
}

}  // namespace tb::server
