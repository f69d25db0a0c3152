#pragma once

#include <memory>

#include "engine/http_client.h"
#include "engine/http_rules.h"

namespace tb {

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

}  // namespace tb
