// Every message of the protocol, sent in the order a player meets them, is accepted.
#include <functional>
#include <set>

#include "server/secrets.h"
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// Walks one player through a fixed list of messages, expects code 1 from each, and counts the
// distinct paths at the end. Later steps live on what earlier ones left behind, such as a running
// attempt, a won level or a new token, so the list cannot be reordered freely. Quoted turns a text
// into a JSON string by escaping quotes and backslashes; control characters pass through
// unchanged, so the text must have none.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

using FlowTest = ServerTest;

TEST_F(FlowTest, EveryMessageIsAcceptedInANormalFlow) {
  Session s = Start("flow-device");
  // A second player is needed only as the owner of the invite code that the main player enters
  // near the end.
  Session friend_session = Start("friend-device");
  std::string friend_code = Send(friend_session, "/userCenter/inviteView",
                                 "{\"uid\":" + Uid(friend_session) + ",\"languageCode\":0}")
                                .data()["inviteInfo"]["inviteCode"]
                                .GetString();
  // Sets the balance before the flow, so the exchange step does not depend on the small sums the
  // earlier steps pay out.
  SetPlayer(s, R"({"balance":1000})");

  auto uid = [&] { return "\"uid\":" + Uid(s); };
  // Makes a new id on each call; with a shared one, a later message could be taken for a repeat of
  // an earlier one.
  auto uuid = [] { return "\"uuid\":\"" + NewUuid() + "\""; };
  struct Step {
    std::string path;
    // A function and not a finished text, so the body is built at the moment its step is sent.
    std::function<std::string()> body;
  };
  // The continue needs the attempt started just before it, and the reward and Next need the win.
  // The win returns its life, so the start of level 2 leaves the player one life short when the
  // recovery steps come.
  const std::vector<Step> steps = {
      {"/userCenter/userInfo", [&] { return "{" + uid() + ",\"languageCode\":0}"; }},
      {"/props/goodsView", [] { return std::string("{}"); }},
      {"/gameReward/signView", [&] { return "{" + uid() + "}"; }},
      {"/game/gameLevelRewadView", [&] { return "{" + uid() + "}"; }},
      {"/appGameGoods/getGoods", [&] { return "{" + uid() + "}"; }},
      {"/userCenter/appActivities", [&] { return "{" + uid() + "}"; }},
      {"/dailyTask/taskView", [&] { return "{" + uid() + "}"; }},
      {"/game/gameStart", [&] { return "{" + uid() + R"(,"gamelevel":1,"prop":"7#0_8#1_9#0"})"; }},
      {"/game/gameDefeat", [&] { return "{" + uid() + ",\"type\":1," + uuid() + "}"; }},
      {"/game/gameOver",
       [&] { return "{" + uid() + R"(,"gamelevel":1,"prop":"1#0_3#0_4#0_6#0_5#0","isPass":1})"; }},
      {"/game/gameReward", [&] { return "{" + uid() + ",\"gamelevel\":1," + uuid() + "}"; }},
      {"/game/gameNext", [&] { return "{" + uid() + "}"; }},
      {"/roulette/item", [&] { return "{\"languageCode\":0," + uid() + "}"; }},
      {"/roulette/getLuckyReward",
       [&] { return "{\"languageCode\":0," + uid() + "," + uuid() + "}"; }},
      {"/dailyTask/taskReward", [&] { return "{" + uid() + ",\"taskId\":2," + uuid() + "}"; }},
      {"/gameReward/sign", [&] { return "{" + uid() + ",\"signDay\":1," + uuid() + "}"; }},
      {"/gameReward/gameVideoView", [&] { return "{" + uid() + "}"; }},
      {"/gameReward/gameVideoReward", [&] { return "{" + uid() + ",\"type\":2," + uuid() + "}"; }},
      {"/game/gameStart", [&] { return "{" + uid() + R"(,"gamelevel":2,"prop":"7#0_8#0_9#0"})"; }},
      {"/gameReward/RecoverTlView", [&] { return "{" + uid() + "}"; }},
      {"/gameReward/RecoverTl", [&] { return "{" + uid() + "," + uuid() + ",\"type\":2}"; }},
      {"/props/buyProp",
       [&] { return "{" + uid() + ",\"goodsId\":1,\"goodsNum\":3," + uuid() + "}"; }},
      {"/appGameGoods/pay",
       [&] {
         // The receipt travels as a text inside the body, so its own quotes must be escaped or
         // they would end the value early. It is made out for this player's uid.
         return "{" + uid() + ",\"orderDetail\":" +
                Quoted(
                    SignedReceipt("GPA.1", "com.quillbox.tilebloom_1.99", std::to_string(s.uid))) +
                "," + uuid() + "}";
       }},
      {"/userCenter/MyWallet", [&] { return "{" + uid() + "}"; }},
      {"/userCenter/cashLogHistory", [&] { return "{" + uid() + ",\"languageCode\":0}"; }},
      {"/userCenter/exchangeView", [&] { return "{" + uid() + ",\"languageCode\":0}"; }},
      {"/comm/login",
       [&] {
         // Login holds the uid inside "userInfo", where the other messages have it at the top of
         // the body.
         return "{\"userInfo\":{" + uid() +
                R"(,"tpid":"fb-1","tpname":"Ann","tpIcon":"https://example.com/a.png","tptype":"1"},"languageCode":0})";
       }},
      {"/userCenter/exchange",
       [&] {
         return "{" + uid() + "," + uuid() +
                R"(,"receiveAccounts":"ann@example.com","cardId":102,"itemId":"p1","languageCode":0})";
       }},
      {"/userCenter/exchangeLog", [&] { return "{" + uid() + ",\"languageCode\":0}"; }},
      {"/userCenter/inviteView", [&] { return "{" + uid() + ",\"languageCode\":0}"; }},
      {"/userCenter/invite",
       [&] {
         return "{" + uid() + ",\"inviteCode\":\"" + friend_code + "\",\"languageCode\":0," +
                uuid() + "}";
       }},
      {"/userCenter/contactUs", [] { return std::string(R"({"languageCode":0})"); }},
  };

  // Counts the app start as seen beforehand, because it is not among the steps.
  std::set<std::string> seen = {"/comm/appstart"};
  for (const Step& step : steps) {
    Answer a = Send(s, step.path, step.body());
    EXPECT_EQ(a.code, 1) << step.path << " answered " << a.body;
    // Login hands out a token that the steps after it must carry. The code is checked first, since
    // a refused answer need not hold a "loginUser" to read.
    if (step.path == "/comm/login" && a.code == 1) {
      s.token = a.data()["loginUser"]["token"].GetString();
    }
    seen.insert(step.path);
  }
  // The list has 32 steps, but gameStart appears twice, which makes 31 paths; the app start brings
  // them to 32.
  EXPECT_EQ(seen.size(), 32u);
}

}  // namespace
}  // namespace tb::server::testing
