/*
 * Judges from a message's state and the hub's loading panel whether a waiting screen may go on.
 */
#include "net/reply_wait.h"

#include "engine/node.h"
#include "net/communication_center.h"

namespace tb {

bool ReplyArrived(CommunicateState state) {
  if (state == CommunicateState::Passed) return true;
  // A missing hub or panel counts as answered, so no screen waits on it forever.
  const CommunicationCenter* hub = CommunicationCenter::Existing();
  return !hub || !hub->LoadingPanel || !hub->LoadingPanel->active_in_hierarchy();
}

}  // namespace tb
