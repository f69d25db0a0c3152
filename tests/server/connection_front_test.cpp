// The connection front: what a connection may send and how long it may take, on a clock moved by
// hand.
#include "server/connection_front.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/raw_client.h"

namespace tb::server {
namespace {

using namespace std::string_literals;
using testing::RawClient;

using Clock = ConnectionFront::Clock;

// The status line has a capital "OK" and the body a small "ok", so a test that reads until "ok"
// stops at the body and has the whole answer.
constexpr const char* kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// A front on a loopback port whose requests are answered "ok" (with the request's body size in a
// header), on a clock that only the test moves.
class FrontTest : public ::testing::Test {
 protected:
  // The listener and the front are both ready before the accepting thread starts, since that
  // thread uses them at once.
  void Start(FrontLimits limits, ConnectionFront::HeadCheck check = nullptr) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::listen(listener_, 64), 0);
    socklen_t size = sizeof(addr);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
    // The address was bound with port 0, so the port chosen by the system has to be read back from
    // the socket.
    port_ = ntohs(addr.sin_port);
    front_ = std::make_unique<ConnectionFront>(
        limits, std::move(check),
        [this](httplib::Stream& stream, bool, bool& close) {
          // Reads until the stream reports its end. Each request gets its own entry in served_
          // only because the front ends the stream where that request ends, even if more bytes
          // have arrived on the connection.
          std::string request;
          char chunk[4096];
          ssize_t n;
          while ((n = stream.read(chunk, sizeof(chunk))) > 0)
            request.append(chunk, static_cast<size_t>(n));
          served_.push_back(request);
          // Tells the front whether to close the connection after this answer or to wait for
          // another request on it.
          close = request.find("Connection: close") != std::string::npos;
          return stream.write(kAnswer, std::char_traits<char>::length(kAnswer)) > 0;
        },
        std::make_unique<httplib::ThreadPool>(1),
        [this] { return Clock::time_point(now_.load()); });
    acceptor_ = std::thread([this] {
      // Hands each accepted descriptor to the front, and ends when accept fails, which TearDown
      // brings about by shutting the listener down.
      for (int fd; (fd = ::accept(listener_, nullptr, nullptr)) >= 0;) front_->Adopt(fd);
    });
  }
  // The order matters: the shutdown wakes the accepting thread, the join makes sure that it no
  // longer calls the front, and only then is the front destroyed. The listener is closed last, so
  // its descriptor is not reused while the thread may still be using it.
  void TearDown() override {
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    front_.reset();
    if (listener_ >= 0) ::close(listener_);
  }
  // The clock is moved first and the deadlines are checked after, on the calling thread, so a
  // limit reached by this step takes effect without real waiting.
  void Advance(int seconds) {
    now_.store(now_.load() + std::chrono::seconds(seconds));
    front_->CheckDeadlines();
  }
  // Waits until the front counts what `done` looks for (it reads on a thread of its own).
  template <class Done>
  void WaitFor(Done done) {
    // The 20 seconds are real time, because the front's own clock stands still unless a test moves
    // it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done(front_->Connections()) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::yield();
    }
    ASSERT_TRUE(done(front_->Connections()));
  }

  // Atomic because the front may read the clock from its own thread while the test moves it.
  std::atomic<Clock::duration> now_{Clock::duration(0)};
  int listener_ = -1;
  int port_ = 0;
  std::unique_ptr<ConnectionFront> front_;
  std::thread acceptor_;
  std::vector<std::string> served_;  // on the one worker thread, read once it is done
};

// The limits are small enough to be passed by short requests, and the three time limits differ, so
// a stage judged by the limit of another one would fail its test.
FrontLimits SmallLimits() {
  return {.max_header_bytes = 1024,
          .max_header_lines = 8,
          .max_body_bytes = 100,
          .header_seconds = 10,
          .body_seconds = 20,
          .idle_seconds = 30,
          .max_per_address = 4};
}

TEST_F(FrontTest, ARequestBreakingALimitIsRefusedAndNeverServed) {
  Start(SmallLimits());
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  };
  const std::string head = "POST /m HTTP/1.1\r\nHost: h\r\n";
  // The request line counts too: it and Host make two lines, and six X- headers bring the total to
  // the allowed eight. The case that adds X-9 is the ninth.
  std::string eight_lines = head;
  for (int i = 0; i < 6; ++i) eight_lines += "X-" + std::to_string(i) + ": v\r\n";
  // The literals ending in s keep their NUL byte, where a plain C string would stop at it. The
  // headers that never end have 1100 bytes after the head, more than the 1024 allowed; they must
  // be refused on size alone, as the clock does not move in this test.
  const Case cases[] = {
      {"a NUL byte in a header", head + "Token: abc\0def\r\n\r\n"s, " 400 "},
      {"a NUL byte before the headers end", "GET /\0 HTTP/1.1\r\n"s, " 400 "},
      {"one line more than allowed", eight_lines + "X-9: v\r\n\r\n", " 431 "},
      {"headers larger than allowed", head + "X: " + std::string(1024, 'a') + "\r\n\r\n", " 431 "},
      {"headers that never end within the limit", head + std::string(1100, 'a'), " 431 "},
      {"a body larger than allowed", head + "Content-Length: 101\r\n\r\n", " 413 "},
      {"a chunked body", head + "Transfer-Encoding: chunked\r\n\r\n", " 411 "},
      {"a Content-Length that is not a number", head + "Content-Length: 1e3\r\n\r\n", " 400 "},
      {"two different Content-Lengths", head + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       " 400 "},
      {"a header line without a name", head + ": v\r\n\r\n", " 400 "},
      {"a request line without a version", "GET /\r\n\r\n", " 400 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(port_);
    ASSERT_TRUE(client.connected());
    client.Send(c.request);
    const std::string answer = client.ReadToClose();
    EXPECT_EQ(answer.rfind("HTTP/1.1", 0), 0u) << answer;
    // The spaces around the status keep it from matching digits inside some other number of the
    // answer.
    EXPECT_NE(answer.find(c.status), std::string::npos) << answer;
  }
  // The exact limits themselves pass: eight lines, and a body of the largest size.
  RawClient client(port_);
  // Two lines of head, five X- headers and Content-Length make exactly eight, and the body has
  // exactly 100 bytes.
  std::string at_limits = head;
  for (int i = 0; i < 5; ++i) at_limits += "X-" + std::to_string(i) + ": v\r\n";
  client.Send(at_limits + "Content-Length: 100\r\n\r\n" + std::string(100, 'b'));
  EXPECT_NE(client.ReadUntil("ok").find(" 200 "), std::string::npos);
  // Destroying the front ends its worker, so served_ can be read without a lock.
  front_.reset();  // the worker is done
  ASSERT_EQ(served_.size(), 1u) << "only the request within every limit reached a worker";
}

TEST_F(FrontTest, ARequestArrivingInPiecesIsServedWholeAndPipelinedOnesInTurn) {
  Start(SmallLimits());
  RawClient client(port_);
  const std::string first = "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello";
  // One byte per send puts a break at every possible place, including inside the blank line that
  // ends the headers and inside the body.
  for (char c : first) client.Send(std::string(1, c));
  EXPECT_NE(client.ReadUntil("ok").find(" 200 "), std::string::npos);
  // Both requests leave in one send. The second asks for the connection to be closed, which lets
  // the read below come to an end.
  client.Send("GET /b HTTP/1.1\r\nHost: h\r\n\r\nGET /c HTTP/1.1\r\nConnection: close\r\n\r\n");
  const std::string rest = client.ReadToClose();
  // The first and last "ok" are at different positions only if there are at least two answers.
  EXPECT_NE(rest.find("ok"), rest.rfind("ok")) << "two answers: " << rest;
  front_.reset();
  ASSERT_EQ(served_.size(), 3u);
  EXPECT_NE(served_[0].find("\r\n\r\nhello"), std::string::npos) << served_[0];
  EXPECT_EQ(served_[1].rfind("GET /b", 0), 0u);
  EXPECT_EQ(served_[2].rfind("GET /c", 0), 0u);
}

TEST_F(FrontTest, AClientAskingToContinueIsToldToOnceItsHeadersPassTheCheck) {
  Start(SmallLimits(), [](const RequestHead& head) -> std::optional<EarlyAnswer> {
    // The path is compared without its query: the request for /refused?x=1 below is caught by this
    // test.
    if (head.Path() == "/refused") return EarlyAnswer{.status = 403, .body = "no"};
    return std::nullopt;
  });
  {
    RawClient client(port_);
    // The 50 announced bytes are never sent, so the refusal has to come from the headers alone; a
    // front waiting for the body would leave the client without an answer.
    client.Send("POST /refused?x=1 HTTP/1.1\r\nContent-Length: 50\r\nExpect: 100-continue\r\n\r\n");
    const std::string answer = client.ReadToClose();
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
    EXPECT_NE(answer.find(" 403 "), std::string::npos) << "refused with its body unsent";
  }
  RawClient client(port_);
  client.Send("POST /fine HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
  // The body is sent only after the interim answer has arrived, as a client that expects 100
  // Continue does.
  EXPECT_NE(client.ReadUntil("\r\n\r\n").find(" 100 Continue"), std::string::npos);
  client.Send("abc");
  EXPECT_NE(client.ReadUntil("ok").find(" 200 "), std::string::npos);
  front_.reset();
  ASSERT_EQ(served_.size(), 1u);
  EXPECT_EQ(served_[0].find("Expect"), std::string::npos) << "answered once, by the front";
}

TEST_F(FrontTest, EachStageOfARequestHasItsOwnTimeLimit) {
  struct Case {
    const char* what;
    std::string sent;
    int limit_seconds;
    bool reading_head, reading_body;
    const char* answer;  // empty: closed without one
  };
  const FrontLimits limits = SmallLimits();
  // An idle connection is closed without a word, as there is no request to answer. The other two
  // stop partway, one inside the Host line and one after 2 of 9 body bytes, and get a 408.
  const Case cases[] = {
      {"nothing sent", "", limits.idle_seconds, false, false, ""},
      {"headers trickling in", "POST /a HTTP/1.1\r\nHo", limits.header_seconds, true, false,
       " 408 "},
      {"a body trickling in", "POST /a HTTP/1.1\r\nContent-Length: 9\r\n\r\nab",
       limits.body_seconds, false, true, " 408 "},
  };
  Start(limits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(port_);
    client.Send(c.sent);
    // The front must have read what was sent before the clock moves; otherwise the stage could
    // begin at the later time and its limit would run out later than expected.
    WaitFor([&](const ConnectionFront::Counts& n) {
      return n.reading_head == (c.reading_head ? 1u : 0u) &&
             n.reading_body == (c.reading_body ? 1u : 0u) &&
             n.idle == (c.reading_head || c.reading_body ? 0u : 1u);
    });
    // One second short of the limit the connection must still be there. For the headers, 9 of 10
    // seconds leave it open and the next single second ends it.
    Advance(c.limit_seconds - 1);
    WaitFor([&](const ConnectionFront::Counts& n) {
      return n.idle + n.reading_head + n.reading_body == 1;
    });
    Advance(1);
    const std::string answer = client.ReadToClose();
    if (*c.answer) {
      EXPECT_NE(answer.find(c.answer), std::string::npos) << answer;
    } else {
      EXPECT_EQ(answer, "");
    }
    // The counts cover the whole front, so this connection has to be gone before the next case
    // counts its own.
    WaitFor([](const ConnectionFront::Counts& n) {
      return n.idle + n.reading_head + n.reading_body + n.serving == 0;
    });
  }
}

TEST_F(FrontTest, AnAddressHoldsNoMoreThanItsShareOfConnections) {
  const FrontLimits limits = SmallLimits();
  Start(limits);
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < limits.max_per_address; ++i) {
    held.push_back(std::make_unique<RawClient>(port_));
  }
  // All four connections must be counted before the fifth is opened, or the fifth might be taken
  // as one within the share.
  WaitFor([&](const ConnectionFront::Counts& n) {
    return n.idle == static_cast<size_t>(limits.max_per_address);
  });
  RawClient over(port_);
  EXPECT_NE(over.ReadToClose().find(" 503 "), std::string::npos);
  RawClient elsewhere(port_, "127.0.0.2");
  elsewhere.Send("GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_NE(elsewhere.ReadToClose().find(" 200 "), std::string::npos) << "another address";
  held.pop_back();
  // The front notices the closed connection on its own thread, so the test waits for the count to
  // fall from 4 to 3 before it tries again.
  WaitFor([&](const ConnectionFront::Counts& n) {
    return n.idle == static_cast<size_t>(limits.max_per_address) - 1;
  });
  RawClient again(port_);
  again.Send("GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_NE(again.ReadToClose().find(" 200 "), std::string::npos) << "a share freed is usable";
}

}  // namespace
}  // namespace tb::server
