/*
 * Turns configuration into transfer limits, vets request headers and encodes form bodies, keeping
 * no state between calls. The curl client runs the header check before queuing each header, and
 * sends the encoded form as its POST body.
 */
#include "engine/http_rules.h"

#include <cstring>
#include <string_view>
#include <type_traits>

#include "engine/config.h"

namespace tb {
namespace {

// Printable ASCII except space and the listed separators, so a name with UTF-8 letters fails.
bool IsTokenChar(unsigned char c) {
  return c > 32 && c < 127 && std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

}  // namespace

std::string CheckRequestHeader(const std::string& name, const std::string& value) {
  if (name.empty()) return "invalid request header: empty name";
  for (unsigned char c : name) {
    if (!IsTokenChar(c)) return "invalid request header name \"" + name + "\"";
  }
  // The explicit length 3 keeps NUL in the set; a plain literal would end before it.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    return "invalid value of request header \"" + name + "\"";
  }
  return {};
}

HttpLimits HttpLimitsOf(const Config& config) {
  HttpLimits limits;
  auto take = [&config](const char* key, auto& field) {
    // GetNumber gives 0 for a missing key, which would overwrite the default. The cast drops any
    // fraction for the byte limits.
    if (config.Has(key)) field = static_cast<std::decay_t<decltype(field)>>(config.GetNumber(key));
  };
  take("http_reply_max_bytes", limits.reply_max_bytes);
  take("http_download_max_bytes", limits.download_max_bytes);
  take("http_transfer_max_seconds", limits.transfer_max_seconds);
  return limits;
}

std::string EncodeForm(const HttpFields& form) {
  // The same escaping as curl_easy_escape (RFC 3986 unreserved characters kept, every other byte
  // as %XX), in one pass: the hub's "param" is hundreds of hex digits that need none.
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto unreserved = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
  };
  size_t size = 0;
  for (const auto& [name, value] : form) size += name.size() + value.size() + 2;
  std::string out;
  out.reserve(size + size / 4);
  auto append_escaped = [&](const std::string& text) {
    for (unsigned char c : text) {
      if (unreserved(c)) {
        out += static_cast<char>(c);
      } else {
        out += '%';
        // A space (0x20) picks kHex[2] and kHex[0], giving "%20".
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  };
  for (const auto& [name, value] : form) {
    // Even an empty pair writes "=", so only the first pair goes without "&".
    if (!out.empty()) out += '&';
    append_escaped(name);
    out += '=';
    append_escaped(value);
  }
  return out;
}

}  // namespace tb
