/*
 * Keeps the game's working counters in step with the server's player record. While it exists,
 * LocalData offers itself to the resources keeper as the store to count in, and gives new lives
 * counters their timing. A sync goes through Refresh(): send the request over PlayerRecordLink,
 * wait until the reply is stored in UserData, then copy it with updateUserInfo(), repeating while
 * that returns false.
 */
#include "data/local_data.h"

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/mono_singleton.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "kit/resources/lives_counter.h"

namespace tb {

PlayerRecordLink& PlayerRecordLink::Current() {
  return World::Current().Global<PlayerRecordLink>();
}

LocalData* LocalData::Instance() { return FindSingleton<LocalData>(); }

LocalData* LocalData::Install() {
  if (LocalData* existing = Instance()) return existing;
  World& world = World::Current();
  Node* node = world.CreateNode("LocalData");
  world.DontDestroyOnLoad(node);
  auto* local = node->AddComponent<LocalData>();
  world.SingletonSlot<LocalData>() = local;
  return local;
}

void LocalData::OnCreate() {
  ResourcesKeeper::Current().Use(this);
  LivesCounter::creation_hook().Set(
      this, [this](LivesCounter& counter) { OnLivesCounterCreated(counter); });
}

void LocalData::OnDestroy() {
  // The keeper must not count in a record that is gone; it goes back to its own.
  ResourcesKeeper& keeper = ResourcesKeeper::Current();
  // The cast compares the ResourceCounts part of this object, the address the keeper holds. A
  // keeper that has since moved to another store is left alone.
  if (&keeper.counts() == static_cast<ResourceCounts*>(this)) keeper.Use(nullptr);
}

void LocalData::OnLivesCounterCreated(LivesCounter& counter) {
  const auto& record = UserData::userinfo();
  // Leaving here keeps "TTtime" at 0, so a later counter can still take the countdown once a
  // record exists.
  if (!record) return;
  counter.set_period_seconds(record->recoverTime);
  Settings& settings = world().settings();
  if (settings.GetInt(kTTtime, 0) == 0) {
    counter.set_remaining_seconds(record->tlCountDown);
    settings.SetInt(kTTtime, 1);
  }
}

void LocalData::SynchronousData() { StartRoutine(Refresh()); }

Routine LocalData::Refresh() {
  ++refreshes_running_;
  // Lives missing while the server names no countdown: ask again until it names one or the
  // lives are full.
  for (;;) {
    PlayerRecordLink& link = PlayerRecordLink::Current();
    if (!link.request || !link.passed) {
      LogError("LocalData: no player record link is set up; nothing is refreshed");
      break;
    }
    link.request();
    // The link is looked up again at each check, so no reference to it is held across frames.
    co_await WaitUntil(this, [] {
      const PlayerRecordLink& l = PlayerRecordLink::Current();
      return l.passed && l.passed();
    });
    if (updateUserInfo()) break;
  }
  --refreshes_running_;
}

bool LocalData::updateUserInfo() {
  const auto& r = UserData::userinfo();
  // No record counts as settled; false would make Refresh() send requests without end.
  if (!r) return true;
  gameNode = r->gameNode;
  heartNum = r->heartNum;
  heartContainer = r->heartContainer;
  bool settled = true;
  // With 3 of 5 lives and a countdown of 120, an existing lives counter is set to 120 and the
  // result is true. With 3 of 5 and a countdown of 0 the result is false and Refresh() asks again.
  // With 5 of 5 the countdown is ignored.
  if (r->tlCountDown > 0 && heartNum < heartContainer) {
    tlCountDown = r->tlCountDown;
    if (LivesCounter* counter = LivesCounter::Find()) counter->set_remaining_seconds(tlCountDown);
  } else if (heartNum < heartContainer) {
    settled = false;
  } else {
    LogDebug("體力已滿");
  }
  // These are copied in the unsettled case too, so only the countdown is still awaited.
  balance = r->balance;
  coin = r->coin;
  multicolorCandy = r->multicolorCandy;
  stripes = r->stripes;
  marmalade = r->marmalade;
  extraMoves = r->extraMoves;
  extraTime = r->extraTime;
  bomb = r->bomb;
  freeMove = r->freeMove;
  explodeArea = r->explodeArea;
  return settled;
}

void LocalData::CloseSelf(Node* obj) {
  if (obj) obj->SetActive(false);
}

}  // namespace tb
