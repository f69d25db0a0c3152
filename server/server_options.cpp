/*
 * Turns the server's command line into a ServerOptions value, or into one error text that names
 * the offending option. ParseServerOptions walks the arguments from left to right and stops at the
 * first wrong one, handing port texts to ParsePort. DatabaseFolderProblem is a separate check that
 * looks at the file system, which parsing itself does not touch.
 */
#include "server/server_options.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tb::server {

const char* const kServerUsage =
    "tilebloom-server — the development game server of Tile Bloom\n\n"
    "usage: tilebloom-server [--host H] [--port P] [--db FILE] [--config FILE] [--admin] [--web "
    "DIR]\n"
    "  --port 0 picks a free port; the chosen address is printed on the first line.\n"
    "  --db FILE  the players' database; its folder must exist (default: server.sqlite in\n"
    "           $XDG_DATA_HOME/tilebloom).\n"
    "  --admin  enables the fault-injection interface under /admin (loopback clients only);\n"
    "           each request carries \"Authorization: Bearer TOKEN\" with the token the server\n"
    "           writes to DB.admin-token at start.\n"
    "  --web DIR  serves the browser build's page from DIR (build/web/app) at /play/, on the\n"
    "           same address as the game's messages.\n"
    "  --help, --version\n";

namespace {

std::optional<int> ParsePort(const std::string& text) {
  // strtol would accept leading spaces and a sign, so only plain digits get past here: "+80" and
  // "-1" are refused.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > 65535) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  ServerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Steps i onto the option's value, so that the loop does not read the value as an option.
    // Gives null when the option is the last argument.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--admin") {
      o.admin = true;
    } else if (arg == "--port") {
      const std::string* v = value();
      if (!v) {
        error = "--port takes a port number (0 to 65535)";
        return std::nullopt;
      }
      const std::optional<int> port = ParsePort(*v);
      if (!port) {
        error = "--port " + *v + ": not a port number (0 to 65535)";
        return std::nullopt;
      }
      o.port = *port;
    } else if (arg == "--host" || arg == "--db" || arg == "--config" || arg == "--web") {
      const std::string* v = value();
      // An empty db or web in ServerOptions means "not given", so an empty value is refused
      // instead of quietly selecting the default.
      if (!v || v->empty()) {
        error = arg + (arg == "--host"  ? " takes an address"
                       : arg == "--web" ? " takes a folder"
                                        : " takes a file name");
        return std::nullopt;
      }
      if (arg == "--host") o.host = *v;
      if (arg == "--db") o.db = *v;
      if (arg == "--config") o.config = *v;
      if (arg == "--web") o.web = *v;
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  return o;
}

std::string DatabaseFolderProblem(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return "";  // the working folder
  std::error_code ec;
  // The error_code overloads report a file system failure through ec instead of throwing; an
  // unreadable folder then counts as a problem.
  if (std::filesystem::is_directory(folder, ec)) return "";
  return "--db " + path + ": the folder " + folder.string() +
         (std::filesystem::exists(folder, ec) ? " is not a folder" : " does not exist");
}

}  // namespace tb::server
