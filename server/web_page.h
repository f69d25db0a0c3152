#pragma once

#include <httplib.h>

#include <string>

namespace tb::server {

// Serves the browser build's page (scripts/web-build writes it to build/web/app) under /play/:
// /play/ is the page itself, and the files it loads sit beside it. Same address as the game's
// messages, so the page's requests need no cross-origin permission. Only the page's own files
// are served, by a fixed list of names; a file missing from the folder answers 404 with the
// command that builds it. The page runs in one thread, so no cross-origin isolation header is
// needed.
void AddWebPageRoutes(httplib::Server& http, const std::string& folder);

}  // namespace tb::server
