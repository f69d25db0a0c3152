#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

// A configuration file that cannot be read or is not a JSON object of texts, or a value that is
// not allowed (the message names the file or the variable).
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Configuration fixed per build (not stored on the device): server address, AES key, ad keys
// and unit ids, analytics key, Facebook application id, limits of HTTP transfers (numbers
// written as texts, like every value). Values come from
// assets/config/default.json, then the --config file, then TILEBLOOM_<KEY> variables
// (TILEBLOOM_SERVER_BASE_URL for "server_base_url"), each replacing the one before.
class Config {
 public:
  Config() = default;
  // Exactly these values (tests); checked like a loaded configuration.
  explicit Config(std::map<std::string, std::string> values);

  // `override_file` may be empty; `env` holds environment variables by name. The default file is
  // found with the asset rule of engine/assets.h, $TILEBLOOM_ASSETS taken from `env`.
  static Config Load(const std::string& override_file,
                     const std::map<std::string, std::string>& env);
  // Load with the process's environment.
  static Config FromProcess(const std::string& override_file);

  // The members of a JSON object of texts; `source` names the text in errors.
  static std::map<std::string, std::string> ParseJson(std::string_view text,
                                                      const std::string& source);

  // Every key the game reads; only these are taken from the environment.
  static const std::vector<std::string>& Keys();
  // "server_base_url" -> "TILEBLOOM_SERVER_BASE_URL".
  static std::string EnvName(const std::string& key);

  // The value, or an empty text when the key is not configured.
  std::string Get(const std::string& key) const;
  // The value of a numeric key (checked when loaded; see NumberKeys), or 0 when not configured.
  double GetNumber(const std::string& key) const;
  bool Has(const std::string& key) const;

 private:
  void Set(const std::map<std::string, std::string>& values, const std::string& source);
  void Check() const;

  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> sources_;  // where each value came from, for errors
};

}  // namespace tb
