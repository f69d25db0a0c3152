/*
 * Checks that the text logged for a server reply no longer holds a token's value, and that a reply
 * without one comes through unchanged. Each body goes to ReplyForLog both parsed and as raw text,
 * so the cases can make the two views differ.
 */
#include "net/reply_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tb {
namespace {

std::string ForLog(const std::string& body) {
  rapidjson::Document doc;
  // The parse result goes unchecked on purpose of the last case: its body is cut short, so doc
  // holds an error and only the raw text is left to work from.
  doc.Parse(body.c_str());
  return ReplyForLog(doc, body);
}

TEST(ReplyLog, HidesEveryTokenWhateverItsForm) {
  struct Case {
    std::string body;
    std::string secret;
  };
  const std::vector<Case> cases = {
      {R"({"code":1,"data":{"userInfo":{"uid":1,"token":"abc123"}}})", "abc123"},
      {R"({"data":{"loginUser":{"TOKEN":"abc123"},"other":"abc123"}})", "abc123"},
      {R"({"data":{"userInfo":{"token":"a\u0062c123"}}})", "abc123"},  // escaped in the text
      {R"({"data":{"userInfo":{"token":"x"},"list":[{"token":"second-one"}]}})", "second-one"},
      {R"({"data":{"tok\u0065n":"abc123"}})", "abc123"},       // escaped name
      {R"({"data":{"token":{"value":"abc123"}}})", "abc123"},  // not a text
      {R"({"code":1,"data":{"token":"abc123")", "abc123"},     // not parseable
  };
  for (const Case& c : cases) {
    const std::string logged = ForLog(c.body);
    EXPECT_EQ(logged.find(c.secret), std::string::npos) << c.body << " → " << logged;
    // A body that spells the value with an escape never contains abc123 literally, so the search
    // above would pass even if it were logged untouched; this one looks for the escaped spelling.
    EXPECT_EQ(logged.find("a\\u0062c"), std::string::npos) << logged;
  }
}

TEST(ReplyLog, LeavesRepliesWithoutTokensAlone) {
  const std::string body = R"({"code":1,"msg":"ok","data":{"coin":5}})";
  EXPECT_EQ(ForLog(body), body);
  EXPECT_EQ(ForLog(R"({"data":{"userInfo":{"token":"t1","uid":7}}})"),
            R"({"data":{"userInfo":{"token":"***","uid":7}}})");
}

}  // namespace
}  // namespace tb
