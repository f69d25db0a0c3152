// tilebloom-server [--host H] [--port P] [--db FILE] [--config FILE] [--admin] [--help] [--version]
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/xdg.h"
#include "server/game_server.h"
#include "server/server_config.h"
#include "server/server_options.h"

int main(int argc, char** argv) {
  std::string error;
  const std::optional<tb::server::ServerOptions> options =
      tb::server::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "tilebloom-server: %s\n\n%s", error.c_str(), tb::server::kServerUsage);
    return 2;
  }
  if (options->help) {
    std::fputs(tb::server::kServerUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("tilebloom-server %s\n", TB_VERSION);
    return 0;
  }
  try {
    tb::server::ServerConfig config = tb::server::ServerConfig::Load(
        options->config.empty() ? tb::server::ServerConfig::DefaultPath() : options->config);
    if (options->host) config.host = *options->host;
    if (options->port) config.port = *options->port;
    // Only the default folder is made; a folder on the command line must be there already.
    const std::string db = options->db.empty() ? tb::XdgDataDir() + "/server.sqlite" : options->db;
    if (options->db.empty()) {
      tb::MakeParentDirectories(db, &error);
    } else {
      error = tb::server::DatabaseFolderProblem(db);
    }
    if (!error.empty()) {
      std::fprintf(stderr, "tilebloom-server: %s\n", error.c_str());
      return 1;
    }

    // SIGINT and SIGTERM are taken by one thread that stops the server, so that requests in
    // flight finish and the database closes cleanly.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    tb::server::GameServer server(config, db, options->admin);
    int port = server.Bind(config.host, config.port);
    std::printf("tilebloom-server listening on http://%s:%d\n", config.host.c_str(), port);
    if (!options->web.empty()) {
      server.ServeWebPage(options->web);
      std::printf("the game in a browser: http://%s:%d/play/\n", config.host.c_str(), port);
    }
    if (options->admin) {
      std::printf("admin token in %s\n", tb::server::GameServer::AdminTokenPath(db).c_str());
    }
    std::fflush(stdout);
    std::thread stopper([&] {
      int signal_number = 0;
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
