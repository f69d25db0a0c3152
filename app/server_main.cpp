// tilebloom-server [--host H] [--port P] [--db FILE] [--config FILE] [--admin] [--help] [--version]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "common/xdg.h"
#include "server/game_server.h"
#include "server/server_config.h"

namespace {

const char* const kUsage =
    "tilebloom-server — the development game server of Tile Bloom\n\n"
    "usage: tilebloom-server [--host H] [--port P] [--db FILE] [--config FILE] [--admin]\n"
    "  --port 0 picks a free port; the chosen address is printed on the first line.\n"
    "  --admin  enables the fault-injection interface under /admin (loopback clients only);\n"
    "           each request carries \"Authorization: Bearer TOKEN\" with the token the server\n"
    "           writes to DB.admin-token at start.\n"
    "  --help, --version\n";

// Host and port are optional so that leaving them out differs from giving a value, port 0
// included. An empty db or config means not given, since Parse refuses empty values.
struct Options {
  bool help = false;
  bool version = false;
  std::optional<std::string> host;
  std::optional<int> port;
  std::string db;
  std::string config;
  bool admin = false;
};

// Accepts decimal text from 0 to 65535 and leaves port untouched on failure. strtol stops at the
// first character it cannot use, so "80x" fails on *end; a number too large for long comes back as
// LONG_MAX and fails the range test.
bool ParsePort(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

// Gives nullopt for an unknown option or a missing or bad value. It reads on after --help, so
// --help followed by a misspelt option is still a usage error.
std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Steps i past the value it returns, so the loop does not read that value as an option; null
    // when the option is the last argument.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--admin") {
      o.admin = true;
    } else if (arg == "--port") {
      const char* v = value();
      int port = 0;
      if (!v || !ParsePort(v, port)) return std::nullopt;
      o.port = port;
    } else if (arg == "--host" || arg == "--db" || arg == "--config") {
      const char* v = value();
      if (!v || !*v) return std::nullopt;
      if (arg == "--host") o.host = v;
      if (arg == "--db") o.db = v;
      if (arg == "--config") o.config = v;
    } else {
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("tilebloom-server %s\n", TB_VERSION);
    return 0;
  }
  try {
    tb::server::ServerConfig config = tb::server::ServerConfig::Load(
        options->config.empty() ? tb::server::ServerConfig::DefaultPath() : options->config);
    // The command line wins over the config file, so these two lines must follow Load.
    if (options->host) config.host = *options->host;
    if (options->port) config.port = *options->port;
    std::string db = options->db.empty() ? tb::XdgDataDir() + "/server.sqlite" : options->db;
    std::string error;
    if (!tb::MakeParentDirectories(db, &error)) {
      std::fprintf(stderr, "tilebloom-server: %s\n", error.c_str());
      return 1;
    }

    // SIGINT and SIGTERM are taken by one thread that stops the server, so that requests in
    // flight finish and the database closes cleanly.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Threads inherit the mask of the thread that starts them, so the block comes before the
    // server and the stopper exist. A thread with these signals open could take the default action
    // and end the process.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    tb::server::GameServer server(config, db, options->admin);
    int port = server.Bind(config.host, config.port);
    std::printf("tilebloom-server listening on http://%s:%d\n", config.host.c_str(), port);
    if (options->admin) {
      std::printf("admin token in %s\n", tb::server::GameServer::AdminTokenPath(db).c_str());
    }
    // Into a pipe stdout is fully buffered; without the flush a program waiting for the address
    // would not see it while Run is busy.
    std::fflush(stdout);
    std::thread stopper([&] {
      int signal_number = 0;
      // sigwait hands over the signal in ordinary thread context, so Stop is not bound by the
      // limits of a signal handler.
      sigwait(&stop_signals, &signal_number);
      server.Stop();
    });
    stopper.detach();
    return server.Run() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tilebloom-server: %s\n", e.what());
    return 1;
  }
}
