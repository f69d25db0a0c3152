// The cash-out side: wallet totals, the cash log, payout ways and exchange requests.
#include <algorithm>

#include "data/records.h"
#include "server/json_out.h"
#include "server/message.h"
#include "server/secrets.h"

namespace tb::server {
namespace {

// These numbers are stored in exchanges.status, and the queries below write them as plain 0 and 1,
// so renumbering would break both the queries and the rows already stored.
enum ExchangeStatus : int { kUnderReview = 0, kFailed = 1, kDone = 2 };

std::string StatusInfo(const Ctx& ctx, int status) {
  switch (status) {
    case kUnderReview:
      return Say(ctx, "审核中", "under review");
    case kFailed:
      return Say(ctx, "兑换失败：收款账户被拒，金条已退回",
                 "Redemption failed: the payout account was refused; the gold bars are back");
    case kDone:
      return Say(ctx, "兑换成功", "Successful redemption");
  }
  // Reached when a row holds a number outside the enum; the log then shows an empty status text.
  return "";
}

// Searches by the way's id, while Exchange searches by card_id; an exchange row stores both. The
// result points into the config's own list and is null when no way has that id, as can happen for
// an old exchange once the config has changed.
const PayoutWay* WayById(const ServerConfig& c, int64_t id) {
  for (const PayoutWay& w : c.ways) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

// Takes a null way, so ExchangeLog can pass on the result of WayById without a test of its own.
const Voucher* VoucherById(const PayoutWay* way, const std::string& id) {
  if (!way) return nullptr;
  for (const Voucher& v : way->vouchers) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

// Turns the day number back into the second at which that day began. With an offset of 28800 and
// day 20000 this is 1728000000 - 28800 = 1727971200, eight hours before midnight UTC.
int64_t DayStart(const Ctx& ctx) { return ctx.today * 86400 - ctx.config.day_offset_seconds; }

// Gets both totals in one pass over the log. SUM gives NULL when it has nothing to add, as for a
// player with no rows or none today, and COALESCE turns that into 0. The third figure is the
// current balance, which exchanges lower, so it need not equal the sum of the rewards.
Reply Wallet(Ctx& ctx) {
  Stmt s = ctx.conn.Prepare(
      "SELECT COALESCE(SUM(reward_num), 0), COALESCE(SUM(CASE WHEN time >= ? THEN reward_num END), "
      "0) "
      "FROM cash_log WHERE uid = ?");
  // The day start is bound first because its question mark stands in the CASE, ahead of the one in
  // WHERE.
  s.Bind(1, DayStart(ctx)).Bind(2, ctx.player->uid);
  // An aggregate without GROUP BY yields exactly one row even for an empty log, so the result of
  // Step needs no test.
  s.Step();
  JsonOut data;
  data.Record(tb::Wallet{.rewardCount = static_cast<int>(s.Int(0)),
                         .rewardCountToday = static_cast<int>(s.Int(1)),
                         .userBullion = static_cast<int>(ctx.player->balance)});
  return Reply::Ok(data.Text());
}

Reply CashLog(Ctx& ctx) {
  Stmt s = ctx.conn.Prepare(
      "SELECT id, reward_num, remark, time, type FROM cash_log WHERE uid = ? "
      "ORDER BY id DESC LIMIT 100");
  s.Bind(1, ctx.player->uid);
  JsonOut data;
  data.Begin().Key("cashList").BeginArray();
  while (s.Step()) {
    data.Record(tb::UserWallet{.id = static_cast<int>(s.Int(0)),
                               .rewardNum = static_cast<int>(s.Int(1)),
                               // Every row is a grant of gold bars.
                               .rewardName = Say(ctx, "金条", "Gold bars"),
                               .remark = s.Text(2),
                               .time = FormatTime(s.Int(3)),
                               .type = static_cast<int>(s.Int(4))});
  }
  data.EndArray().End();
  return Reply::Ok(data.Text());
}

Reply ExchangeView(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("allCards").BeginArray();
  for (const PayoutWay& w : ctx.config.ways) {
    tb::WaysToConvert way{.id = w.id,
                          .cardId = w.card_id,
                          .icon = Link(ctx, w.icon),
                          .detitle = w.detitle,
                          .describe = Say(ctx, w.describe),
                          .title = Say(ctx, w.title),
                          .lang = w.lang,
                          .detitleEn = w.detitle_en,
                          .describeEn = w.describe_en,
                          .currencys = w.currencys,
                          .cardItems = std::vector<tb::cardItems>()};
    // cardItems was given an empty vector above, so there is a list to push into, and a way
    // without vouchers still holds an empty one. Vouchers that are switched off are listed too,
    // with their itemSwitch; it is Exchange that refuses them.
    for (const Voucher& v : w.vouchers) {
      way.cardItems->push_back(tb::cardItems{.id = v.id,
                                             .point = v.point,
                                             .price = Say(ctx, v.price),
                                             .description = Say(ctx, v.description),
                                             .itemSwitch = v.item_switch,
                                             .createTime = v.create_time,
                                             .newUserNum = v.new_user_num,
                                             .oldUserNum = v.old_user_num});
    }
    data.Record(way);
  }
  data.EndArray()
      .Field("uploadwechat", "/page/wechatUpload?uid=" + std::to_string(ctx.player->uid) +
                                 "&ticket=" + UploadTicket(ctx.conn, *ctx.player))
      .End();
  return Reply::Ok(data.Text());
}

// Refusal text when the account does not fit the way's form, else nullopt.
std::optional<std::string> CheckAccount(const Ctx& ctx, const PayoutWay& way,
                                        const std::string& account) {
  // The length limit counts bytes and comes first, so it holds for every form, even kNone.
  if (account.size() > ctx.config.max_account_bytes) {
    return Say(ctx, "收款账户过长。", "The payout account is too long.");
  }
  bool complete = true;
  switch (way.account) {
    case AccountForm::kNone:
      break;
    case AccountForm::kSingle:
      complete = !account.empty();
      break;
    case AccountForm::kNumberAndName:
      // The text may not begin with '#': "123#Ann" passes, while "#Ann", with nothing before the
      // '#', is refused.
      complete = !account.empty() && account[0] != '#';
      break;
  }
  if (!complete) return Say(ctx, "请填写完整信息", "Please enter your complete information");
  return std::nullopt;
}

// Every refusal comes before the first change, so a refused request leaves the balance and the
// table as they were. The new balance and review time are set on ctx.player only; unlike AppStart,
// this method does not save the player itself.
Reply Exchange(Ctx& ctx) {
  Player& p = *ctx.player;
  std::optional<int64_t> card_id = BodyInt(ctx.body, "cardId");
  std::optional<std::string> item_id = BodyText(ctx.body, "itemId");
  std::optional<std::string> account = BodyText(ctx.body, "receiveAccounts");
  if (!card_id || !item_id || !account) {
    return Reply::Refuse("The request needs \"receiveAccounts\", \"cardId\" and \"itemId\".");
  }
  auto way = std::find_if(ctx.config.ways.begin(), ctx.config.ways.end(),
                          [&](const PayoutWay& w) { return w.card_id == *card_id; });
  if (way == ctx.config.ways.end())
    return Reply::Refuse(Say(ctx, "没有这种提现方式。", "Unknown payout way."));
  const Voucher* voucher = VoucherById(&*way, *item_id);
  if (!voucher) return Reply::Refuse(Say(ctx, "没有这张兑换券。", "Unknown voucher."));
  if (way->needs_login && p.login_state != 1) return Reply::Refuse(Say(ctx, kLogInFirst));
  if (voucher->item_switch == 0) {
    return Reply::Refuse(Say(ctx, "这张兑换券暂不提供。", "This voucher is not offered now."));
  }
  if (auto refusal = CheckAccount(ctx, *way, *account)) return Reply::Refuse(*refusal);

  // With new_user_days at 7 a player is new for 604800 seconds and stops being new exactly at that
  // age. The multiplication is done in 64 bits because a 32-bit int would overflow from 24856 days
  // on.
  const bool new_player = ctx.now - p.created_at < int64_t{ctx.config.new_user_days} * 86400;
  const int limit = new_player ? voucher->new_user_num : voucher->old_user_num;
  // A negative limit means no limit and skips the count; 0 refuses everyone. Failed exchanges are
  // left out of the count, so a refused payout gives the attempt back: with a limit of 2, one done
  // and one under review block a third, but one done and one failed do not.
  if (limit >= 0) {
    Stmt used = ctx.conn.Prepare(
        "SELECT COUNT(*) FROM exchanges WHERE uid = ? AND card_id = ? AND item_id = ? "
        "AND status <> 1");
    used.Bind(1, p.uid).Bind(2, *card_id).Bind(3, *item_id);
    used.Step();
    if (used.Int(0) >= limit) {
      return Reply::Refuse(
          limit == 0 ? Say(ctx, "这张兑换券不向你提供。", "This voucher is not offered to you.")
                     : Say(ctx, "这张兑换券你已用满次数。",
                           "You have used this voucher as often as allowed."));
    }
  }
  if (p.balance < voucher->point) return Reply::Refuse(Say(ctx, kNotEnoughGoldBars));

  // The gold bars are held at once; a failed review gives them back.
  p.balance -= voucher->point;
  const int64_t due = ctx.now + ctx.config.exchange_review_seconds;
  Stmt s = ctx.conn.Prepare(
      "INSERT INTO exchanges(uid, way_id, card_id, item_id, point, price, coins, account, status, "
      "created_at, due_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
  // Point, price and coins are copied into the row, so SettleReviews refunds or pays on the terms
  // of the request even if the config changes in between. For a way that needs no account,
  // whatever the client sent is dropped and an empty text stored.
  s.Bind(1, p.uid).Bind(2, way->id).Bind(3, *card_id).Bind(4, *item_id).Bind(5, voucher->point);
  s.Bind(6, Say(ctx, voucher->price))
      .Bind(7, voucher->coins)
      .Bind(8, way->account == AccountForm::kNone ? "" : *account);
  s.Bind(9, ctx.now).Bind(10, due);
  s.Run();
  // Keeps the earliest pending time, with 0 meaning that none is pending. A stored 500 stays when
  // the new time is 800, while a stored 0 becomes 800.
  if (p.review_due_at == 0 || due < p.review_due_at) p.review_due_at = due;
  return Reply::Ok("{}", Say(ctx, "兑换申请已提交，正在审核。",
                             "Your exchange request was sent and is under review."));
}

// Shows the latest 100 exchanges, newest first, with titles and icons taken from today's config.
// If the way is gone from it, the row falls back to a general title, an empty icon and the stored
// price text.
Reply ExchangeLog(Ctx& ctx) {
  Stmt s = ctx.conn.Prepare(
      "SELECT way_id, card_id, point, price, status, account, created_at, item_id FROM exchanges "
      "WHERE uid = ? ORDER BY id DESC LIMIT 100");
  s.Bind(1, ctx.player->uid);
  JsonOut data;
  data.Begin().Key("exchangeLog").BeginArray();
  while (s.Step()) {
    const PayoutWay* way = WayById(ctx.config, s.Int(0));
    int status = static_cast<int>(s.Int(4));
    std::string account = s.Text(5);
    tb::ForRecord row;
    row.cardId = static_cast<int>(s.Int(1));
    row.cardName = way ? Say(ctx, way->title) : Say(ctx, "提现", "Payout");
    row.cardPoint = std::to_string(s.Int(2));
    // The price is shown in the reader's language while the voucher is still offered at the
    // price it was exchanged for; otherwise the text it was exchanged under.
    const std::string price = s.Text(3);
    // Column 7 is item_id, selected last; the numbers passed to s.Int and s.Text follow the order
    // of the SELECT list, so a new column belongs at its end.
    const Voucher* voucher = VoucherById(way, s.Text(7));
    const bool same = voucher && (voucher->price.zh == price || voucher->price.en == price);
    row.cardPrice = same ? Say(ctx, voucher->price) : price;
    row.exchangeStatus = status;
    row.description = account.empty() ? std::string() : Say(ctx, "账户：", "Account: ") + account;
    row.createTime = FormatTime(s.Int(6));
    row.exchangeIcon = way ? Link(ctx, way->icon) : std::string();
    row.type = static_cast<int>(s.Int(0));
    row.gameType = 0;
    row.exchangeStatusInfo = StatusInfo(ctx, status);
    data.Record(row);
  }
  data.EndArray().End();
  return Reply::Ok(data.Text());
}

}  // namespace

// The ticket is stored nowhere: it is an HMAC over the uid and the token hash, keyed with the
// database's page secret, so the same player and session give the same text and it can be checked
// by computing it again.
std::string UploadTicket(Conn& conn, const Player& player) {
  Stmt s = conn.Prepare("SELECT value FROM meta WHERE key = 'page_secret'");
  if (!s.Step()) throw DbError("the database has no page secret");
  // Bound to the session: a new start of the game makes older links useless.
  return HmacSha256Hex(s.Text(0),
                       "wechat|" + std::to_string(player.uid) + "|" + ToHex(player.token_hash));
}

// Closes the exchanges of ctx.player whose review time has come. Exchange has already taken the
// points, so a success only adds the coins and a failure returns the points: from a balance of
// 1000, a 300-point voucher leaves 700, which stays 700 on success and becomes 1000 again on
// failure.
void SettleReviews(Ctx& ctx) {
  Player& p = *ctx.player;
  struct Due {
    int64_t id, point, coins;
    std::string account;
  };
  // The due rows are read to the end before any is changed, because the updates below alter the
  // very status this query selects by.
  std::vector<Due> due;
  {
    Stmt s = ctx.conn.Prepare(
        "SELECT id, point, coins, account FROM exchanges WHERE uid = ? AND status = 0 AND due_at "
        "<= ?");
    s.Bind(1, p.uid).Bind(2, ctx.now);
    while (s.Step()) due.push_back({s.Int(0), s.Int(1), s.Int(2), s.Text(3)});
  }
  const std::string& marker = ctx.config.exchange_fail_marker;
  for (const Due& d : due) {
    // An empty marker must be ruled out first: find reports an empty text at position 0 of any
    // account, so every exchange would fail.
    bool fails = !marker.empty() && d.account.find(marker) != std::string::npos;
    if (fails) {
      p.balance += d.point;
    } else {
      p.coin += d.coins;
    }
    // Moving the row away from status 0 is what keeps a later call from paying or refunding it a
    // second time.
    Stmt s = ctx.conn.Prepare("UPDATE exchanges SET status = ?, settled_at = ? WHERE id = ?");
    s.Bind(1, fails ? kFailed : kDone).Bind(2, ctx.now).Bind(3, d.id);
    s.Run();
  }
  // Runs after the loop, so the rows just settled no longer count. MIN over no rows gives one row
  // holding NULL, which becomes the 0 that Exchange reads as nothing pending.
  Stmt next = ctx.conn.Prepare("SELECT MIN(due_at) FROM exchanges WHERE uid = ? AND status = 0");
  next.Bind(1, p.uid);
  p.review_due_at = next.Step() && !next.IsNull(0) ? next.Int(0) : 0;
}

// Exchange is the only handler in this table that changes data, and the only one registered for
// writing.
void AddWalletMessages(MessageTable& t) {
  t["/userCenter/MyWallet"] = {Wallet, Access::kRead};
  t["/userCenter/cashLogHistory"] = {CashLog, Access::kRead};
  t["/userCenter/exchangeView"] = {ExchangeView, Access::kRead};
  t["/userCenter/exchange"] = {Exchange, Access::kWriteUnique};
  t["/userCenter/exchangeLog"] = {ExchangeLog, Access::kRead};
}

}  // namespace tb::server
