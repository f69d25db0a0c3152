/*
 * Counts game time down in fixed steps and, at zero, adds a life to the ResourcesKeeper and starts
 * the next period.
 */
#include "kit/resources/lives_counter.h"

#include "engine/world.h"
#include "kit/resources/resources_keeper.h"

namespace tb {
namespace {

struct CreationHook {
  KitHook<void(LivesCounter&)> hook;
};

}  // namespace

LivesCounter::LivesCounter() { UseFixedUpdate(); }

LivesCounter* LivesCounter::Find() { return World::Current().FindComponent<LivesCounter>(true); }

KitHook<void(LivesCounter&)>& LivesCounter::creation_hook() {
  return World::Current().Global<CreationHook>().hook;
}

bool LivesCounter::full() const { return ResourcesKeeper::Current().lives_full(); }

void LivesCounter::OnCreate() { creation_hook().Call(*this); }

void LivesCounter::OnFixedUpdate() {
  if (!running()) return;
  remaining_ -= world().time().fixed_delta;
  // Repeated subtraction leaves rounding residue; the tolerance keeps a tiny positive rest from
  // costing one more step.
  if (remaining_ > 1e-9) return;
  ResourcesKeeper::Current().AddLife();
  remaining_ = period_;
  life_added.Invoke();
}

}  // namespace tb
