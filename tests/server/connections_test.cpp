// Connections that sit idle or trickle must not keep other players waiting.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// A TCP connection to the server that sends nothing (or only part of a request) and waits.
class IdleConnection {
 public:
  explicit IdleConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~IdleConnection() {
    if (fd_ >= 0) close(fd_);
  }
  IdleConnection(const IdleConnection&) = delete;
  IdleConnection& operator=(const IdleConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  void SendPart(const std::string& text) {
    ASSERT_EQ(send(fd_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }
  // True once the server has closed the connection (waits at most `bound_seconds`).
  bool ClosedByServer(int bound_seconds) {
    timeval bound{bound_seconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    char byte;
    ssize_t got;
    while ((got = recv(fd_, &byte, 1, 0)) > 0) {
    }
    return got == 0;
  }

 private:
  int fd_ = -1;
};

class ConnectionsTest : public ServerTest {
 protected:
  void Adjust(ServerConfig& config) override {
    config.http_threads = 4;
    config.keep_alive_seconds = 60;
  }
};

TEST_F(ConnectionsTest, PlayersAreServedWhileMoreIdleConnectionsThanThreadsWait) {
  Session s = Start();
  std::vector<std::unique_ptr<IdleConnection>> idle;
  for (int i = 0; i < 4 * config_.http_threads; ++i) {
    idle.push_back(std::make_unique<IdleConnection>(port_));
    ASSERT_TRUE(idle.back()->connected());
    // Half of them have begun a request and stopped, as a slow client does.
    if (i % 2) idle.back()->SendPart("POST /userCenter/userInfo HTTP/1.1\r\nHost: x\r\n");
  }
  // The idle ones outlast this bound many times over: a server whose threads they all held
  // would not answer within it.
  for (int i = 0; i < 3; ++i) {
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(3, 0);
    Answer info = UserInfo(s);
    EXPECT_EQ(info.code, 1) << "fresh client " << i << ": " << info.body;
  }
}

class ShortKeepAliveTest : public ServerTest {
 protected:
  void Adjust(ServerConfig& config) override { config.keep_alive_seconds = 1; }
};

TEST_F(ShortKeepAliveTest, AnIdleConnectionIsClosedOnceItsKeepAliveTimeHasPassed) {
  IdleConnection idle(port_);
  ASSERT_TRUE(idle.connected());
  EXPECT_TRUE(idle.ClosedByServer(/*bound_seconds=*/30));
}

}  // namespace
}  // namespace tb::server::testing
