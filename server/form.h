#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tb::server {

// Decodes an application/x-www-form-urlencoded body. cpp-httplib refuses such bodies above 8 KB
// with a bare 413 before any handler runs, so the server reads message bodies itself and can
// answer an oversized "param" in the protocol's own terms. The first value of a repeated name wins.
std::map<std::string, std::string> ParseForm(std::string_view body);

}  // namespace tb::server
