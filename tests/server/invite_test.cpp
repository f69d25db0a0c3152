// Invitation rewards have caps: a device accepts a set number of codes, ever, and a code is
// accepted a set number of times a day.
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// Sets both caps low enough to reach in a few calls: two acceptances a day for a code and one ever
// for a device. LoggedIn makes the players, CodeOf fetches the inviter's code and Enter tries it,
// returning only the reply code, where 1 is accepted and 0 refused.
class InviteTest : public ServerTest {
 protected:
  void Adjust(ServerConfig& config) override {
    config.invites_per_inviter_per_day = 2;
    config.invites_per_device = 1;
  }
  // A player on `device` logged in with the Facebook account `tpid`.
  Session LoggedIn(const std::string& device, const std::string& tpid) {
    Session s = Start(device);
    Answer a = Send(s, "/comm/login",
                    "{\"userInfo\":{\"uid\":" + Uid(s) + ",\"tpid\":\"" + tpid +
                        R"(","tpname":"","tpIcon":"","tptype":"1"},"languageCode":0})");
    EXPECT_EQ(a.code, 1) << a.body;
    // The player and token are taken from the login reply, so later messages speak for the
    // logged-in account and not for the session Start gave.
    s.uid = a.data()["loginUser"]["uid"].GetInt64();
    s.token = a.data()["loginUser"]["token"].GetString();
    return s;
  }
  std::string CodeOf(const Session& s) {
    return Send(s, "/userCenter/inviteView", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}")
        .data()["inviteInfo"]["inviteCode"]
        .GetString();
  }
  // A fresh uuid makes each entry a request of its own, not a repeat of an earlier one.
  int Enter(const Session& s, const std::string& code) {
    return Send(s, "/userCenter/invite",
                "{\"uid\":" + Uid(s) + ",\"inviteCode\":\"" + code + "\",\"uuid\":\"" + NewUuid() +
                    "\",\"languageCode\":0}")
        .code;
  }
};

TEST_F(InviteTest, ACodeIsAcceptedAFewTimesADayAndADeviceAcceptsOneCode) {
  const Session inviter = LoggedIn("inviters-phone", "fb-inviter");
  const std::string code = CodeOf(inviter);
  // Read before any code is entered, so that the rewards show as a difference.
  const int64_t bars = UserInfo(inviter).UserInt("balance");
  struct Step {
    const char* what;
    std::string device, tpid;
    int code;
  };
  // The third row has a new device and account, so only the daily cap can refuse it. The fourth
  // meets both caps; the device cap is tested alone after the clock moves.
  const Step steps[] = {
      {"the first of the day", "phone-1", "fb-1", 1},
      {"the second of the day", "phone-2", "fb-2", 1},
      {"one more than the day allows", "phone-3", "fb-3", 0},
      {"another account on a device that accepted a code", "phone-1", "fb-1b", 0},
  };
  int accepted = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(Enter(LoggedIn(s.device, s.tpid), code), s.code) << s.what;
    accepted += s.code == 1 ? 1 : 0;
  }
  // Two entries are accepted, so the inviter gains two rewards and nothing for the refused ones.
  EXPECT_EQ(UserInfo(inviter).UserInt("balance"), bars + accepted * config_.inviter_reward);

  // 86400 seconds is 24 hours, so the date changes whatever time the test began.
  ASSERT_EQ(Admin("/admin/clock", R"({"advanceSeconds":86400})"), 200);
  // The refusal of the day before must not have used up phone-3's single acceptance.
  EXPECT_EQ(Enter(LoggedIn("phone-3", "fb-3"), code), 1) << "the next day the code works again";
  // The code has had one of its two entries this day, so only the device cap can refuse.
  EXPECT_EQ(Enter(LoggedIn("phone-1", "fb-1c"), code), 0) << "a device's share is for good";
}

}  // namespace
}  // namespace tb::server::testing
