#pragma once

// What the screens that wait for a hub message need to know: it ends either accepted (its
// state Passed) or refused (the hub has shown its notice and hidden the loading panel while the
// state still reads Communicating). Waiting for Passed alone would keep a refused claim's
// button blocked for good.

#include "net/communicate_state.h"

namespace tb {

// Whether the message sent last has its answer, accepted or not.
bool ReplyArrived(CommunicateState state);

}  // namespace tb
