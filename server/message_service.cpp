/*
 * Turns one incoming message into a reply text, a code and a player number. Handle finds the path
 * in the message table, decodes the encrypted parameter into JSON and passes both to Run, which
 * picks a route by the message's access kind. Open messages run without a player; the others must
 * name a uid and carry its token before their handler gets the loaded player. Inside a database
 * write the order is authenticate, settle a due review, look for a stored answer, run the handler,
 * save. The table is filled by the constructor and only read afterwards.
 */
#include "server/message_service.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <ctime>

#include "net/aes_encryption.h"
#include "server/json_out.h"
#include "server/secrets.h"

namespace tb::server {
namespace {

constexpr size_t kMaxUuidBytes = 64;
const Text kStopMessage = {"登录已失效，请重新启动游戏。",
                           "Your session is no longer valid. Please restart the game."};
const Text kFailedMessage = {"服务器未能完成请求，请重试。",
                             "The server could not complete the request. Please try again."};

bool IsHex(const std::string& text) {
  for (char c : text) {
    bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit) return false;
  }
  return true;
}

// The decrypted body, or the reason it is refused.
std::optional<std::string> DecodeBody(const ServerConfig& config, const std::string& param,
                                      rapidjson::Document& doc) {
  // An empty result means success: the string is the error text, and doc holds the body only when
  // nothing is returned.
  if (param.empty()) return "The request has no \"param\".";
  if (param.size() > config.max_param_bytes) {
    return "The request's \"param\" is larger than " + std::to_string(config.max_param_bytes) +
           " bytes.";
  }
  // One AES block is 16 bytes, or 32 hex digits, so 64 digits pass and 40 are refused before any
  // decryption is tried.
  if (!IsHex(param) || param.size() % 32 != 0) {
    return "The request's \"param\" is not hex-encoded ciphertext.";
  }
  std::string plain;
  try {
    plain = AESEncryption::Decrypt(config.aes_key, param);
  } catch (const CipherError&) {
    return "The request's \"param\" cannot be decrypted.";
  }
  // The length is passed because the plain text need not end at its first zero byte. The flag
  // turns invalid UTF-8 into a parse error.
  doc.Parse<rapidjson::kParseValidateEncodingFlag>(plain.c_str(), plain.size());
  if (doc.HasParseError() || !doc.IsObject())
    return "The request's \"param\" is not a JSON object.";
  return std::nullopt;
}

// Replies kept for a repeated "uuid" hold no token; the current one goes back in on the way out.
std::string WithToken(const std::string& reply_text, const std::string& token) {
  // This text search spares replies without a token the parse below. An unchanged reply goes back
  // byte for byte; a changed one is written out anew.
  if (reply_text.find("\"token\"") == std::string::npos) return reply_text;
  rapidjson::Document doc;
  doc.Parse(reply_text.c_str(), reply_text.size());
  if (doc.HasParseError() || !doc.IsObject()) return reply_text;
  auto data = doc.FindMember("data");
  if (data == doc.MemberEnd() || !data->value.IsObject()) return reply_text;
  bool changed = false;
  for (const char* holder : {"userInfo", "loginUser"}) {
    auto record = data->value.FindMember(holder);
    if (record == data->value.MemberEnd() || !record->value.IsObject()) continue;
    auto field = record->value.FindMember("token");
    if (field == record->value.MemberEnd()) continue;
    // Passing the allocator makes the document keep its own copy of the token.
    field->value.SetString(token.c_str(), static_cast<rapidjson::SizeType>(token.size()),
                           doc.GetAllocator());
    changed = true;
  }
  if (!changed) return reply_text;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Recovers the code from a stored reply, since the answers table has no column for it. The object
// test comes first because HasMember may only be asked of an object; text that does not parse
// leaves a null document and gives kCodeRefused.
int CodeOf(const std::string& reply_text) {
  rapidjson::Document doc;
  doc.Parse(reply_text.c_str(), reply_text.size());
  if (doc.IsObject() && doc.HasMember("code") && doc["code"].IsInt()) return doc["code"].GetInt();
  return kCodeRefused;
}

}  // namespace

// The data goes in raw, so it must already be valid JSON; result appears only when it is set.
std::string Reply::Text() const {
  JsonOut out;
  out.Begin().Field("code", code).Field("msg", msg).Key("data").Raw(data);
  if (result) out.Field("result", *result);
  out.End();
  return out.Text();
}

// Only a JSON integer that fits 64 signed bits counts: 5 gives 5, but 5.0, "5" and a missing name
// give nothing. The body must be an object, as FindMember requires.
std::optional<int64_t> BodyInt(const rapidjson::Value& body, const char* name) {
  auto it = body.FindMember(name);
  if (it == body.MemberEnd() || !it->value.IsInt64()) return std::nullopt;
  return it->value.GetInt64();
}

// The length comes from the parser, so text with a zero byte inside is kept whole.
std::optional<std::string> BodyText(const rapidjson::Value& body, const char* name) {
  auto it = body.FindMember(name);
  if (it == body.MemberEnd() || !it->value.IsString()) return std::nullopt;
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

std::string Link(const Ctx& ctx, const std::string& path_or_url) {
  if (path_or_url.empty() || path_or_url[0] != '/') return path_or_url;
  return ctx.in.base_url + path_or_url;
}

// Gives UTC whatever the machine's time zone: 86400 becomes 1970-01-02 00:00:00.
std::string FormatTime(int64_t epoch_seconds) {
  std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The three references are kept, not copied, so their objects must outlive the service.
MessageService::MessageService(const ServerConfig& config, Database& db, const GameClock& clock)
    : config_(config), db_(db), clock_(clock) {
  AddStartMessages(table_);
  AddLevelMessages(table_);
  AddRewardMessages(table_);
  AddShopMessages(table_);
  AddWalletMessages(table_);
  AddAccountMessages(table_);
}

MessageService::Outcome MessageService::Handle(const Incoming& in) const {
  auto def = table_.find(in.path);
  if (def == table_.end()) {
    Reply r = Reply::Refuse("Unknown message " + in.path + ".");
    return Outcome::From(r);
  }
  rapidjson::Document body;
  if (auto error = DecodeBody(config_, in.param, body)) {
    Reply r = Reply::Refuse(*error);
    return Outcome::From(r);
  }
  // Decoding errors tell the client their cause; an exception out of Run is logged with its
  // details, and the client gets only the general text.
  try {
    return Run(in, def->second, body);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s failed: %s\n", in.path.c_str(), e.what());
    Reply r = Reply::Refuse(kFailedMessage.In(in.lang));
    return Outcome::From(r);
  }
}

MessageService::Outcome MessageService::Run(const Incoming& in, const MessageDef& def,
                                            const rapidjson::Value& body) const {
  // The clock is read once, so the refill, the review test and the handler work with the same
  // moment.
  const int64_t now = clock_.Now();
  const int64_t today = Today(config_, now);
  auto context = [&](Conn& conn, Player* player) {
    return Ctx{.config = config_,
               .conn = conn,
               .in = in,
               .body = body,
               .player = player,
               .now = now,
               .today = today,
               .reply_token = in.token};
  };

  if (def.access == Access::kOpen || def.access == Access::kOpenWrite) {
    Outcome outcome;
    auto run = [&](Conn& conn) {
      Ctx ctx = context(conn, nullptr);
      Reply r = def.handler(ctx);
      // With no player loaded, the handler itself reports whom it served through answered_uid.
      outcome = Outcome::From(r, ctx.answered_uid);
    };
    if (def.access == Access::kOpen) {
      run(db_.Reader());
    } else {
      db_.Write(run);
    }
    return outcome;
  }

  const rapidjson::Value* holder = &body;
  if (def.uid_holder) {
    auto it = body.FindMember(def.uid_holder);
    if (it == body.MemberEnd() || !it->value.IsObject()) {
      Reply r = Reply::Refuse(std::string("The request has no \"") + def.uid_holder + "\" object.");
      return Outcome::From(r);
    }
    holder = &it->value;
  }
  std::optional<int64_t> uid = BodyInt(*holder, "uid");
  if (!uid || *uid <= 0) {
    Reply r = Reply::Refuse("The request has no valid \"uid\".");
    return Outcome::From(r);
  }
  std::optional<std::string> uuid;
  if (def.access == Access::kWriteUnique) {
    uuid = BodyText(body, "uuid");
    if (!uuid || uuid->empty() || uuid->size() > kMaxUuidBytes) {
      Reply r = Reply::Refuse("The request has no valid \"uuid\".");
      return Outcome::From(r);
    }
  }

  // One reply serves an unknown uid, a missing token and a wrong token alike.
  const Reply stop = Reply::Refuse(kStopMessage.In(in.lang), kCodeStop);
  const std::string token_hash = in.token.empty() ? std::string() : HashToken(in.token);
  // Takes the connection as a parameter so that the read and the write path can share the check.
  // The refill is applied in memory before the player is handed on.
  auto authenticate = [&](Conn& conn) -> std::optional<Player> {
    std::optional<Player> player = Player::Load(conn, *uid);
    if (!player || token_hash.empty() || !ConstantTimeEqual(player->token_hash, token_hash)) {
      return std::nullopt;
    }
    player->Refill(config_, now);
    return player;
  };

  // A read avoids the write below unless a review is due. With review_due_at at 1000 it is due
  // from now = 1000 on; 0 means none is pending. This path does not save the refill.
  if (def.access == Access::kRead) {
    Conn& conn = db_.Reader();
    std::optional<Player> player = authenticate(conn);
    if (!player) return Outcome::From(stop);
    bool review_due = player->review_due_at != 0 && player->review_due_at <= now;
    if (!review_due) {
      Ctx ctx = context(conn, &*player);
      Reply r = def.handler(ctx);
      return Outcome::From(r, *uid);
    }
    // A finished review changes the balance this reply may show: settle it first, for real.
  }

  Outcome outcome = Outcome::From(stop);
  db_.Write([&](Conn& conn) {
    // Loaded anew even after the read path has done so, because changes must start from the state
    // this write sees.
    std::optional<Player> player = authenticate(conn);
    if (!player) return;
    Ctx ctx = context(conn, &*player);
    if (player->review_due_at != 0 && player->review_due_at <= now) SettleReviews(ctx);
    if (uuid) {
      // A request repeated with the same player, path and uuid gets the first answer back and the
      // handler is not run, so it does not take effect twice.
      Stmt seen = conn.Prepare("SELECT reply FROM answers WHERE uid = ? AND path = ? AND uuid = ?");
      seen.Bind(1, *uid).Bind(2, in.path).Bind(3, *uuid);
      if (seen.Step()) {
        std::string first = seen.Text(0);
        player->Save(conn);  // a settled review is still worth keeping
        outcome = {.body = WithToken(first, in.token), .code = CodeOf(first), .uid = *uid};
        return;
      }
      ctx.reply_token.clear();
    }
    Reply r = def.handler(ctx);
    player->Save(conn);
    std::string text = r.Text();
    // Refusals are stored too, so repeating the uuid repeats the refusal. An exception in the
    // handler skips this step and stores nothing.
    if (uuid) {
      Stmt keep = conn.Prepare("INSERT INTO answers(uid, path, uuid, reply) VALUES(?, ?, ?, ?)");
      keep.Bind(1, *uid).Bind(2, in.path).Bind(3, *uuid).Bind(4, text);
      keep.Run();
      text = WithToken(text, in.token);
    }
    outcome = {.body = std::move(text), .code = r.code, .uid = *uid};
  });
  return outcome;
}

}  // namespace tb::server
