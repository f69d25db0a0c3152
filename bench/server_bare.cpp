// The yardstick for the game server's benchmark: cpp-httplib tuned the same way (no Nagle delay,
// a real listen backlog, a pool thread per connection, unlimited keep-alive) answering every POST
// with a fixed 1 KB body and doing nothing else.
// usage: tb_server_bare PORT [THREADS]
#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class BareServer : public httplib::Server {
 public:
  void RaiseBacklog(int backlog) { ::listen(svr_sock_, backlog); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tb_server_bare PORT [THREADS]\n", stderr);
    return 2;
  }
  int port = std::atoi(argv[1]);
  const size_t threads = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 64;
  const std::string body(1024, 'x');
  BareServer server;
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000000);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
  bool bound = port == 0 ? (port = server.bind_to_any_port("127.0.0.1")) > 0
                         : server.bind_to_port("127.0.0.1", port);
  if (!bound) {
    std::fprintf(stderr, "tb_server_bare: cannot listen on port %d\n", port);
    return 1;
  }
  server.RaiseBacklog(1024);
  std::printf("listening on http://127.0.0.1:%d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
