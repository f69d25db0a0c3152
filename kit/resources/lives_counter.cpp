/*
 * Passes a screen's lives counter through to the countdown that ResourcesKeeper holds, and calls
 * the world's creation hook from OnCreate.
 */
#include "kit/resources/lives_counter.h"

#include "engine/world.h"
#include "kit/resources/resources_keeper.h"

namespace tb {
namespace {

// A type of its own gives the hook its own entry among the world's globals.
struct CreationHook {
  KitHook<void(LivesCounter&)> hook;
};

}  // namespace

LivesCounter* LivesCounter::Find() { return World::Current().FindComponent<LivesCounter>(true); }

KitHook<void(LivesCounter&)>& LivesCounter::creation_hook() {
  return World::Current().Global<CreationHook>().hook;
}

LivesCountdown& LivesCounter::countdown() { return ResourcesKeeper::Current().lives_countdown(); }

void LivesCounter::OnCreate() { creation_hook().Call(*this); }

}  // namespace tb
