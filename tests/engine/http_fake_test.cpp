/*
 * Checks an in-memory HTTP client that records requests and lets a test choose the answers, along
 * with the decoding of form bodies. Each request gets an id; Respond or Fail queues an answer for
 * it, and the callback runs in the next Poll, as with the curl client. Delivery follows the order
 * of answering, and a callback may start a request or destroy the client. Wrong use throws
 * std::logic_error, so a mistake in a test does not pass unnoticed.
 */
#include "engine/http_fake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/http_curl.h"

namespace tb {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;
using ::testing::Pair;

TEST(FakeHttpClient, RecordsRequestsAsSentAndFindsThePendingOne) {
  ManualClock clock;
  FakeHttpClient http(&clock);
  // The clock starts at 0, so the first request is stamped 2.5 and the later ones 2.5 + 1 = 3.5.
  clock.Advance(2.5);
  http.PostForm("http://game.test/game/gameStart?x=1", {{"param", "a b"}, {"uuid", "u-1"}},
                {{"APP", "2"}, {"Token", ""}}, nullptr);
  clock.Advance(1);
  http.Get("http://cdn.test/pic/1.png", {}, nullptr);
  http.PostForm("http://game.test/game/gameStart", {{"param", "second"}}, {}, nullptr);

  const auto& first = http.requests()[0];
  EXPECT_EQ(first.method, "POST");
  // The path leaves out both the host and the query.
  EXPECT_EQ(first.path(), "/game/gameStart");
  EXPECT_THAT(first.form, ElementsAre(Pair("param", "a b"), Pair("uuid", "u-1")));
  EXPECT_EQ(first.body, "param=a%20b&uuid=u-1");
  EXPECT_THAT(first.headers, ElementsAre(Pair("APP", "2"), Pair("Token", "")));
  EXPECT_THAT(first.Header("Token"), Optional(std::string()));  // present, empty
  EXPECT_EQ(first.Header("languageCode"), std::nullopt);
  EXPECT_THAT(first.sent_at, Optional(2.5));
  EXPECT_EQ(http.last().Field("param"), "second");
  EXPECT_EQ(http.requests()[1].method, "GET");
  EXPECT_THAT(http.requests()[1].sent_at, Optional(3.5));

  ASSERT_NE(http.Pending("/gameStart"), nullptr);
  // Two requests to this path are open, and the older one is found first. The search text is only
  // a part of "/game/gameStart".
  EXPECT_EQ(http.Pending("/gameStart")->id, first.id);
  http.Respond(first.id, 200, "{}");
  ASSERT_NE(http.Pending("/gameStart"), nullptr);
  EXPECT_EQ(http.Pending("/gameStart")->id, http.last().id);  // answered ones are skipped
  EXPECT_EQ(http.Pending("/gameOver"), nullptr);
}

TEST(FakeHttpClient, AnswersArriveAtTheNextPollLikeTheRealClient) {
  FakeHttpClient http;
  std::vector<HttpResponse> seen;
  auto record = [&seen](const HttpResponse& response) { seen.push_back(response); };
  const uint64_t ok = http.PostForm("http://h/ok", {}, {}, record);
  const uint64_t broken = http.PostForm("http://h/broken", {}, {}, record);
  const uint64_t lost = http.PostForm("http://h/lost", {}, {}, record);
  const uint64_t hanging = http.PostForm("http://h/hanging", {}, {}, record);

  // Answered in another order than sent, so the checks below can tell the two orders apart.
  http.Respond(broken, 500, R"({"code":9,"msg":"stop"})");
  http.Respond(ok, 200, R"({"code":0})");
  http.Fail(lost, "Could not resolve host: h");
  EXPECT_TRUE(seen.empty()) << "answered from inside Respond/Fail";
  // Answered requests count as in flight until Poll delivers them: 4 here, and 4 - 3 = 1
  // afterwards.
  EXPECT_EQ(http.in_flight(), 4u);

  http.Poll();
  ASSERT_EQ(seen.size(), 3u);  // in the order answered
  EXPECT_EQ(seen[0].url, "http://h/broken");
  EXPECT_FALSE(seen[0].ok());
  EXPECT_EQ(seen[0].error, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(seen[0].status, 500);
  EXPECT_EQ(seen[0].body, "");
  EXPECT_TRUE(seen[1].ok());
  EXPECT_EQ(seen[1].body, R"({"code":0})");
  EXPECT_FALSE(seen[2].ok());
  EXPECT_EQ(seen[2].error, "Could not resolve host: h");
  EXPECT_EQ(seen[2].status, 0);
  EXPECT_EQ(http.in_flight(), 1u);
  EXPECT_FALSE(http.request(hanging).delivered);

  http.Poll();
  EXPECT_EQ(seen.size(), 3u) << "an answer was delivered twice";
}

TEST(FakeHttpClient, CallbackMayStartARequestOrDestroyTheClient) {
  auto http = std::make_unique<FakeHttpClient>();
  int calls = 0;
  http->PostForm("http://h/a", {}, {}, [&](const HttpResponse&) {
    ++calls;
    // Started while Poll is delivering. It has no answer yet, so calls is still 1 after that Poll.
    http->PostForm("http://h/b", {}, {}, [&](const HttpResponse&) { ++calls; });
  });
  http->RespondPending("/a", 200, "");
  http->Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(http->last().path(), "/b");

  http->PostForm("http://h/c", {}, {}, [&](const HttpResponse&) {
    ++calls;
    http.reset();
  });
  // The order matters: /c destroys the client, so /b has to be answered first to be delivered as
  // well, giving 1 + 1 + 1 = 3.
  http->RespondPending("/b", 200, "");
  http->RespondPending("/c", 200, "");
  http->Poll();
  EXPECT_EQ(http, nullptr);
  EXPECT_EQ(calls, 3);
}

TEST(FakeHttpClient, MisuseFailsLoudly) {
  FakeHttpClient http;
  EXPECT_THROW(http.last(), std::logic_error);
  EXPECT_THROW(http.RespondPending("/x", 200, ""), std::logic_error);
  const uint64_t id = http.PostForm("http://h/x", {}, {}, nullptr);
  // Only one request exists, so the next id belongs to none.
  EXPECT_THROW(http.Respond(id + 1, 200, ""), std::logic_error);
  EXPECT_THROW(http.Respond(id, 0, ""), std::logic_error);  // no status is not a success
  EXPECT_THROW(http.Fail(id, ""), std::logic_error);        // nor is a failure without text
  http.Respond(id, 200, "");
  // No Poll has run, so an answer that is merely queued already rules out a second one.
  EXPECT_THROW(http.Respond(id, 200, ""), std::logic_error);
  EXPECT_THROW(http.Fail(id), std::logic_error);
}

TEST(DecodeForm, ReadsWhatEncodeFormWritesAndRejectsBrokenEscapes) {
  const HttpFields form = {{"param", "a b&c=d+e%"}, {"中文", "字符"}, {"empty", ""}};
  EXPECT_EQ(DecodeForm(EncodeForm(form)), form);

  struct Case {
    const char* body;
    std::optional<HttpFields> fields;
  };
  // A plus sign reads as a space although EncodeForm writes %20, and a name without "=" gets an
  // empty value. An empty body is a valid empty list, whereas one broken escape, in a name or a
  // value, rejects the whole body.
  const Case cases[] = {
      {"", HttpFields{}},
      {"a=1&b=x+y%21", HttpFields{{"a", "1"}, {"b", "x y!"}}},
      {"flag&b=", HttpFields{{"flag", ""}, {"b", ""}}},
      {"a=%E4%B8%AD", HttpFields{{"a", "中"}}},
      {"a=%4", std::nullopt},
      {"a=%", std::nullopt},
      {"a=%zz", std::nullopt},
      {"%G1=v", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeForm(c.body), c.fields) << c.body;
  }
}

}  // namespace
}  // namespace tb
