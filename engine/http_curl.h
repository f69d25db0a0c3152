#pragma once

#include <memory>
#include <string>

#include "engine/http_client.h"

namespace tb {

// The game's HTTP client on libcurl's multi interface. One instance serves the whole game; the
// world polls it at the start of every frame. Connections are kept alive and reused, TLS is
// always verified, and only http and https URLs are fetched. There is no overall time limit;
// a connect time-out and a stall limit free connections that have died. A GET follows
// redirects (downloads may sit behind one); a POST does not, since it would lose its form.
// A header name that is not an HTTP token, or a value with CR or LF, fails the request (at the
// next Poll) instead of being sent.
std::unique_ptr<HttpClient> MakeCurlHttpClient();

// The URL-encoded form body exactly as the client sends it: fields in order, names and values
// percent-encoded ("a b" becomes "a%20b"), joined by "&".
std::string EncodeForm(const HttpFields& form);

}  // namespace tb
