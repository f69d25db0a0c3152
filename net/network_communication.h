#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/http_client.h"
#include "engine/mono_singleton.h"

namespace tb {

// What a transport callback receives.
struct WWWPostResult {
  std::string Url;   // the request's URL
  std::string Data;  // the reply body on success; the transport's error text on failure
  // On success, the body as the transport already parsed it (a JSON object), so that the
  // receiver need not parse it again.
  std::shared_ptr<const rapidjson::Document> Parsed;
};

using PostCallback = std::function<void(const WWWPostResult&)>;

// The HTTP transport of every server exchange: POSTs a form with the four headers of the game
// and routes the outcome. Keeps no state between requests; requests are independent.
class NetworkCommunication : public MonoSingleton<NetworkCommunication> {
 public:
  // Starts the request and returns at once; never calls a callback synchronously. Either
  // callback may be empty.
  //  - transport failure (status 400 or above, no connection): `on_error` with the error text;
  //  - a reply that is not a JSON object with an integer "code" and a text "msg": logged, no
  //    callback;
  //  - "code" 9: the client is stopped (retry panel that only quits), no callback;
  //  - otherwise `on_success` with the body unparsed.
  void SendPost(const std::string& url, const HttpFields& form, PostCallback on_success,
                PostCallback on_error);

  // The headers every request carries, in order: "APP", "Token", "languageCode", "appVersion".
  static HttpFields Headers();
  static const char* AppVersion();
};

}  // namespace tb
