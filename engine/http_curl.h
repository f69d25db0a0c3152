#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/http_client.h"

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

// The game's HTTP client on libcurl's multi interface. One instance serves the whole game; the
// world polls it at the start of every frame. Connections are kept alive and reused, TLS is
// always verified, and only http and https URLs are fetched. Besides `limits`, a connect
// time-out and a stall limit free connections that have died. A GET follows redirects
// (downloads may sit behind one); a POST does not, since it would lose its form.
// A header name that is not an HTTP token, or a value with CR or LF, fails the request (at the
// next Poll) instead of being sent.
// A POST reaches the wire at most once per call: when its connection dies after the request
// went out, the server may have acted on it, so it fails as a transport error (status 0) and
// is never sent again by the client itself; sending it again is the caller's choice. A GET may
// be sent again on a fresh connection.
std::unique_ptr<HttpClient> MakeCurlHttpClient(const HttpLimits& limits = {});

// The URL-encoded form body exactly as the client sends it: fields in order, names and values
// percent-encoded ("a b" becomes "a%20b"), joined by "&".
std::string EncodeForm(const HttpFields& form);

}  // namespace tb
