/*
 * Checks the transport at two levels: bare requests whose callbacks are recorded, and requests of
 * the hub whose effects show in its state and panels. A request goes out, the fixture plays the
 * server by answering or failing it, and the callbacks or the hub are then examined. The replies
 * also change shared state that later requests use, such as the token, so the order of steps
 * within a test matters.
 */
#include <gtest/gtest.h>

#include "net/network_communication.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

class Transport : public HubTest {
 protected:
  // Every callback that ran is kept, so a test can see a reply delivered twice or to the wrong
  // callback, not just a missing one.
  struct Calls {
    std::vector<WWWPostResult> success, error;
  };
  // A bare transport request to `path`, recording its callbacks in `calls`.
  void Post(const std::string& path, Calls& calls) {
    // Both callbacks hold a reference to `calls`, so it must outlive the request.
    NetworkCommunication::Instance()->SendPost(
        std::string(kBase) + path, {{"param", "x"}},
        [&calls](const WWWPostResult& r) { calls.success.push_back(r); },
        [&calls](const WWWPostResult& r) { calls.error.push_back(r); });
  }
};

TEST_F(Transport, SendsTheFourHeadersInOrderAndTheTokenOnceKnown) {
  world_.settings().SetString("languageCode", "1");
  hub().SendGetPropInformation();
  const HttpFields expected_first = {
      {"APP", "2"}, {"Token", ""}, {"languageCode", "1"}, {"appVersion", TB_VERSION}};
  // The whole list is compared, so a missing, extra or reordered header fails here.
  EXPECT_EQ(http().last().headers, expected_first) << "an empty Token is sent on the first request";

  hub().SendAppStartEventToServer();
  Reply("/comm/appstart", 1, "ok", R"({"userInfo":{"uid":5,"token":"s3cret-A"}})");
  // Sent only to look at the headers of a request made after the reply. The token comes from
  // userInfo here and from loginUser after a login, and the newer one replaces the older.
  hub().GetUserInfo();
  EXPECT_EQ(http().last().Header("Token"), "s3cret-A");

  hub().SendFaceBookLogIn("fb", "Ann", "");
  Reply("/comm/login", 1, "ok", R"({"loginUser":{"uid":5,"loginState":1,"token":"s3cret-B"}})");
  hub().GetUserInfo();
  EXPECT_EQ(http().last().Header("Token"), "s3cret-B");
}

TEST_F(Transport, RoutesRepliesAndErrorsToTheirOwnCallbacks) {
  Calls one, two, failed, garbage, server_error;
  Post("/a", one);
  Post("/b", two);
  Post("/c", failed);
  Post("/d", garbage);
  Post("/e", server_error);
  EXPECT_TRUE(one.success.empty()) << "never called synchronously";
  const std::string body_b = R"({"code":1,"msg":"b","data":{"x":[1, 2]}})";
  Answer("/b", body_b);  // answered in the other order
  Answer("/a", R"({"code":3,"msg":"a"})");
  FailPending("/c");
  Answer("/d", "<html>not json</html>");
  // Status 500 is an error even when its body would be a code 9.
  http().RespondPending("/e", 500, R"({"code":9,"msg":"stop"})");
  Frame();

  // An assertion, not an expectation, because the next lines index element 0.
  ASSERT_EQ(two.success.size(), 1u);
  EXPECT_EQ(two.success[0].Data, body_b) << "the body exactly as received";
  EXPECT_EQ(two.success[0].Url, std::string(kBase) + "/b");
  ASSERT_EQ(one.success.size(), 1u);
  EXPECT_EQ(one.success[0].Data, R"({"code":3,"msg":"a"})");
  ASSERT_EQ(failed.error.size(), 1u);
  EXPECT_EQ(failed.error[0].Data, "Couldn't connect to server");
  EXPECT_TRUE(failed.success.empty());
  // A body that is not JSON ends silently: it counts neither as a success nor as a transport
  // error.
  EXPECT_TRUE(garbage.success.empty());
  EXPECT_TRUE(garbage.error.empty());
  ASSERT_EQ(server_error.error.size(), 1u);
  EXPECT_NE(server_error.error[0].Data.find("500"), std::string::npos);
  EXPECT_FALSE(hub().ISCode_9);
}

TEST_F(Transport, RepliesWithoutCodeOrMsgReachNoCallback) {
  // Each body breaks one condition: not an object, no code, a code that is text, no msg, a null
  // msg, nothing at all, or JSON cut short.
  for (const char* body : {"[]", R"({"msg":"x"})", R"({"code":"1","msg":"x"})", R"({"code":1})",
                           R"({"code":1,"msg":null})", "", "{\"code\":1,"}) {
    Calls calls;
    Post("/x", calls);
    Answer("/x", body);
    EXPECT_TRUE(calls.success.empty() && calls.error.empty()) << body;
  }
}

TEST_F(Transport, Code9StopsTheClientWhateverTheMessage) {
  hub().SendGameStart();
  // Must hold first, or the later check that the loading panel has gone would prove nothing.
  ASSERT_TRUE(LoadingShown());
  Reply("/game/gameStart", 9, "Your account is closed");
  EXPECT_TRUE(hub().ISCode_9);
  EXPECT_FALSE(LoadingShown());
  EXPECT_TRUE(RetryShown());
  EXPECT_EQ(RetryText(), "Your account is closed");
  EXPECT_EQ(RetryButtonText(), "Quit");  // text no. 147
  EXPECT_EQ(hub().GameStartState, CommunicateState::Communicating) << "no success handling";

  // A later time-out of another request shows nothing more.
  hub().GetUserInfo();
  // Hidden by hand so that a panel brought back by the time-out would be noticed.
  Retry().Hide();
  Advance(21);
  EXPECT_FALSE(RetryShown());
  EXPECT_FALSE(NoticeShown());
}

TEST_F(Transport, TheCode9ButtonQuits) {
  hub().SendDailyQuest();
  Reply("/dailyTask/taskView", 9, "bye");
  // The reply alone must not quit; only the tap on the button does.
  EXPECT_FALSE(world_.quit_requested());
  Tap(kRetryButton);
  EXPECT_TRUE(world_.quit_requested());
}

TEST_F(Transport, InstanceIsOneObjectNamedAfterItsType) {
  NetworkCommunication* first = NetworkCommunication::Instance();
  EXPECT_EQ(NetworkCommunication::Instance(), first);
  EXPECT_EQ(first->node().name(), "Singleton of NetworkCommunication");
}

}  // namespace
}  // namespace tb::testing
