/*
 * Builds the program's settings as a map from key to text, merged from up to three layers: the
 * default JSON file, an optional override file and TILEBLOOM_ environment variables. Each layer
 * goes through Set, which lets the later value win and notes where it came from. Check then judges
 * the merged result once and throws a ConfigError naming the source of a bad value. After that the
 * values are read as text through Get or as numbers through GetNumber.
 */
#include "engine/config.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/number_text.h"

// The process's environment on POSIX systems: an array of "NAME=value" strings ended by a null
// pointer.
extern char** environ;

namespace tb {

namespace {

// Reads the bytes unchanged, so the byte offset in a JSON error matches the file. An empty file
// gives an empty text, which ParseJson then refuses.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError("cannot read config file " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ConfigError("cannot read config file " + path);
  return text.str();
}

// An unset variable and one set to nothing look the same to the caller.
std::string Lookup(const std::map<std::string, std::string>& env, const std::string& name) {
  const auto found = env.find(name);
  return found == env.end() ? std::string() : found->second;
}

// The keys whose values are numbers, and what each may be. A reply is held in memory whole, so
// no cap goes past a gigabyte.
const std::map<std::string, NumberRange>& NumberKeys() {
  // GetNumber reads only the keys listed here, and each range leaves out 0, so its 0 can stand for
  // "no number".
  static const std::map<std::string, NumberRange> keys = {
      {"http_reply_max_bytes", {.min = 1, .max = 1 << 30, .whole = true}},
      {"http_download_max_bytes", {.min = 1, .max = 1 << 30, .whole = true}},
      {"http_transfer_max_seconds", {.min = 0, .max = 86400, .min_excluded = true}},
  };
  return keys;
}

// The forms of the app's registrations with the ad networks and the analytics service, as each
// network issues them: '#' stands for a decimal digit, 'x' for a lowercase hexadecimal one, any
// other character for itself. A value of another form would only fail later, inside the network,
// with nothing to say which setting is wrong.
struct KeyForm {
  std::string form;
  const char* described;
};
std::string Repeat(char c, size_t n) { return std::string(n, c); }
const std::map<std::string, KeyForm>& KeyForms() {
  // None of the fixed text in these forms holds a '#' or an 'x', which would be taken for a
  // placeholder. An ad unit id comes to 11 + 16 + 1 + 10 = 38 characters.
  static const std::string publisher = "ca-app-pub-" + Repeat('#', 16);
  static const std::string ad_unit = publisher + "/" + Repeat('#', 10);
  static const char* const ad_unit_form =
      "an ad unit id, \"ca-app-pub-\", 16 digits, \"/\" and 10 digits";
  static const std::map<std::string, KeyForm> forms = {
      {"admob_app_key",
       {publisher + "~" + Repeat('#', 10),
        "an app id, \"ca-app-pub-\", 16 digits, \"~\" and 10 digits"}},
      {"admob_rewarded_id", {ad_unit, ad_unit_form}},
      {"admob_interstitial_id", {ad_unit, ad_unit_form}},
      {"admob_banner_id", {ad_unit, ad_unit_form}},
      {"facebook_ads_placement",
       {Repeat('#', 15) + "_" + Repeat('#', 15), "two 15-digit numbers joined by \"_\""}},
      {"ironsource_app_key", {Repeat('x', 8), "8 lowercase hexadecimal characters"}},
      {"umeng_app_key", {Repeat('x', 24), "24 lowercase hexadecimal characters"}},
  };
  return forms;
}

// The equal lengths checked first keep value[i] in range and rule out extra text at either end.
// Against the form "xx", "4f" fits but "4F" does not, since uppercase digits are refused.
bool HasForm(const std::string& value, const std::string& form) {
  if (value.size() != form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i) {
    const char c = value[i];
    const bool digit = c >= '0' && c <= '9';
    const bool fits = form[i] == '#'   ? digit
                      : form[i] == 'x' ? digit || (c >= 'a' && c <= 'f')
                                       : c == form[i];
    if (!fits) return false;
  }
  return true;
}

// Counts bytes, not letters, and compares plain ASCII ranges, so the locale plays no part and an
// accented letter in UTF-8 fails.
bool IsAesKey(const std::string& key) {
  return key.size() == 16 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

}  // namespace

// Checks the values as Load does, but does not insist that "aes_key" is present.
Config::Config(std::map<std::string, std::string> values) {
  Set(values, "the given values");
  Check();
}

// A key missing from this list can still come from a file, with a warning, but Load never looks
// for its environment variable.
const std::vector<std::string>& Config::Keys() {
  static const std::vector<std::string> keys = {
      "server_base_url",
      "aes_key",
      "rating_url",
      "store_secret",
      "admob_app_key",
      "admob_rewarded_id",
      "admob_interstitial_id",
      "admob_banner_id",
      "facebook_ads_placement",
      "ironsource_app_key",
      "umeng_app_key",
      "facebook_app_id",
      "http_reply_max_bytes",
      "http_download_max_bytes",
      "http_transfer_max_seconds",
      // The desktop's login stand-in (sdk/): what its sign-in sheet answers, and as whom.
      "facebook_login_result",
      "facebook_login_id",
      "facebook_login_name",
      "facebook_login_picture",
      "facebook_login_secret",
      // The purchase service's desktop stand-in (sdk/store_stand_in.h).
      "store_prices",
      "store_result",
      "store_delay",
      "store_init",
      "store_halt_at",
      "store_records",
      "store_check",
  };
  // The analytics channel and how the desktop's ad network stand-ins behave (sdk/).
  static const std::vector<std::string> ad_keys = {
      "umeng_channel",     "ads_fill_rate", "ads_load_seconds",
      "ads_video_seconds", "ads_viewer",    "ads_seed",
  };
  // Joined once, on the first call; callers then share a reference that stays valid for the rest
  // of the run.
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out = keys;
    out.insert(out.end(), ad_keys.begin(), ad_keys.end());
    return out;
  }();
  return all;
}

// Shifts lowercase ASCII letters and keeps the rest, so "aes_key" becomes "TILEBLOOM_AES_KEY".
std::string Config::EnvName(const std::string& key) {
  std::string name = "TILEBLOOM_";
  for (char c : key) name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

std::map<std::string, std::string> Config::ParseJson(std::string_view text,
                                                     const std::string& source) {
  // Takes one flat object whose values are all strings, so even a number must be written in
  // quotes. When a key appears twice, the last one wins.
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  if (doc.HasParseError()) {
    throw ConfigError("config file " + source +
                      " is not valid JSON: " + rapidjson::GetParseError_En(doc.GetParseError()) +
                      " (at byte " + std::to_string(doc.GetErrorOffset()) + ")");
  }
  if (!doc.IsObject()) throw ConfigError("config file " + source + " must hold a JSON object");
  std::map<std::string, std::string> values;
  for (const auto& member : doc.GetObject()) {
    const std::string key(member.name.GetString(), member.name.GetStringLength());
    if (!member.value.IsString()) {
      throw ConfigError("config file " + source + ": \"" + key + "\" must be a text");
    }
    values[key] = std::string(member.value.GetString(), member.value.GetStringLength());
  }
  return values;
}

// Merges key by key: keys that `values` does not name keep their earlier value and source. An
// unknown key is stored as well, after the warning. Both maps are written together, which is why
// Check can call sources_.at for any key it found in values_.
void Config::Set(const std::map<std::string, std::string>& values, const std::string& source) {
  const std::vector<std::string>& keys = Keys();
  for (const auto& [key, value] : values) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      LogWarn("config " + source + ": unknown key \"" + key + "\"");
    }
    values_[key] = value;
    sources_[key] = source;
  }
}

// Missing keys pass here; only values that are present are judged. The first fault found throws,
// so one run reports one bad setting.
void Config::Check() const {
  for (const auto& [name, range] : NumberKeys()) {
    const auto value = values_.find(name);
    std::string why;
    if (value != values_.end() && !ParseNumber(value->second, range, &why)) {
      throw ConfigError("config " + sources_.at(name) + ": \"" + name + "\": " + why);
    }
  }
  // An empty value leaves the network out (its stand-in says so when it starts).
  for (const auto& [name, form] : KeyForms()) {
    const auto value = values_.find(name);
    if (value != values_.end() && !value->second.empty() && !HasForm(value->second, form.form)) {
      throw ConfigError("config " + sources_.at(name) + ": \"" + name + "\" must be " +
                        form.described + ", not \"" + value->second + "\"");
    }
  }
  // No exemption for an empty text here: an "aes_key" that is present but empty has 0 characters
  // and is refused.
  const auto key = values_.find("aes_key");
  // The key's value stays out of the message: it is a secret shared with the server.
  if (key != values_.end() && !IsAesKey(key->second)) {
    throw ConfigError("config " + sources_.at("aes_key") +
                      ": \"aes_key\" must be 16 ASCII letters or digits (it has " +
                      std::to_string(key->second.size()) + " characters)");
  }
}

// The layers must be set in this order, since the last one wins: a key given in all three places
// ends up with the environment's value.
Config Config::Load(const std::string& override_file,
                    const std::map<std::string, std::string>& env) {
  Config config;
  // The assets folder follows the `env` passed in, not the process's own environment.
  const std::string default_file =
      ResolveAssetRoot(Lookup(env, "TILEBLOOM_ASSETS"), ExecutableDir(), TB_SOURCE_DIR) +
      "/config/default.json";
  config.Set(ParseJson(ReadFile(default_file), default_file), default_file);
  if (!override_file.empty()) {
    config.Set(ParseJson(ReadFile(override_file), override_file), override_file);
  }
  for (const std::string& key : Keys()) {
    const std::string name = EnvName(key);
    const auto found = env.find(name);
    // A variable set to nothing still counts and replaces the files' value, so an empty
    // TILEBLOOM_ADMOB_BANNER_ID clears the id from the files.
    if (found != env.end()) config.Set({{key, found->second}}, "variable " + name);
  }
  // Checking only after the last layer means a bad value in a file does no harm once a later layer
  // has replaced it.
  config.Check();
  // Needed besides Check, which lets a missing key pass.
  if (!config.Has("aes_key")) throw ConfigError("config: no \"aes_key\" in " + default_file);
  return config;
}

// Copies just the variables with the program's prefix, then leaves the rest to Load.
Config Config::FromProcess(const std::string& override_file) {
  std::map<std::string, std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.rfind("TILEBLOOM_", 0) != 0) continue;
    // Splits at the first '=', so the value may hold more of them, as a URL with a query does.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    env[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
  }
  return Load(override_file, env);
}

// Gives an empty text for a missing key too; Has tells the two cases apart.
std::string Config::Get(const std::string& key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? std::string() : found->second;
}

// Gives 0 for a missing key and for one outside NumberKeys(), even if its text is a number.
double Config::GetNumber(const std::string& key) const {
  const auto found = values_.find(key);
  const auto range = NumberKeys().find(key);
  if (found == values_.end() || range == NumberKeys().end()) return 0;
  return ParseNumber(found->second, range->second).value_or(0);
}

// True for a key whose value is empty.
bool Config::Has(const std::string& key) const { return values_.count(key) != 0; }

}  // namespace tb
