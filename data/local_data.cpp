/*
 * Copies the server's player record into the counters the game shares, and sets up lives counters
 * from the same record. A sync runs as a routine that sends one request through the link, polls it
 * once a frame and then copies what was stored. It goes round again while lives are missing and
 * the record names no countdown. The creation hook runs apart from this and reads whatever record
 * is there at that moment.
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
  LivesCounter::creation_hook().Set(
      this, [this](LivesCounter& counter) { OnLivesCounterCreated(counter); });
}

void LocalData::OnLivesCounterCreated(LivesCounter& counter) {
  const auto& record = UserData::userinfo();
  // Without a record the setting stays 0, so a counter created later can still take the first
  // remaining time.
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
  // Paired with the decrement after the loop, so leave the loop by break; a co_return would keep
  // the count raised.
  ++refreshes_running_;
  // Lives missing while the server names no countdown: ask again until it names one or the
  // lives are full.
  for (;;) {
    PlayerRecordLink& link = PlayerRecordLink::Current();
    if (!link.request) {
      LogError("LocalData: no player record link is set up; nothing is refreshed");
      break;
    }
    using Reply = PlayerRecordLink::Reply;
    // An empty function returned here skips the wait and ends the refresh just as kNotStored does.
    const std::function<Reply()> sent = link.request();
    while (sent && sent() == Reply::kWaiting) co_await NextFrame{};
    if (!sent || sent() == Reply::kNotStored) {
      // The hub has told the player; the figures stay as they were until the next sync.
      LogWarn("LocalData: the player record was not read again; the shown figures stay");
      break;
    }
    if (updateUserInfo()) break;
  }
  --refreshes_running_;
}

bool LocalData::updateUserInfo() {
  const auto& r = UserData::userinfo();
  // True here ends the refresh loop; false would make it ask again.
  if (!r) return true;
  ResourceCounts& c = counts();
  c.gameNode = r->gameNode;
  c.heartNum = r->heartNum;
  c.heartContainer = r->heartContainer;
  bool settled = true;
  if (r->tlCountDown > 0 && c.heartNum < c.heartContainer) {
    c.tlCountDown = r->tlCountDown;
    // The world's countdown, shown or not: a counter made later shows it as it ran on.
    ResourcesKeeper::Current().lives_countdown().set_remaining_seconds(c.tlCountDown);
  } else if (c.heartNum < c.heartContainer) {
    // With 3 of 5 lives and tlCountDown 0 the result is false, yet the counts below are still
    // copied.
    settled = false;
  } else {
    LogDebug("體力已滿");
  }
  c.balance = r->balance;
  c.coin = r->coin;
  c.multicolorCandy = r->multicolorCandy;
  c.stripes = r->stripes;
  c.marmalade = r->marmalade;
  c.extraMoves = r->extraMoves;
  c.extraTime = r->extraTime;
  c.bomb = r->bomb;
  c.freeMove = r->freeMove;
  c.explodeArea = r->explodeArea;
  return settled;
}

void LocalData::CloseSelf(Node* obj) {
  if (obj) obj->SetActive(false);
}

}  // namespace tb
