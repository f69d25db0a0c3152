/*
 * Runs the curl-based HTTP client against small servers on the loopback address and checks both
 * what reaches the wire and what comes back. A typical test starts a server, makes a client, sends
 * a request whose callback copies the reply into an Outcome, and polls until that has happened.
 * Callbacks run inside Poll on the test's own thread, while server handlers run on other threads,
 * so what a handler changes is atomic or guarded by a mutex. Servers are declared before the
 * client, so the client is destroyed first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/http_curl.h"
#include "engine/http_fake.h"
#include "testing/http_test_server.h"

namespace tb {
namespace {

using testing::ClosedLoopbackPort;
using testing::DroppingServer;
using ::testing::HasSubstr;
using testing::LoopbackServer;
using testing::RawRequestCapture;

// What one callback delivered. The called flag tells a request still in flight from an answered
// one, and the waiting loops watch it.
struct Outcome {
  bool called = false;
  HttpResponse response;
};

// Keeps a reference, so the Outcome must stay at its address until the answer is delivered or the
// client is destroyed, which calls no one back.
HttpCallback Into(Outcome& outcome) {
  return [&outcome](const HttpResponse& response) {
    outcome.called = true;
    outcome.response = response;
  };
}

// Polls like the frame loop until `done` holds or a generous cap passes.
template <class Done>
bool PollUntil(HttpClient& client, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition is tested before each Poll, so a condition that already holds costs no Poll at
  // all.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The callbacks run in here, on this thread, which is why done may read plain variables
    // without a lock.
    client.Poll();
    // A short pause leaves the processor to the server threads without adding much delay to a
    // reply.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Takes no client and so cannot poll: what it sees happen came about without a Poll.
bool WaitFor(const std::atomic<int>& value, int wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (value.load() < wanted) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Splits at each CRLF and drops what follows the last one. "A\r\n\r\nb" gives "A" and an empty
// line but not "b", so for a raw request the result is the request line and headers, without a
// body that holds no CRLF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(CurlHttpClient, SendsHeadersInOrderAndEmptyOnesAsPresent) {
  // The raw bytes are captured because a parsed request would not show the order of the headers or
  // how an empty one was written.
  RawRequestCapture capture;
  ASSERT_GT(capture.port(), 0);
  auto client = MakeCurlHttpClient();
  Outcome outcome;
  client->PostForm(capture.Url("/comm/appstart"), {{"param", "00ff"}, {"device", "a b"}},
                   {{"APP", "2"}, {"Token", ""}, {"languageCode", "1"}, {"appVersion", "0.1.0"}},
                   Into(outcome));
  ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
  EXPECT_TRUE(outcome.response.ok()) << outcome.response.error;
  EXPECT_EQ(outcome.response.body, "ok");

  const std::string raw = capture.request();
  const std::vector<std::string> lines = Lines(raw);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "POST /comm/appstart HTTP/1.1");
  std::vector<std::string> ours;
  // The client sends headers of its own too, so only ours are picked out, in the order they
  // arrived.
  for (const std::string& line : lines) {
    for (const char* name : {"APP:", "Token:", "languageCode:", "appVersion:"}) {
      if (line.starts_with(name)) ours.push_back(line);
    }
  }
  // libcurl takes a header line with nothing after the colon as an order to leave that header out,
  // so an empty Token has to be handed over in another form to be sent at all.
  EXPECT_THAT(ours,
              ::testing::ElementsAre("APP: 2", "Token:", "languageCode: 1", "appVersion: 0.1.0"));
  EXPECT_THAT(lines, ::testing::Contains("Content-Type: application/x-www-form-urlencoded"));
  // A space goes out as %20, not as a plus sign, and the fields keep the order they were given in.
  EXPECT_THAT(raw, ::testing::EndsWith("\r\n\r\nparam=00ff&device=a%20b"));
}

TEST(CurlHttpClient, FormValuesReachTheServerIntact) {
  // Most values hold a character with a meaning in form encoding. Sent unescaped, "1+1" would be
  // read as "1 1" and "x&y" would split into two fields.
  const HttpFields form = {
      {"param", "a b  c"},
      {"amp", "x&y"},
      {"equals", "k=v"},
      {"plus", "1+1"},
      {"percent", "100%"},
      {"中文", "中文字符，玩家"},
      {"empty", ""},
      {"json", R"({"a":[1,2],"b":"c d"})"},
      {"newline", "line1\nline2"},
  };
  // Guards params and body, which the handler fills on a server thread and the test reads
  // afterwards.
  std::mutex mutex;
  std::multimap<std::string, std::string> params;
  std::string body;
  LoopbackServer server([&](httplib::Server& s) {
    s.Post("/form", [&](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      params.insert(request.params.begin(), request.params.end());
      body = request.body;
      response.set_content("done", "text/plain");
    });
  });
  auto client = MakeCurlHttpClient();
  Outcome outcome;
  client->PostForm(server.Url("/form"), form, {}, Into(outcome));
  ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
  ASSERT_TRUE(outcome.response.ok()) << outcome.response.error;

  std::lock_guard lock(mutex);
  for (const auto& [name, value] : form) {
    auto it = params.find(name);
    ASSERT_NE(it, params.end()) << name;
    EXPECT_EQ(it->second, value) << name;
  }
  // The parsed parameters are a multimap sorted by name, so only the raw body can show the order.
  EXPECT_EQ(body, EncodeForm(form));
  // What tests read back from a recorded body is what the server decoded, in the sent order.
  EXPECT_EQ(DecodeForm(body), form);
}

TEST(CurlHttpClient, GetDeliversBinaryBytesAndFollowsRedirects) {
  std::string bytes;
  // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once, NUL included.
  // By default libcurl hands over at most 16 KiB at a time, so 70000 bytes have to be put together
  // from several pieces.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>((i * 7) % 256);
  std::atomic<int> probes{0};
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/picture.png", [&](const httplib::Request& request, httplib::Response& response) {
      if (request.get_header_value("X-Probe") == "yes") ++probes;
      response.set_content(bytes, "image/png");
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/picture.png");
    });
  });
  auto client = MakeCurlHttpClient();
  Outcome direct, redirected;
  client->Get(server.Url("/picture.png"), {{"X-Probe", "yes"}}, Into(direct));
  client->Get(server.Url("/moved"), {}, Into(redirected));
  ASSERT_TRUE(PollUntil(*client, [&] { return direct.called && redirected.called; }));

  for (const Outcome* outcome : {&direct, &redirected}) {
    ASSERT_TRUE(outcome->response.ok()) << outcome->response.error;
    EXPECT_EQ(outcome->response.status, 200);
    EXPECT_EQ(outcome->response.body.size(), bytes.size());
    // Compared inside EXPECT_TRUE so that a failure does not print 70000 bytes of binary data.
    EXPECT_TRUE(outcome->response.body == bytes);
  }
  EXPECT_EQ(direct.response.url, server.Url("/picture.png"));
  // The response carries the URL that was asked for, not the one the redirect led to, so a caller
  // can match it with its request.
  EXPECT_EQ(redirected.response.url, server.Url("/moved"));
  // Only the direct request had the header. A count of 2 would mean that it leaked into the other
  // request, 0 that it was not sent.
  EXPECT_EQ(probes.load(), 1);
}

TEST(CurlHttpClient, ErrorStatusGivesTheStatusLineAndNoBody) {
  struct Case {
    int status;
    const char* status_line;
  };
  const Case cases[] = {
      {500, "HTTP/1.1 500 Internal Server Error"},
      {404, "HTTP/1.1 404 Not Found"},
      {400, "HTTP/1.1 400 Bad Request"},
      {503, "HTTP/1.1 503 Service Unavailable"},
  };
  LoopbackServer server([](httplib::Server& s) {
    s.Post("/status", [](const httplib::Request& request, httplib::Response& response) {
      // The wanted status travels in the form, so one route serves all the cases.
      response.status = std::stoi(request.get_param_value("status"));
      // A stop order in an error reply must never be read.
      response.set_content(R"({"code":9,"msg":"stop"})", "application/json");
    });
  });
  auto client = MakeCurlHttpClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Outcome outcome;
    client->PostForm(server.Url("/status"), {{"status", std::to_string(c.status)}}, {},
                     Into(outcome));
    ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
    EXPECT_FALSE(outcome.response.ok());
    EXPECT_EQ(outcome.response.error, c.status_line);
    // The status stays filled although ok() is false. That tells a server's refusal from a
    // transport failure, where it is 0.
    EXPECT_EQ(outcome.response.status, c.status);
    EXPECT_EQ(outcome.response.body, "");
  }
}

TEST(CurlHttpClient, NetworkFailuresGiveAnErrorTextAtTheNextPoll) {
  const int closed_port = ClosedLoopbackPort();
  struct Case {
    std::string url;
    const char* error_part;
  };
  // The first letter is left out so that "Connection" and "connect" both match. The last case has
  // an empty part, which matches any text, so there the other checks carry the test.
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(closed_port) + "/comm/appstart", "onnect"},
      {"file:///etc/hostname", "rotocol"},  // only http and https are ever fetched
      {"not a url at all", ""},
  };
  auto client = MakeCurlHttpClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Outcome outcome;
    client->PostForm(c.url, {{"param", "x"}}, {}, Into(outcome));
    // Even a failure known at once is held back until Poll, so a caller is not called back before
    // PostForm has returned.
    EXPECT_FALSE(outcome.called) << "called back from inside PostForm";
    ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
    EXPECT_FALSE(outcome.response.ok());
    EXPECT_THAT(outcome.response.error, HasSubstr(c.error_part));
    EXPECT_EQ(outcome.response.status, 0);
    EXPECT_EQ(outcome.response.body, "");
    EXPECT_EQ(outcome.response.url, c.url);
  }
}

TEST(CurlHttpClient, RefusesHeadersThatWouldRewriteTheRequest) {
  std::atomic<int> hits{0};
  LoopbackServer server([&](httplib::Server& s) {
    s.Post("/hit", [&](const httplib::Request&, httplib::Response& response) {
      ++hits;
      response.set_content("{}", "application/json");
    });
  });
  // A line break inside a value would end the header early: the first case would go out as "Token:
  // abc" followed by a separate "X-Admin: 1". A name that is empty or holds a space does not make
  // a valid header line either.
  const HttpFields bad_headers[] = {
      {{"Token", "abc\r\nX-Admin: 1"}},
      {{"Token", "abc\ndef"}},
      {{"Bad Name", "x"}},
      {{"", "x"}},
  };
  auto client = MakeCurlHttpClient();
  for (const HttpFields& headers : bad_headers) {
    SCOPED_TRACE(headers[0].first);
    Outcome outcome;
    client->PostForm(server.Url("/hit"), {}, headers, Into(outcome));
    EXPECT_FALSE(outcome.called);
    // A refused request counts as in flight until its callback has run, like one that was sent.
    EXPECT_EQ(client->in_flight(), 1u);
    ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
    EXPECT_FALSE(outcome.response.ok());
    EXPECT_THAT(outcome.response.error, HasSubstr("header"));
    EXPECT_THAT(outcome.response.error, ::testing::Not(HasSubstr("abc")));  // may be a secret
  }
  // The refusal happens before anything is sent, so the server must not have seen a single
  // request.
  EXPECT_EQ(hits.load(), 0);
}

TEST(CurlHttpClient, ManyRequestsInFlightEachReachTheirOwnCallback) {
  LoopbackServer server([](httplib::Server& s) {
    s.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("n=" + request.get_param_value("n"), "text/plain");
    });
  });
  constexpr int kCount = 50;
  auto client = MakeCurlHttpClient();
  // Sized once and not grown later, because each callback holds a reference to its element.
  std::vector<Outcome> outcomes(kCount);
  for (int i = 0; i < kCount; ++i) {
    // The number goes into both the query and the body, so a mix-up between requests shows in the
    // reply's URL as well as in its text.
    client->PostForm(server.Url("/echo?i=" + std::to_string(i)), {{"n", std::to_string(i)}}, {},
                     Into(outcomes[i]));
  }
  // Callbacks run only in Poll and none has run yet, so all 50 count, even if the server has
  // already replied to some.
  EXPECT_EQ(client->in_flight(), static_cast<size_t>(kCount));
  ASSERT_TRUE(PollUntil(*client, [&] { return client->in_flight() == 0; }));
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(outcomes[i].called);
    EXPECT_TRUE(outcomes[i].response.ok()) << outcomes[i].response.error;
    EXPECT_EQ(outcomes[i].response.body, "n=" + std::to_string(i));
    EXPECT_EQ(outcomes[i].response.url, server.Url("/echo?i=" + std::to_string(i)));
  }
}

TEST(CurlHttpClient, ReusesOneKeptAliveConnection) {
  std::mutex mutex;
  std::set<int> client_ports;
  LoopbackServer server([&](httplib::Server& s) {
    s.Post("/ping", [&](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      // Each connection open at the client's end has a port of its own, so the size of this set
      // shows how many connections were used.
      client_ports.insert(request.remote_port);
      response.set_content(std::string(1024, 'x'), "text/plain");
    });
  });
  auto client = MakeCurlHttpClient();
  // Each request waits for the one before it, so an idle connection is there to be used again each
  // time.
  for (int i = 0; i < 10; ++i) {
    Outcome outcome;
    client->PostForm(server.Url("/ping"), {{"param", "ab"}}, {{"APP", "2"}}, Into(outcome));
    ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
    ASSERT_TRUE(outcome.response.ok()) << outcome.response.error;
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(client_ports.size(), 1u) << "a new connection was opened for a later request";
}

// Started in the frame it was added in: the server sees it although no Poll ran since.
TEST(CurlHttpClient, RequestAddedMidFrameIsSentBeforeTheNextPoll) {
  std::atomic<int> hits{0};
  LoopbackServer server([&](httplib::Server& s) {
    s.Post("/hit", [&](const httplib::Request&, httplib::Response& response) {
      ++hits;
      response.set_content("{}", "application/json");
    });
  });
  auto client = MakeCurlHttpClient();
  // The first request leaves an open connection behind, so the second needs no connection setup,
  // which could itself depend on further polling.
  Outcome warm_up, outcome;
  client->PostForm(server.Url("/hit"), {{"param", "1"}}, {}, Into(warm_up));
  ASSERT_TRUE(PollUntil(*client, [&] { return warm_up.called; }));

  client->PostForm(server.Url("/hit"), {{"param", "2"}}, {}, Into(outcome));
  // The warm-up was the first hit, so this waits for the second, and it does so without polling.
  EXPECT_TRUE(WaitFor(hits, 2)) << "the request waited for the next Poll";
  ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
  EXPECT_TRUE(outcome.response.ok()) << outcome.response.error;
}

TEST(CurlHttpClient, CallbackMayStartAnotherRequest) {
  LoopbackServer server([](httplib::Server& s) {
    s.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_param_value("n"), "text/plain");
    });
  });
  auto client = MakeCurlHttpClient();
  Outcome second;
  // Starts as true so that the check below fails if the first callback does not run or does not
  // set it.
  bool second_ran_inside_first = true;
  size_t in_flight_inside_first = 0;
  Outcome first;
  client->PostForm(server.Url("/echo"), {{"n", "1"}}, {}, [&](const HttpResponse& response) {
    first.called = true;
    first.response = response;
    // Calls into the client while its Poll is still delivering, so Poll has to cope with its set
    // of requests changing under it.
    client->PostForm(server.Url("/echo"), {{"n", "2"}}, {}, Into(second));
    second_ran_inside_first = second.called;
    // Must be 1: the request being delivered no longer counts, and only the new one does.
    in_flight_inside_first = client->in_flight();
  });
  ASSERT_TRUE(PollUntil(*client, [&] { return second.called; }));
  EXPECT_EQ(first.response.body, "1");
  EXPECT_FALSE(second_ran_inside_first);
  EXPECT_EQ(in_flight_inside_first, 1u);
  EXPECT_EQ(second.response.body, "2");
  EXPECT_EQ(client->in_flight(), 0u);
}

TEST(CurlHttpClient, DestroyedWithRequestsInFlightCallsNoOneBack) {
  // Declared before the server, as are the flag and the counter, because the handlers use them
  // until the server is gone.
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  std::atomic<int> arrived{0};
  LoopbackServer server([&](httplib::Server& s) {
    s.Post("/hang", [&](const httplib::Request&, httplib::Response& response) {
      ++arrived;
      std::unique_lock lock(mutex);
      // The predicate guards against spurious wake-ups, and the cap lets the handlers end if the
      // test returns early without releasing them.
      changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
      response.set_content("late", "text/plain");
    });
  });
  int calls = 0;
  auto count = [&calls](const HttpResponse&) { ++calls; };
  {
    // Lives in a scope of its own so that it is destroyed while the handlers still hold back their
    // replies.
    auto client = MakeCurlHttpClient();
    for (int i = 0; i < 3; ++i) client->PostForm(server.Url("/hang"), {}, {}, count);
    // Waits until all three have arrived; otherwise the client might be destroyed before they were
    // sent.
    ASSERT_TRUE(PollUntil(*client, [&] { return arrived.load() == 3; }));
    client->PostForm(server.Url("/hang"), {}, {{"Token", "a\nb"}}, count);  // refused, undelivered
    // Three hanging requests and the refused one, which waits for a Poll that does not come.
    EXPECT_EQ(client->in_flight(), 4u);
  }
  {
    std::lock_guard lock(mutex);
    // Set only after the client is gone, so the replies come too late for it and the handlers can
    // finish.
    release = true;
  }
  changed.notify_all();
  EXPECT_EQ(calls, 0);
}

// A connection that dies after the request went out may have carried it to a server that acted
// on it (a level recorded as played, boosts spent): the client reports a transport error and
// never sends the request again by itself.
TEST(CurlHttpClient, PostReachesTheWireAtMostOnceWhenItsConnectionDies) {
  // Cuts the connection on this path, replies on the other, and counts what arrives on each.
  DroppingServer server("/comm/gameOver");
  ASSERT_GT(server.port(), 0);
  auto client = MakeCurlHttpClient();
  Outcome warm_up, dropped, retried;
  // Sets up the case that matters: when a reused connection closes before the first reply byte,
  // libcurl by itself sends the request again on a new one.
  client->PostForm(server.Url("/comm/appstart"), {{"param", "1"}}, {}, Into(warm_up));
  ASSERT_TRUE(PollUntil(*client, [&] { return warm_up.called; }));
  ASSERT_TRUE(warm_up.response.ok()) << warm_up.response.error;

  // On the kept-alive connection of the first.
  client->PostForm(server.Url("/comm/gameOver"), {{"param", "2"}}, {}, Into(dropped));
  ASSERT_TRUE(PollUntil(*client, [&] { return dropped.called; }));
  EXPECT_FALSE(dropped.response.ok());
  EXPECT_EQ(dropped.response.status, 0);
  EXPECT_THAT(dropped.response.error, HasSubstr("connection"));
  // A count of 2 would mean that the request was repeated behind the caller's back.
  EXPECT_EQ(server.count("/comm/gameOver"), 1);

  // Sending it again is the caller's choice, and works.
  client->PostForm(server.Url("/comm/appstart"), {{"param", "3"}}, {}, Into(retried));
  ASSERT_TRUE(PollUntil(*client, [&] { return retried.called; }));
  EXPECT_TRUE(retried.response.ok()) << retried.response.error;
  EXPECT_EQ(server.count("/comm/gameOver"), 1);
  // The warm-up and the request after the drop.
  EXPECT_EQ(server.count("/comm/appstart"), 2);
}

// Sized replies from /sized?n=N (chunked=1: without a length, so the cap is found while reading).
void ServeSized(httplib::Server& s) {
  auto sized = [](const httplib::Request& request, httplib::Response& response) {
    const size_t n = std::stoul(request.get_param_value("n"));
    if (request.get_param_value("chunked") != "1") {
      response.set_content(std::string(n, 'b'), "application/octet-stream");
      return;
    }
    response.set_chunked_content_provider(
        "application/octet-stream", [n](size_t offset, httplib::DataSink& sink) {
          // offset is the number of bytes already sent. For n=1001 the pieces are 700 and 301
          // bytes, so a cap of 1000 is crossed inside the second piece and not at its edge.
          const std::string piece(std::min<size_t>(700, n - offset), 'b');
          // A chunk of length zero marks the end of a chunked body, so an empty piece is not
          // written; done() ends the body instead.
          if (!piece.empty() && !sink.write(piece.data(), piece.size())) return false;
          if (offset + piece.size() >= n) sink.done();
          return true;
        });
  };
  s.Post("/sized", sized);
  s.Get("/sized", sized);
}

TEST(CurlHttpClient, ReplyBodiesAreCappedAtTheirExactLimit) {
  LoopbackServer server(ServeSized);
  // The two limits differ so that using the wrong one shows: 3000 bytes are refused for a POST but
  // accepted for a GET.
  const HttpLimits limits{.reply_max_bytes = 1000, .download_max_bytes = 3000};
  auto client = MakeCurlHttpClient(limits);
  struct Case {
    bool post;
    size_t size;
    bool chunked;
    bool accepted;
  };
  // Each limit is tried at its exact value and one byte above, both with a declared length and
  // chunked, where the size is known only once the bytes have come in.
  const Case cases[] = {
      {true, 1000, false, true},   {true, 1001, false, false}, {true, 1000, true, true},
      {true, 1001, true, false},   {true, 3000, false, false}, {false, 3000, false, true},
      {false, 3001, false, false}, {false, 3000, true, true},  {false, 3001, true, false},
      {false, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.post ? "POST " : "GET ") + std::to_string(c.size) +
                 (c.chunked ? " chunked" : ""));
    const std::string url =
        server.Url("/sized?n=" + std::to_string(c.size) + (c.chunked ? "&chunked=1" : ""));
    Outcome outcome;
    if (c.post) {
      client->PostForm(url, {{"param", "x"}}, {}, Into(outcome));
    } else {
      client->Get(url, {}, Into(outcome));
    }
    ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
    if (c.accepted) {
      EXPECT_TRUE(outcome.response.ok()) << outcome.response.error;
      EXPECT_EQ(outcome.response.body.size(), c.size);
    } else {
      EXPECT_FALSE(outcome.response.ok());
      EXPECT_THAT(outcome.response.error,
                  HasSubstr(c.post ? "larger than 1000 bytes" : "larger than 3000 bytes"));
      // The part read before the cap was hit is dropped, so a caller cannot mistake a cut-off body
      // for a whole one.
      EXPECT_TRUE(outcome.response.body.empty());
    }
  }
}

// A server that keeps sending a byte now and then holds a transfer no longer than its limit.
TEST(CurlHttpClient, ATricklingTransferEndsAtItsOverallLimit) {
  std::atomic<bool> stop{false};
  LoopbackServer server([&](httplib::Server& s) {
    auto trickle = [&](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
        // One byte every 20 ms is about 15 bytes in 0.3 s. The transfer is slow but not idle, so
        // only a limit on its whole duration ends it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Returning false ends the stream, which lets the handler finish once the test is over.
        return !stop && sink.write("x", 1);
      });
    };
    s.Post("/trickle", trickle);
    s.Get("/trickle", trickle);
  });
  auto client = MakeCurlHttpClient({.transfer_max_seconds = 0.3});
  Outcome post, get;
  client->PostForm(server.Url("/trickle"), {{"param", "x"}}, {}, Into(post));
  client->Get(server.Url("/trickle"), {}, Into(get));
  const bool ended = PollUntil(*client, [&] { return post.called && get.called; });
  // Set before the assertion, because a failed ASSERT returns at once and the handlers should stop
  // in that case too.
  stop = true;
  ASSERT_TRUE(ended) << "a trickling transfer outlived its limit";
  for (const Outcome* outcome : {&post, &get}) {
    EXPECT_FALSE(outcome->response.ok());
    EXPECT_THAT(outcome->response.error, HasSubstr("timed out"));
    EXPECT_EQ(outcome->response.body, "");
  }
}

// A certificate for 127.0.0.1 that no authority signed.
struct SelfSignedCertificate {
  SelfSignedCertificate() : key(EVP_EC_gen("P-256")), cert(X509_new()) {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for 3600 seconds, so the refusal cannot be put down to an expired date.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The issuer is the certificate's own subject, which makes it self-signed.
    X509_set_issuer_name(cert, name);
    // Has to come last, because the signature covers the fields set above.
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSignedCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  // This and the certificate are owned here and freed in the destructor, so a copy of the struct
  // would free them twice.
  EVP_PKEY* key;
  X509* cert;
};

TEST(CurlHttpClient, RefusesAServerWhoseCertificateIsNotTrusted) {
  // Declared before the server that is given its pointers, so it is destroyed after it.
  SelfSignedCertificate certificate;
  ASSERT_NE(certificate.key, nullptr);
  std::atomic<int> hits{0};
  LoopbackServer server(
      [&](httplib::Server& s) {
        s.Post("/comm/appstart", [&](const httplib::Request&, httplib::Response& response) {
          ++hits;
          response.set_content("{}", "application/json");
        });
      },
      certificate.cert, certificate.key);
  ASSERT_GT(server.port(), 0);
  auto client = MakeCurlHttpClient();
  Outcome outcome;
  client->PostForm(server.Url("/comm/appstart"), {{"param", "x"}}, {{"Token", "secret"}},
                   Into(outcome));
  ASSERT_TRUE(PollUntil(*client, [&] { return outcome.called; }));
  EXPECT_FALSE(outcome.response.ok());
  EXPECT_THAT(outcome.response.error, HasSubstr("certificate"));
  // The handshake fails before any HTTP data is sent, so neither the form nor the Token header
  // reaches the server.
  EXPECT_EQ(hits.load(), 0);
}

// The world may drop its client from inside a callback; the rest of that Poll must not touch it.
TEST(CurlHttpClient, CallbackMayDestroyTheClient) {
  std::unique_ptr<HttpClient> client = MakeCurlHttpClient();
  int calls = 0;
  // Resets the pointer that owns the client while the client's own Poll is still running, so Poll
  // may not use its members once this callback returns.
  auto destroy = [&](const HttpResponse&) {
    ++calls;
    client.reset();
  };
  // Refused requests are answered together in the next Poll.
  client->PostForm("http://127.0.0.1:1/a", {}, {{"Token", "a\nb"}}, destroy);
  client->PostForm("http://127.0.0.1:1/b", {}, {{"Token", "a\nb"}}, destroy);
  // One Poll is enough, because refused requests wait for no network.
  client->Poll();
  EXPECT_EQ(client, nullptr);
  // The first callback destroys the client, so the second request, due in the same Poll, must go
  // unanswered.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tb
