// Invitations, contact ways and the Facebook login.
#include <algorithm>
#include <cctype>

#include "data/records.h"
#include "server/json_out.h"
#include "server/message.h"
#include "server/secrets.h"

namespace tb::server {
namespace {

// These limits count bytes, not characters: in UTF-8, a name made of three-byte characters fits 85
// of them into 256 bytes.
constexpr size_t kMaxTpidBytes = 128;
constexpr size_t kMaxTpnameBytes = 256;
constexpr size_t kMaxTpiconBytes = 2048;

// COUNT(*) yields one row even when nobody matches, so the result of Step needs no check and a
// player without invited friends gets 0.
int64_t InvitedCount(Conn& conn, int64_t uid) {
  Stmt s = conn.Prepare("SELECT COUNT(*) FROM players WHERE invited_by = ?");
  s.Bind(1, uid);
  s.Step();
  return s.Int(0);
}

// Replaces every "{code}" in the configured text. With "Use {code} now" and the code AB12, the
// match is at 4, the text becomes "Use AB12 now" and the search resumes at 8.
std::string ShareContent(const Ctx& ctx, const std::string& code) {
  std::string text = Say(ctx, ctx.config.share_content);
  for (size_t at = text.find("{code}"); at != std::string::npos; at = text.find("{code}", at)) {
    text.replace(at, 6, code);
    // Continuing behind the inserted code keeps the loop finite even if the code itself contained
    // the placeholder.
    at += code.size();
  }
  return text;
}

Reply InviteView(Ctx& ctx) {
  const Player& p = *ctx.player;
  tb::Invitation info;
  info.inviteReward = ctx.config.inviter_reward;
  info.inviteNumber = static_cast<int>(InvitedCount(ctx.conn, p.uid));
  // A player accepts one invitation in a lifetime, so the entry field is disabled as soon as an
  // inviter is recorded; Invite refuses on the same condition.
  info.disabled = p.invited_by.has_value();
  info.inviteCode = p.invite_code;
  info.shareTitle = Say(ctx, ctx.config.share_title);
  info.shareUrl = ctx.config.share_url;
  info.inviteImage = Link(ctx, "/img/invite_" + p.invite_code + ".png");
  info.inviteImage1 = Link(ctx, "/img/invite_banner.png");
  info.shareContent = ShareContent(ctx, p.invite_code);
  JsonOut data;
  data.Begin().Key("inviteInfo").Record(info).End();
  return Reply::Ok(data.Text());
}

// Every refusal comes before the first write, so a refused call leaves the counters and both
// players as they were. Keep new checks above the device_invites insert.
Reply Invite(Ctx& ctx) {
  Player& p = *ctx.player;
  std::string code = BodyText(ctx.body, "inviteCode").value_or("");
  // Codes are looked up in upper case, so "ab12" typed by hand finds AB12. The cast to unsigned
  // char matters because toupper is undefined for negative values, which bytes of non-ASCII input
  // can be.
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (p.login_state != 1) return Reply::Refuse(Say(ctx, kLogInFirst));
  if (code.empty())
    return Reply::Refuse(Say(ctx, "请输入邀请码。", "Please enter an invitation code."));
  if (code == p.invite_code) {
    return Reply::Refuse(
        Say(ctx, "不能输入自己的邀请码。", "You cannot enter your own invitation code."));
  }
  if (p.invited_by) {
    return Reply::Refuse(
        Say(ctx, "你已经输入过邀请码了。", "You have already entered an invitation code."));
  }
  std::optional<int64_t> inviter_uid;
  {
    Stmt s = ctx.conn.Prepare("SELECT uid FROM players WHERE invite_code = ?");
    s.Bind(1, code);
    if (s.Step()) inviter_uid = s.Int(0);
  }
  std::optional<Player> inviter;
  // Inviter stays empty both when no player has the code and when the load finds nobody, so one
  // check below covers both cases.
  if (inviter_uid) inviter = Player::Load(ctx.conn, *inviter_uid);
  if (!inviter) {
    return Reply::Refuse(Say(ctx, "该邀请码不存在。", "This invitation code does not exist."));
  }
  // Stops two players from rewarding each other: if A invited B, A cannot enter B's code
  // afterwards. An inviter who was never invited has an empty optional, which does not equal any
  // uid.
  if (inviter->invited_by == p.uid) {
    return Reply::Refuse(Say(ctx, "不能输入你邀请的好友的邀请码。",
                             "You cannot enter the code of a friend you invited."));
  }
  // Rewards cannot be farmed with made-up players: a device accepts few codes ever, and a code
  // is accepted a few times a day.
  int64_t device_accepted = 0;
  {
    // A device without a row has accepted nothing and keeps the count of 0.
    Stmt s = ctx.conn.Prepare("SELECT accepted FROM device_invites WHERE device_key = ?");
    s.Bind(1, p.last_device);
    if (s.Step()) device_accepted = s.Int(0);
  }
  if (device_accepted >= ctx.config.invites_per_device) {
    return Reply::Refuse(Say(ctx, "这台设备已经接受过邀请了。",
                             "An invitation has already been accepted on this device."));
  }
  // The count belongs to the inviter and to today, and is the same one AddDaily raises below once
  // the code is accepted.
  if (DailyCount(ctx.conn, inviter->uid, ctx.today, kDailyInvitesAccepted) >=
      ctx.config.invites_per_inviter_per_day) {
    return Reply::Refuse(Say(ctx, "这个邀请码今天已达到使用上限，请明天再试。",
                             "This invitation code has been used enough for today. Please try "
                             "again tomorrow."));
  }
  {
    // The first acceptance on a device inserts a row with 1, and later ones add 1 to it, so no
    // separate check for an existing row is needed.
    Stmt s = ctx.conn.Prepare(
        "INSERT INTO device_invites(device_key, accepted) VALUES(?, 1) "
        "ON CONFLICT(device_key) DO UPDATE SET accepted = accepted + 1");
    s.Bind(1, p.last_device);
    s.Run();
  }
  AddDaily(ctx.conn, inviter->uid, ctx.today, kDailyInvitesAccepted, 1);
  p.invited_by = inviter->uid;
  GrantReward(ctx.conn, p, kRewardGoldBar, ctx.config.invitee_reward,
              Say(ctx, "接受邀请", "Invitation accepted"), kCashInvite, ctx.now);
  GrantReward(ctx.conn, *inviter, kRewardGoldBar, ctx.config.inviter_reward,
              Say(ctx, "邀请好友", "Friend invited"), kCashInvite, ctx.now);
  // The inviter is a copy loaded by this function, so it has to be saved here; the calling player
  // is the context's own record.
  inviter->Save(ctx.conn);
  const std::string mine = std::to_string(ctx.config.invitee_reward);
  const std::string theirs = std::to_string(ctx.config.inviter_reward);
  Reply r = Reply::Ok(
      "{}", Say(ctx, "你获得了" + mine + "根金条，你的好友获得了" + theirs + "根。",
                "You received " + mine + " gold bars; your friend received " + theirs + "."));
  r.result = ctx.config.invitee_reward;
  return r;
}

// The icon goes through Link and the name through Say, while the contact's url is passed on
// exactly as configured.
Reply ContactUs(Ctx& ctx) {
  JsonOut data;
  data.Begin().Key("contactUs").BeginArray();
  for (const ContactWay& w : ctx.config.contact_ways) {
    data.Record(
        tb::contactUsWays{.url = w.url, .icon = Link(ctx, w.icon), .name = Say(ctx, w.name)});
  }
  data.EndArray()
      .Field("privacyPolicyUrl", "/page/privacy")
      .Field("privacyPolicyName", Say(ctx, ctx.config.privacy_policy_name))
      .End();
  return Reply::Ok(data.Text());
}

// Makes the device lead to the given player. A device has one row, so a later login replaces the
// uid instead of adding a second; an empty key is ignored, or all devices without a key would
// share a row.
void PointDevice(Conn& conn, const std::string& device_key, int64_t uid) {
  if (device_key.empty()) return;
  Stmt s = conn.Prepare(
      "INSERT INTO devices(device_key, uid) VALUES(?, ?) "
      "ON CONFLICT(device_key) DO UPDATE SET uid = excluded.uid");
  s.Bind(1, device_key).Bind(2, uid);
  s.Run();
}

// Checks the account's proof, picks the player record that belongs to the account, and opens a new
// session on it. Nothing is loaded or changed until the proof has matched.
Reply Login(Ctx& ctx) {
  // The handler's entry in the message table names this same key; rapidjson's operator[] requires
  // the member to exist.
  const rapidjson::Value& info = ctx.body["userInfo"];
  std::string tpid = BodyText(info, "tpid").value_or("");
  std::string tpname = BodyText(info, "tpname").value_or("");
  std::string tpicon = BodyText(info, "tpIcon").value_or("");
  if (tpid.empty() || tpid.size() > kMaxTpidBytes)
    return Reply::Refuse("The login has no valid account id.");
  if (tpname.size() > kMaxTpnameBytes || tpicon.size() > kMaxTpiconBytes) {
    return Reply::Refuse("The account's name or picture link is too long.");
  }
  // The account id alone proves nothing: the login service's token for it must come along.
  const std::string proof = BodyText(info, "tpToken").value_or("");
  if (!ConstantTimeEqual(proof, LoginProof(ctx.config.login_secret, tpid))) {
    return Reply::Refuse(Say(ctx, "无法验证该登录，请重新登录。",
                             "The login could not be verified. Please log in again."));
  }
  Player& me = *ctx.player;
  // Only the hash of the token is put in the player's record; the token itself leaves through
  // ctx.reply_token.
  const std::string token = NewToken();

  // The account decides the record: one already linked elsewhere takes this device over.
  std::optional<Player> other;
  // Three cases: the account has a record, which is used; the current player already carries a
  // different account, so a new record is created; or the current player has no account yet and is
  // linked in place.
  if (std::optional<Player> linked = Player::LoadByTpid(ctx.conn, tpid)) {
    // When the account is already linked to the current player, other stays empty and the login
    // merely renews the session and profile.
    if (linked->uid != me.uid) other = std::move(linked);
  } else if (me.tpid && !me.tpid->empty()) {
    other = Player::Create(ctx.conn, ctx.config, ctx.now, HashToken(token));
    other->tpid = tpid;
  } else {
    me.tpid = tpid;
  }
  // From here on, the changes go to the record that the account owns, whichever of the cases chose
  // it.
  Player& target = other ? *other : me;
  target.Refill(ctx.config, ctx.now);
  target.tpname = tpname;
  target.tpicon = tpicon;
  target.login_state = 1;
  target.token_hash = HashToken(token);
  if (other) {
    // The record this device leaves behind keeps no session: its token would otherwise go on
    // working for whoever held it.
    me.token_hash.clear();
    // The device moves along with the login: the target record takes its key, and PointDevice
    // turns the devices row to the target's uid.
    target.last_device = me.last_device;
    target.Save(ctx.conn);
    PointDevice(ctx.conn, me.last_device, target.uid);
  }

  ctx.reply_token = token;
  // The target may differ from the player the request came in as, so the context is told whose uid
  // the answer is for.
  ctx.answered_uid = target.uid;
  JsonOut data;
  data.Begin().Key("loginUser");
  WriteUserInfo(data, ctx, target);
  data.End();
  return Reply::Ok(data.Text(), Say(ctx, "登录成功", "Login successful"));
}

}  // namespace

void AddAccountMessages(MessageTable& t) {
  t["/userCenter/inviteView"] = {InviteView, Access::kRead};
  t["/userCenter/invite"] = {Invite, Access::kWriteUnique};
  t["/userCenter/contactUs"] = {ContactUs, Access::kOpen};
  t["/comm/login"] = {Login, Access::kWrite, "userInfo"};
}

}  // namespace tb::server
