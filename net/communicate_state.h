#pragma once

namespace tb {

// State of one server message. NotPassed is declared for the protocol's sake; nothing sets it.
enum class CommunicateState { Communicating = 0, Passed = 1, NotPassed = 2 };

}  // namespace tb
