#pragma once

// The development server's command line:
//   tilebloom-server [--host H] [--port P] [--db FILE] [--config FILE] [--admin] [--help]
//                    [--version]
// A wrong argument is refused with a message that names the option and the value, so that a
// typo is found without reading the usage line by line.

#include <optional>
#include <string>
#include <vector>

namespace tb::server {

struct ServerOptions {
  bool help = false;
  bool version = false;
  std::optional<std::string> host;
  std::optional<int> port;
  std::string db;  // empty: server.sqlite in the XDG data folder
  std::string config;
  bool admin = false;
  std::string web;  // the built page's folder, served at /play/; empty: none
};

extern const char* const kServerUsage;

// The options, or nullopt with `error` saying what was wrong ("--port 99999: ...").
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args,
                                                std::string& error);

// Empty when a database at `path` can be opened: a file given on the command line must lie in
// a folder that exists, since a typo in the folder would otherwise start an empty database
// somewhere unexpected. Else the reason, naming the path.
std::string DatabaseFolderProblem(const std::string& path);

}  // namespace tb::server
