#pragma once

#include <rapidjson/document.h>

#include <string>

namespace tb {

// The reply text as it may be logged: every member named "token" (in any letter case, at any
// depth) shows "***". A text that holds "token" but cannot be parsed is not shown at all.
std::string ReplyForLog(const rapidjson::Document& parsed, const std::string& body);

}  // namespace tb
