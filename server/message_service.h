#pragma once

#include <cstdint>
#include <string>

#include "server/database.h"
#include "server/game_clock.h"
#include "server/message.h"
#include "server/server_config.h"

namespace tb::server {

// The game's protocol without HTTP: decrypts "param", checks the token against the "uid" it
// names, runs the message's rules and gives the reply text. Safe to call from many threads.
class MessageService {
 public:
  struct Outcome {
    std::string body;
    int code = kCodeOk;
    int64_t uid = 0;  // 0 when the request named no valid player

    static Outcome From(const Reply& reply, int64_t uid = 0) {
      return {.body = reply.Text(), .code = reply.code, .uid = uid};
    }
  };

  MessageService(const ServerConfig& config, Database& db, const GameClock& clock);

  bool Knows(const std::string& path) const { return table_.count(path) != 0; }
  const MessageTable& table() const { return table_; }
  Outcome Handle(const Incoming& in) const;

 private:
  Outcome Run(const Incoming& in, const MessageDef& def, const rapidjson::Value& body) const;

  const ServerConfig& config_;
  Database& db_;
  const GameClock& clock_;
  MessageTable table_;
};

}  // namespace tb::server
