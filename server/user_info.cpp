/*
 * Turns a player into the userInfo record that the start and user-info replies carry. Stored
 * figures are clamped at both ends of the 32-bit range, so 3000000000 goes out as 2147483647
 * instead of wrapping, while capacity and recovery time come from the config. The token is
 * whatever ctx.reply_token holds at the time of the call.
 */
#include <algorithm>
#include <cstdint>

#include "data/records.h"
#include "server/json_out.h"
#include "server/message.h"

namespace tb::server {

void WriteUserInfo(JsonOut& out, const Ctx& ctx, const Player& p) {
  const ServerConfig& c = ctx.config;
  // The client reads 32-bit integers; a figure beyond that shows as the largest one.
  auto n = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  tb::userInfo r;
  r.uid = n(p.uid);
  r.tpid = p.tpid.value_or("");
  r.tpicon = p.tpicon;
  r.tpname = p.tpname;
  r.inviteCode = p.invite_code;
  r.heartNum = n(p.heart_num);
  r.heartContainer = c.heart_capacity;
  r.balance = n(p.balance);
  r.coin = n(p.coin);
  r.tlCountDown = n(p.CountDown(c, ctx.now));
  r.extraMoves = n(p.extra_moves);
  r.multicolorCandy = n(p.multicolor_candy);
  r.extraTime = n(p.extra_time);
  r.bomb = n(p.bomb);
  r.freeMove = n(p.free_move);
  r.explodeArea = n(p.explode_area);
  r.stripes = n(p.stripes);
  r.marmalade = n(p.marmalade);
  // Without a stored picture the field stays empty instead of linking to the bare /upload/ path.
  r.weChatQrCode = p.wechat_qr.empty() ? std::string() : Link(ctx, "/upload/" + p.wechat_qr);
  r.loginState = p.login_state;
  r.token = ctx.reply_token;
  r.gameNode = n(p.game_node);
  r.recoverTime = c.recover_seconds;
  out.Record(r);
}

}  // namespace tb::server
