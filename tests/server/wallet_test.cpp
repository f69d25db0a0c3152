// Cash-out and account: exchanges and their review, the wallet, invitations and the login.
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// Requests for exchanges, logins and invitations. The helpers put their arguments into the JSON
// unescaped, so values with quotes or backslashes would break the body.
class WalletTest : public ServerTest {
 protected:
  // The default uuid is evaluated anew at each call, so calls that leave it out are separate
  // requests; pass one explicitly to repeat a request.
  Answer Exchange(const Session& s, int card_id, const std::string& item,
                  const std::string& account, const std::string& uuid = NewUuid()) {
    return Send(s, "/userCenter/exchange",
                "{\"uid\":" + Uid(s) + ",\"uuid\":\"" + uuid + "\",\"receiveAccounts\":\"" +
                    account + "\",\"cardId\":" + std::to_string(card_id) + ",\"itemId\":\"" + item +
                    "\",\"languageCode\":0}");
  }
  Answer Log(const Session& s) {
    return Send(s, "/userCenter/exchangeLog", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}");
  }
  // The body has no login token: Post adds it for this path. The session passed in keeps its old
  // token, so a caller that goes on using the player must take the new one from the reply.
  Answer Login(const Session& s, const std::string& tpid) {
    return Send(
        s, "/comm/login",
        "{\"userInfo\":{\"uid\":" + Uid(s) + ",\"tpid\":\"" + tpid +
            R"(","tpname":"Ann","tpIcon":"https://example.com/a.png","tptype":"1"},"languageCode":0})");
  }
  // Starts a player and links the account, then stores the token that the login issued, since the
  // earlier one stops working. The uid stays the one from the start, so `tpid` must not be linked
  // to another player yet; otherwise the login would switch players and uid and token would not
  // match.
  Session LoggedIn(const std::string& device, const std::string& tpid) {
    Session s = Start(device);
    Answer a = Login(s, tpid);
    EXPECT_EQ(a.code, 1) << a.body;
    s.token = a.data()["loginUser"]["token"].GetString();
    return s;
  }
  Answer Invite(const Session& s, const std::string& code) {
    return Send(s, "/userCenter/invite",
                "{\"uid\":" + Uid(s) + ",\"inviteCode\":\"" + code +
                    "\",\"languageCode\":0,\"uuid\":\"" + NewUuid() + "\"}");
  }
  // The text belongs to the temporary Answer; returning std::string copies it before that reply is
  // destroyed.
  std::string CodeOf(const Session& s) {
    return Send(s, "/userCenter/inviteView", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}")
        .data()["inviteInfo"]["inviteCode"]
        .GetString();
  }
};

// Two exchanges of 200 bars each take 1000 down to 600 while both are under review (status 0).
// Afterwards one is done (2) and keeps its bars, the other has failed (1) and returns 200, which
// makes 800.
TEST_F(WalletTest, AnExchangeIsReviewedThenDoneOrFailedWithTheBarsBack) {
  Session s = LoggedIn("d1", "fb-1");
  SetPlayer(s, R"({"balance":1000})");
  ASSERT_EQ(Exchange(s, 102, "p1", "ann@example.com").code, 1);
  ASSERT_EQ(Exchange(s, 104, "o1", "fail-card-1").code, 1);
  EXPECT_EQ(UserInfo(s).UserInt("balance"), 600) << "the bars are held at once";
  Answer log = Log(s);
  ASSERT_EQ(log.data()["exchangeLog"].Size(), 2u);
  for (const auto& row : log.data()["exchangeLog"].GetArray()) {
    EXPECT_EQ(row["exchangeStatus"].GetInt(), 0);
  }

  // Moves the server's clock past the review time, so the test need not wait. The log is then read
  // again, and `rows` is bound only after that because it refers into the document held by `log`.
  ASSERT_EQ(Admin("/admin/clock", R"({"advanceSeconds":121})"), 200);
  log = Log(s);
  const auto& rows = log.data()["exchangeLog"];
  EXPECT_EQ(rows[0]["exchangeStatus"].GetInt(), 1) << "newest first: the OCTOPUS one failed";
  EXPECT_EQ(rows[1]["exchangeStatus"].GetInt(), 2);
  EXPECT_STREQ(rows[1]["cardName"].GetString(), "PayPal");
  EXPECT_EQ(UserInfo(s).UserInt("balance"), 800) << "a failed exchange gives its bars back";
}

// A guest is refused for PayPal but not for the Gold way, which also accepts an empty account. The
// logged-in player then meets the other reasons for refusal.
TEST_F(WalletTest, ExchangesAreRefusedWithoutLoginBarsOrAccount) {
  Session guest = Start("guest");
  SetPlayer(guest, R"({"balance":1000})");
  EXPECT_EQ(Exchange(guest, 102, "p1", "a@b.c").code, 0) << "PayPal needs a login";
  Answer gold = Exchange(guest, 106, "g1", "");
  EXPECT_EQ(gold.code, 1) << "the Gold way does not: " << gold.body;

  Session s = LoggedIn("d2", "fb-2");
  SetPlayer(s, R"({"balance":250})");
  struct Case {
    int card_id;
    const char* item;
    const char* account;
    const char* why;
  };
  // One reason per row, against a balance of 250. The 150 bars read after the voucher that
  // follows, which costs 100, show that none of these rows took anything.
  const std::vector<Case> refused = {
      {102, "p2", "a@b.c", "1000 bars are more than 250"},
      {102, "p1", "", "no account"},
      {103, "e1", "#Ann", "EMS needs the number"},
      {102, "x9", "a@b.c", "unknown voucher"},
      {999, "p1", "a@b.c", "unknown way"},
  };
  for (const Case& c : refused)
    EXPECT_EQ(Exchange(s, c.card_id, c.item, c.account).code, 0) << c.why;
  ASSERT_EQ(Exchange(s, 101, "w1", "wx-ann").code, 1);
  EXPECT_EQ(Exchange(s, 101, "w1", "wx-ann").code, 0) << "the new-player voucher is used up";
  EXPECT_EQ(UserInfo(s).UserInt("balance"), 150);

  const std::string uuid = NewUuid();
  // The same uuid must give the same reply whether the exchange was accepted or refused. The log
  // check allows for both: one row for the earlier voucher, plus a single row for this pair if it
  // was accepted.
  Answer first = Exchange(s, 102, "p1", "a@b.c", uuid);
  EXPECT_EQ(Exchange(s, 102, "p1", "a@b.c", uuid).body, first.body);
  EXPECT_EQ(Log(s).data()["exchangeLog"].Size(), 1u + (first.code == 1 ? 1u : 0u));
}

// Earns 2 gold bars on each of two days, so the total (4) and today's share (2) differ and cannot
// be mistaken for each other.
TEST_F(WalletTest, WalletTotalsAndCashLogShowEveryGoldBarEarned) {
  Session s = LoggedIn("d3", "fb-3");
  ASSERT_EQ(Send(s, "/gameReward/gameVideoReward",
                 "{\"uid\":" + Uid(s) + ",\"type\":4,\"uuid\":\"" + NewUuid() + "\"}")
                .code,
            1);
  ASSERT_EQ(Admin("/admin/clock", R"({"advanceSeconds":86400})"), 200);
  ASSERT_EQ(Send(s, "/gameReward/gameVideoReward",
                 "{\"uid\":" + Uid(s) + ",\"type\":4,\"uuid\":\"" + NewUuid() + "\"}")
                .code,
            1);
  Answer wallet = Send(s, "/userCenter/MyWallet", "{\"uid\":" + Uid(s) + "}");
  EXPECT_EQ(wallet.Int("rewardCount"), 4);
  EXPECT_EQ(wallet.Int("rewardCountToday"), 2);
  EXPECT_EQ(wallet.Int("userBullion"), 4);
  Answer cash =
      Send(s, "/userCenter/cashLogHistory", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}");
  ASSERT_EQ(cash.data()["cashList"].Size(), 2u);
  EXPECT_EQ(cash.data()["cashList"][0]["rewardNum"].GetInt(), 2);
  // Checks only the length of the time text: 19 characters fit a four-digit year, two-digit month,
  // day, hour, minute and second, and five separators.
  EXPECT_EQ(std::string(cash.data()["cashList"][0]["time"].GetString()).size(), 19u);
}

TEST_F(WalletTest, AnInvitationCodeCountsOncePerPlayerAndNeverForOneself) {
  Session host = LoggedIn("host", "fb-host");
  Session guest = LoggedIn("guest", "fb-guest");
  const std::string host_code = CodeOf(host), guest_code = CodeOf(guest);
  // The failed attempts come first on purpose: they must not use up the one invitation the guest
  // may accept.
  EXPECT_EQ(Invite(guest, host_code + "X").code, 0) << "unknown code";
  EXPECT_EQ(Invite(guest, guest_code).code, 0) << "one's own code";
  Answer ok = Invite(guest, host_code);
  ASSERT_EQ(ok.code, 1) << ok.body;
  // The guest's reward stands at the top level of the reply, not under "data". It matches the
  // guest's balance of 5 below, while the host receives 10.
  EXPECT_EQ(ok.doc["result"].GetInt(), 5);
  EXPECT_EQ(Invite(guest, host_code).code, 0) << "once per player";
  EXPECT_EQ(Invite(host, guest_code).code, 0) << "not back to the friend one invited";
  EXPECT_EQ(UserInfo(guest).UserInt("balance"), 5);
  EXPECT_EQ(UserInfo(host).UserInt("balance"), 10);
  Answer view =
      Send(host, "/userCenter/inviteView", "{\"uid\":" + Uid(host) + ",\"languageCode\":0}");
  EXPECT_EQ(view.data()["inviteInfo"]["inviteNumber"].GetInt(), 1);
  // A player who has only started, without a login, cannot accept an invitation even with a valid
  // code.
  Session not_logged_in = Start("third");
  EXPECT_EQ(Invite(not_logged_in, host_code).code, 0);
}

// Follows one account from a phone to a tablet and checks which sessions survive. Code 9 is the
// answer to a session that no longer counts, 0 to a refused request under a valid one.
TEST_F(WalletTest, ALoginWithALinkedAccountSwitchesToItsPlayer) {
  Session first = Start("phone");
  Answer linked = Login(first, "fb-77");
  ASSERT_EQ(linked.code, 1);
  EXPECT_EQ(linked.UserInt("uid", "loginUser"), first.uid);
  EXPECT_EQ(linked.UserInt("loginState", "loginUser"), 1);
  std::string first_token = linked.data()["loginUser"]["token"].GetString();
  EXPECT_NE(first_token, first.token) << "a login replaces the session token";
  // Without the new token the later check for code 9 would pass for the wrong reason, because the
  // login on the phone had already replaced the old one.
  first.token = first_token;
  // An unusual coin count marks this record, so the reply on the tablet shows that the player's
  // data came along and not just the uid.
  SetPlayer(first, R"({"coin":4321})");

  Session tablet = Start("tablet");
  ASSERT_NE(tablet.uid, first.uid);
  Answer switched = Login(tablet, "fb-77");
  ASSERT_EQ(switched.code, 1);
  EXPECT_EQ(switched.UserInt("uid", "loginUser"), first.uid);
  EXPECT_EQ(switched.UserInt("coin", "loginUser"), 4321);
  EXPECT_EQ(UserInfo(first).code, 9) << "the account's session moved to the tablet";
  Session on_tablet{first.uid, switched.data()["loginUser"]["token"].GetString()};
  EXPECT_EQ(UserInfo(on_tablet).code, 1);
  EXPECT_EQ(UserInfo(tablet).code, 9) << "the guest record left behind keeps no session";
  // The device itself now leads to the linked player, so a plain start returns that uid. It also
  // renews the session used in the rest of the test.
  on_tablet = Start("tablet");
  EXPECT_EQ(on_tablet.uid, first.uid) << "the tablet now starts as that player";
  // A login needs a working session too: the abandoned guest's token gets 9, whatever account it
  // names.
  EXPECT_EQ(Login(tablet, "fb-99").code, 9);
  // The session is valid here and Post still adds a matching token, so the refusal is down to the
  // empty account id.
  EXPECT_EQ(Send(on_tablet, "/comm/login",
                 "{\"userInfo\":{\"uid\":" + Uid(on_tablet) +
                     R"(,"tpid":"","tpname":"","tpIcon":"","tptype":"1"},"languageCode":0})")
                .code,
            0);

  // Another account on a device whose player is linked already: a new player for it, and the
  // record it leaves keeps no session either.
  Answer other = Login(on_tablet, "fb-88");
  ASSERT_EQ(other.code, 1) << other.body;
  EXPECT_NE(other.UserInt("uid", "loginUser"), first.uid);
  EXPECT_EQ(UserInfo(on_tablet).code, 9);
  // The device follows the latest login: it now starts as the new player, no longer as the
  // phone's.
  EXPECT_EQ(Start("tablet").uid, other.UserInt("uid", "loginUser"));
}

// The limits of an exchange at their exact boundary: exactly the voucher's bars, and an account
// of exactly the longest allowed length, are accepted; one bar short, or one byte more, are not.
TEST_F(WalletTest, AnExchangeTakesExactlyEnoughBarsAndTheLongestAllowedAccount) {
  // Looks the voucher up in the loaded configuration, so the boundary follows its price. The
  // pointer stays valid because config_ outlives the test body and is not changed in it.
  const Voucher* voucher = nullptr;
  for (const PayoutWay& way : config_.ways)
    if (way.card_id == 102)
      for (const Voucher& v : way.vouchers)
        if (v.id == "p1") voucher = &v;
  ASSERT_NE(voucher, nullptr);
  const std::string longest(config_.max_account_bytes, 'a');
  struct Case {
    const char* name;
    int bars;
    std::string account;
    int code;
    int bars_after;
  };
  // At a price of 200, for example, 200 bars are accepted and leave 0, while 199 are refused and
  // stay 199. The two account rows have enough bars, so only the length decides them.
  const Case cases[] = {
      {"exactly the bars", voucher->point, "ann@example.com", 1, 0},
      {"a bar short", voucher->point - 1, "ann@example.com", 0, voucher->point - 1},
      {"the longest account", voucher->point, longest, 1, 0},
      {"a byte longer", voucher->point, longest + "a", 0, voucher->point},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // Each case needs a device and an account of its own: logging in again with a linked account
    // would switch back to an earlier case's player.
    Session s = LoggedIn("bound-" + std::to_string(n), "fb-bound-" + std::to_string(n));
    SetPlayer(s, "{\"balance\":" + std::to_string(c.bars) + "}");
    EXPECT_EQ(Exchange(s, 102, "p1", c.account).code, c.code);
    EXPECT_EQ(UserInfo(s).UserInt("balance"), c.bars_after);
  }
}

}  // namespace
}  // namespace tb::server::testing
