#include "server/json_out.h"
#include "server/message.h"

namespace tb::server {

void WriteUserInfo(JsonOut& out, const Ctx& ctx, const Player& p) {
  const ServerConfig& c = ctx.config;
  out.Begin();
  out.Field("uid", p.uid);
  out.Field("tpid", p.tpid.value_or(""));
  out.Field("tpicon", p.tpicon);
  out.Field("tpname", p.tpname);
  out.Field("inviteCode", p.invite_code);
  out.Field("heartNum", p.heart_num);
  out.Field("heartContainer", c.heart_capacity);
  out.Field("balance", p.balance);
  out.Field("coin", p.coin);
  out.Field("tlCountDown", p.CountDown(c, ctx.now));
  out.Field("extraMoves", p.extra_moves);
  out.Field("multicolorCandy", p.multicolor_candy);
  out.Field("extraTime", p.extra_time);
  out.Field("bomb", p.bomb);
  out.Field("freeMove", p.free_move);
  out.Field("explodeArea", p.explode_area);
  out.Field("stripes", p.stripes);
  out.Field("marmalade", p.marmalade);
  out.Field("weChatQrCode",
            p.wechat_qr.empty() ? std::string() : Link(ctx, "/upload/" + p.wechat_qr));
  out.Field("loginState", p.login_state);
  out.Field("token", ctx.reply_token);
  out.Field("gameNode", p.game_node);
  out.Field("recoverTime", c.recover_seconds);
  out.End();
}

}  // namespace tb::server
