#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/http_client.h"

// What every HTTP client of the game holds to, whichever way it sends: libcurl on the desktop
// (engine/http_curl.h), the browser's fetch in a page (engine/web/http_fetch_web.cpp).
namespace tb {

class Config;

// Bounds of every transfer, from the build configuration: a reply larger than its cap fails
// (a protocol reply is a few KB, a picture a few MB, and a body is held in memory whole), and a
// transfer still running after `transfer_max_seconds` fails, so that one the game has given up
// on (after its own time-out and the player's retry) does not live on.
struct HttpLimits {
  int64_t reply_max_bytes = 1 << 20;      // body of a POST's reply (protocol messages)
  int64_t download_max_bytes = 16 << 20;  // body of a GET (pictures, pages)
  double transfer_max_seconds = 120;      // from the start of the transfer to its last byte
};

// The limits the configuration names ("http_reply_max_bytes", "http_download_max_bytes",
// "http_transfer_max_seconds"); a key it lacks keeps the default above.
HttpLimits HttpLimitsOf(const Config& config);

// The URL-encoded form body exactly as the client sends it: fields in order, names and values
// percent-encoded ("a b" becomes "a%20b"), joined by "&".
std::string EncodeForm(const HttpFields& form);

// Why the header `name: value` must not be sent; empty when it may. A name that is not an HTTP
// token, or a value with CR, LF or NUL, would let a value (the session token comes from the
// server) add headers or a body of its own.
std::string CheckRequestHeader(const std::string& name, const std::string& value);

// The platform's client within `limits`: libcurl's on the desktop, fetch in the browser.
std::unique_ptr<HttpClient> MakeHttpClient(const HttpLimits& limits);

}  // namespace tb
