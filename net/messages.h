#pragma once

// The server messages of the request hub, one table entry each: path, state field, request body,
// loading panel, error form and reply handling. The hub's send operations name an entry and
// hand over their arguments; everything else about a message is here.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/communicate_state.h"
#include "net/request.h"

namespace tb {

class CommunicationCenter;

// How a transport error is handled (the forms of the hub's error callback).
enum class ErrorForm {
  kStandard,             // timer check; hide loading; retry panel; end timer
  kStandardTimerFirst,   // timer check; hide loading; end timer; retry panel
  kStandardLoggedOut,    // as standard, the player record's loginState set to 0 first
  kNoticeThenStandard,   // notice whatever the timer; then standard
  kNoticeAndPanelFirst,  // notice and retry panel whatever the timer; then hide loading, end timer
  kPanelFirst,           // retry panel whatever the timer; then hide loading, end timer
  kNoticeOnly,           // timer check; hide loading; end timer; notice instead of the panel
  kNoticeOnlyPassed,     // as notice only, then the state is Passed
};

// A reply as the message handlers see it.
struct Reply {
  int code = 0;
  std::string msg;
  const rapidjson::Value* root = nullptr;
  const rapidjson::Value* data = nullptr;  // "data", or nullptr when absent or null
  // Offers the retry panel (text, button caption) whose button sends this request again; the
  // request stays pending until that try ends (see Handled::kRetryOffered).
  std::function<void(const std::string& text, const std::string& button)> offer_retry;
};

// What a handler made of a reply: the request's outcome.
enum class Handled {
  kAccepted,      // the reply was stored
  kRefused,       // the server said no; the handler told the player
  kRetryOffered,  // the handler offered a retry of the same request (Reply::offer_retry)
};

// One row of the message table. Rows are written with designated initialisers, and each names
// its Message: the table is checked against the enum when it is first used, so a row out of
// place or a field given to the wrong member does not get through.
struct MessageDef {
  Message message;
  std::string_view name;  // the send operation
  std::string_view path;
  CommunicateState CommunicationCenter::*state;
  bool loading;
  ErrorForm error_form;
  // The state passes after every reply, whatever its code, and also after data that cannot be
  // read (which stores nothing): these messages never hold the player up.
  bool passes_any_reply = false;
  // Unreadable data offers the retry panel even so: the server has acted on the message and the
  // client must learn the result (a login replaces the session token).
  bool retry_unreadable = false;
  // The JSON body (indented form). Throws std::runtime_error when the data it needs is
  // missing; then nothing is sent.
  std::string (*body)(const RequestArgs& args) = nullptr;
  // The reply's own handling, after the frame's steps. Reads every value it needs before it
  // writes anything, and throws JsonFieldError on data of the wrong shape (nothing written).
  // The hub sets the state field from the outcome (Passed when accepted, or after any reply for a
  // message that passes after any reply).
  Handled (*handle)(CommunicationCenter& hub, const Reply& reply,
                    const RequestArgs& args) = nullptr;
};

const std::vector<MessageDef>& Messages();
const MessageDef& MessageFor(Message message);

}  // namespace tb
