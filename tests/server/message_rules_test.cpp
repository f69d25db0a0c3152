// The rules every message of a family shares, checked on every message of the family: the
// token must belong to the "uid" the message names, and a message that changes what a player
// owns is answered once per "uuid". The list below is this test's own: a message that loses
// either check, or a new message nobody listed, fails here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "server/message_service.h"
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

enum class Carries { kNothing, kUid, kUidAndUuid };

struct MessageCase {
  const char* path;
  Carries carries;
  const char* uid_holder = nullptr;  // the object that holds "uid", when not the body
};

const MessageCase kMessages[] = {
    {"/comm/appstart", Carries::kNothing},
    {"/props/goodsView", Carries::kNothing},
    {"/userCenter/contactUs", Carries::kNothing},
    {"/comm/login", Carries::kUid, "userInfo"},
    {"/userCenter/userInfo", Carries::kUid},
    {"/game/gameLevelRewadView", Carries::kUid},
    {"/appGameGoods/getGoods", Carries::kUid},
    {"/userCenter/appActivities", Carries::kUid},
    {"/userCenter/inviteView", Carries::kUid},
    {"/game/gameStart", Carries::kUid},
    {"/game/gameOver", Carries::kUid},
    {"/game/gameNext", Carries::kUid},
    {"/dailyTask/taskView", Carries::kUid},
    {"/gameReward/signView", Carries::kUid},
    {"/roulette/item", Carries::kUid},
    {"/gameReward/RecoverTlView", Carries::kUid},
    {"/gameReward/gameVideoView", Carries::kUid},
    {"/userCenter/MyWallet", Carries::kUid},
    {"/userCenter/cashLogHistory", Carries::kUid},
    {"/userCenter/exchangeView", Carries::kUid},
    {"/userCenter/exchangeLog", Carries::kUid},
    {"/userCenter/invite", Carries::kUidAndUuid},
    {"/game/gameReward", Carries::kUidAndUuid},
    {"/game/gameDefeat", Carries::kUidAndUuid},
    {"/dailyTask/taskReward", Carries::kUidAndUuid},
    {"/gameReward/sign", Carries::kUidAndUuid},
    {"/roulette/getLuckyReward", Carries::kUidAndUuid},
    {"/props/buyProp", Carries::kUidAndUuid},
    {"/gameReward/RecoverTl", Carries::kUidAndUuid},
    {"/gameReward/gameVideoReward", Carries::kUidAndUuid},
    {"/appGameGoods/pay", Carries::kUidAndUuid},
    {"/userCenter/exchange", Carries::kUidAndUuid},
};

class MessageRulesTest : public ServerTest {
 protected:
  // The smallest body that names the player (and a request id, when given): enough to reach
  // the shared checks, which come before any message's own rules.
  static std::string Body(const MessageCase& m, const Session& s, const std::string& uuid) {
    std::string uid = "\"uid\":" + std::to_string(s.uid);
    std::string body = m.uid_holder ? "\"" + std::string(m.uid_holder) + "\":{" + uid + "}" : uid;
    if (!uuid.empty()) body += ",\"uuid\":\"" + uuid + "\"";
    return "{" + body + ",\"languageCode\":1}";
  }
};

TEST_F(MessageRulesTest, EveryMessageOfTheServerIsListed) {
  MessageService service(config_, server().db(), server().clock());
  std::set<std::string> listed;
  for (const MessageCase& m : kMessages) listed.insert(m.path);
  std::set<std::string> served;
  for (const auto& [path, def] : service.table()) served.insert(path);
  EXPECT_EQ(listed, served);
}

// A token that is not the named player's stops the client, whatever the message; the
// player's own token gets past the check.
TEST_F(MessageRulesTest, EveryMessageNamingAPlayerChecksItsToken) {
  const Session player = Start("device-1");
  const Session other = Start("device-2");
  for (const MessageCase& m : kMessages) {
    if (m.carries == Carries::kNothing) continue;
    SCOPED_TRACE(m.path);
    const std::string body = Body(m, player, NewUuid());
    EXPECT_EQ(Post(m.path, body, other.token).code, kCodeStop) << "another player's token";
    EXPECT_EQ(Post(m.path, body, "").code, kCodeStop) << "no token";
    EXPECT_NE(Post(m.path, Body(m, player, NewUuid()), player.token).code, kCodeStop)
        << "the player's own token";
  }
}

// Without a request id the message is refused before it acts; with one, asking again gives the
// first answer word for word.
TEST_F(MessageRulesTest, EveryMessageThatChangesHoldingsIsAnsweredOncePerUuid) {
  const Session player = Start();
  for (const MessageCase& m : kMessages) {
    if (m.carries != Carries::kUidAndUuid) continue;
    SCOPED_TRACE(m.path);
    const Answer bare = Post(m.path, Body(m, player, ""), player.token);
    EXPECT_EQ(bare.code, kCodeRefused);
    EXPECT_EQ(bare.msg, "The request has no valid \"uuid\".");
    const std::string body = Body(m, player, NewUuid());
    const Answer first = Post(m.path, body, player.token);
    // A later state change would let a second run answer differently: the wallet moves.
    SetPlayer(player, R"({"coin":123456,"balance":654321,"heartNum":1})");
    const Answer again = Post(m.path, body, player.token);
    EXPECT_EQ(again.body, first.body);
  }
}

}  // namespace
}  // namespace tb::server::testing
