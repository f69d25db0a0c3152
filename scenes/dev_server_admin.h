#pragma once

#include <optional>
#include <string>

namespace tb {

// The development server's admin interface (server/README.md), for the monkey's soak runs: a
// blocking call on loopback, so that a fault is in place before the next action and a record
// is read while nothing else moves. Never used by the game itself.
class DevServerAdmin {
 public:
  // `base_url` is the server's own address ("http://127.0.0.1:PORT"); `token_file` the
  // server's admin-token file. Throws std::runtime_error when the file cannot be read.
  DevServerAdmin(std::string base_url, const std::string& token_file);

  // The reply body of a 200 answer; none, with `error` set, for anything else.
  std::optional<std::string> Get(const std::string& path, std::string* error) const;
  std::optional<std::string> Post(const std::string& path, const std::string& json,
                                  std::string* error) const;

 private:
  std::optional<std::string> Call(const std::string& path, const std::string* json,
                                  std::string* error) const;

  std::string base_url_;
  std::string token_;
};

}  // namespace tb
