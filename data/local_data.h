#pragma once

// The client's working copy of the player's counters (lives, coins, boosts, level) between
// server contacts. The counters themselves are the kit's resources keeper's (counts(): one copy,
// each announcing its changes), so the board, the lives counter, the labels and the menus read
// and change the same values; SynchronousData() replaces them with the server's player record,
// which stays the authority.
//
// One per game: installed by the game layer on a node that survives scene loads, so the counts
// of one start-up carry through every reload of the game scene. Nothing is stored on the device;
// every launch starts at zero until the start-up's first sync.
//
// The lives countdown's first remaining time: the start-up sets the setting "TTtime" to 0; the
// first lives counter created afterwards takes the record's tlCountDown and sets "TTtime" to 1.
// The countdown is the world's, so later counters (after a reload of the game scene) show the
// same countdown, which ran on meanwhile.

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "kit/resources/resources_keeper.h"

namespace tb {

class Node;
class LivesCounter;

// How the sync reaches the server's player record ("/userCenter/userInfo"); set by the game
// layer to the request hub. Lives in the running world.
struct PlayerRecordLink {
  // Where one request stands: on its way, its accepted reply stored (UserData::userinfo()), or
  // ended without a record (refused, or failed for good).
  enum class Reply { kWaiting, kStored, kNotStored };
  // Sends one request and answers where that request stands; each sync waits for its own
  // request, not for the last one sent.
  std::function<std::function<Reply()>()> request;

  static PlayerRecordLink& Current();
};

class LocalData : public Component {
 public:
  static constexpr char kTTtime[] = "TTtime";

  int uid = 0;
  std::string tpicon;
  std::string tpname;
  // Reset to 0 by the level start.
  int OpportunityNumber = 0;

  // The player's counters (heartNum, coin, gameNode, ...): the keeper's, named as the record
  // names them.
  static ResourceCounts& counts() { return ResourcesKeeper::Current().counts(); }

  // The one in the loaded scene (kept once found); nullptr when there is none: it is never made
  // here, since only the game layer knows where it belongs.
  static LocalData* Instance();
  // Makes the game's LocalData on its own node that survives scene loads (or returns the one
  // already there).
  static LocalData* Install();

  // Starts a refresh and returns at once: fetch the player record, wait (each frame, no limit)
  // until it is stored, copy it. Several may run at once; each copies once its request passed.
  void SynchronousData();
  // Copies UserData::userinfo() into the counters (nothing when there is no record yet).
  // Returns false when lives are missing and the server named no countdown (the refresh then
  // asks again).
  bool updateUserInfo();
  // Hides `obj` (buttons of the layouts close their screens through this).
  void CloseSelf(Node* obj);

  // Running refreshes (for the screens that wait on one and for tests).
  int refreshes_running() const { return refreshes_running_; }

 protected:
  void OnCreate() override;

 private:
  Routine Refresh();
  void OnLivesCounterCreated(LivesCounter& counter);

  int refreshes_running_ = 0;
};

}  // namespace tb
