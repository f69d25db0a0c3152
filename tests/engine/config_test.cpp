/*
 * Loads configuration from a default file, an optional override file and environment variables,
 * and checks which source wins and which input stops the start. The fixture works in a temporary
 * folder: WriteDefaults creates the default file, Load points TILEBLOOM_ASSETS at that folder and
 * passes the environment as a plain map, and LoadError turns a ConfigError into its text, with ""
 * meaning that loading worked. WriteDefaults therefore has to come before Load, unless the missing
 * file is the point. Tests that call Config::Load directly read the shipped defaults instead.
 */
#include "engine/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "engine/http_curl.h"
#include "engine/log.h"
#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be loaded at once. Opening it truncates, so a second call for the same path replaces the text.
  std::ofstream(path, std::ios::binary) << text;
}

// An asset folder of its own per test, so the shipped defaults do not leak in.
class ConfigTest : public ::testing::Test {
 protected:
  void WriteDefaults(const std::string& json) {
    WriteText(dir_ / "assets/config/default.json", json);
  }
  Config Load(const std::string& override_file, std::map<std::string, std::string> env = {}) {
    // env is the function's own copy, and this entry overwrites a TILEBLOOM_ASSETS that the caller
    // may have put in.
    env["TILEBLOOM_ASSETS"] = dir_ / "assets";
    return Config::Load(override_file, env);
  }
  // The message of the ConfigError that loading throws (empty when it loads).
  std::string LoadError(const std::string& override_file,
                        std::map<std::string, std::string> env = {}) {
    try {
      Load(override_file, std::move(env));
    } catch (const ConfigError& e) {
      // Other exception types are not caught and fail the test.
      return e.what();
    }
    return {};
  }

  testing::TempDir dir_;
};

TEST_F(ConfigTest, EnvBeatsConfigFileBeatsDefaults) {
  WriteDefaults(R"({"aes_key": "TbDev2026Key0001", "server_base_url": "http://default",
                    "rating_url": "http://default/rate", "umeng_app_key": "0123456789abcdef01234567"})");
  WriteText(dir_ / "override.json",
            R"({"server_base_url": "http://override", "rating_url": "http://override/rate"})");
  // The last two entries must have no effect: TILEBLOOM_UNRELATED has the prefix but matches no
  // key, and rating_url matches a key but lacks the prefix.
  const Config config = Load(dir_ / "override.json", {{"TILEBLOOM_RATING_URL", "http://env/rate"},
                                                      {"TILEBLOOM_AES_KEY", "EnvKey0000000002"},
                                                      {"TILEBLOOM_UNRELATED", "x"},
                                                      {"rating_url", "not a variable of ours"}});
  // The keys are spread over the layers: umeng_app_key is only in the defaults, server_base_url is
  // also in the override file, rating_url is in all three places, and aes_key is in the defaults
  // and the environment.
  EXPECT_EQ(config.Get("umeng_app_key"), "0123456789abcdef01234567");
  EXPECT_EQ(config.Get("server_base_url"), "http://override");
  EXPECT_EQ(config.Get("rating_url"), "http://env/rate");
  EXPECT_EQ(config.Get("aes_key"), "EnvKey0000000002");
  EXPECT_FALSE(config.Has("facebook_app_id"));
  // Get answers "" for a key that is not set instead of throwing; Has is what reports the absence.
  EXPECT_EQ(config.Get("facebook_app_id"), "");
  EXPECT_FALSE(config.Has("unrelated"));
}

TEST_F(ConfigTest, ShippedDefaultsHoldEveryKeyAndTheDevelopmentServer) {
  const Config config = Config::Load("", {});
  // The loop follows Config::Keys(), so a key added there without a shipped default fails here.
  for (const std::string& key : Config::Keys()) {
    EXPECT_TRUE(config.Has(key)) << key;
  }
  EXPECT_EQ(config.Get("server_base_url"), "http://127.0.0.1:18450");
  EXPECT_EQ(config.Get("aes_key").size(), 16u);
}

TEST_F(ConfigTest, BadFilesNameTheFileAndTheFault) {
  WriteDefaults(R"({"aes_key": "TbDev2026Key0001"})");
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  // In "trailing text" the first object is complete and valid, so the parser must go on to the end
  // of the file to notice the fault.
  const Case cases[] = {
      {"truncated", R"({"aes_key": "TbDev)", "is not valid JSON"},
      {"trailing text", R"({"rating_url": "a"} {})", "is not valid JSON"},
      {"empty", "", "is not valid JSON"},
      {"array", R"(["aes_key"])", "must hold a JSON object"},
      {"number value", R"({"admob_banner_id": 12})", "\"admob_banner_id\" must be a text"},
      {"null value", R"({"rating_url": null})", "\"rating_url\" must be a text"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ / (std::string(c.name) + ".json");
    WriteText(path, c.text);
    // The default file is valid here, so the error can only come from the override file, whose
    // path the message must hold.
    const std::string error = LoadError(path);
    EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  // An empty override name means that there is no such file, but a file that is named has to
  // exist.
  const std::string missing = dir_ / "nowhere.json";
  EXPECT_NE(LoadError(missing).find("cannot read config file " + missing), std::string::npos);
}

TEST_F(ConfigTest, MissingOrBrokenDefaultsAreAnError) {
  // Nothing has been written yet, so this is the missing file. The two WriteDefaults calls below
  // then replace it with cut-off JSON and with valid JSON that lacks aes_key.
  EXPECT_NE(LoadError("").find("default.json"), std::string::npos);
  WriteDefaults("{\"aes_key\": ");
  EXPECT_NE(LoadError("").find("default.json is not valid JSON"), std::string::npos);
  WriteDefaults(R"({"server_base_url": "http://x"})");
  EXPECT_NE(LoadError("").find("no \"aes_key\""), std::string::npos);
}

TEST_F(ConfigTest, AesKeyMustBeSixteenAsciiLettersOrDigits) {
  WriteDefaults(R"({"aes_key": "TbDev2026Key0001"})");
  struct Case {
    std::string key;
    bool valid;
  };
  // Length is not enough. The key ending in é has 14 ASCII letters plus a two-byte character, 16
  // bytes in all, and is refused. The last key is 15 characters and a NUL; the explicit length 16
  // keeps that NUL, which a plain C string would drop.
  const Case cases[] = {
      {"ABCDEFGHijklmn09", true},   {"ABCDEFGHijklmn0", false},
      {"ABCDEFGHijklmn012", false}, {"ABCDEFGH-jklmn09", false},
      {"ABCDEFGH jklmn09", false},  {"", false},
      {"ABCDEFGHijklmné", false},   {std::string("ABCDEFGHijklmn0\0", 16), false},
  };
  for (const Case& c : cases) {
    const std::string error = LoadError("", {{"TILEBLOOM_AES_KEY", c.key}});
    EXPECT_EQ(error.empty(), c.valid) << c.key << ": " << error;
    if (c.valid) continue;
    EXPECT_NE(error.find("TILEBLOOM_AES_KEY"), std::string::npos) << error;
    // The message must not repeat the refused key. The empty key is left out because searching for
    // "" succeeds in any text.
    if (!c.key.empty()) {
      EXPECT_EQ(error.find(c.key), std::string::npos) << "key shown: " << error;
    }
  }
  // The same rule holds for a key from the file, and the message then names the file instead of
  // the variable.
  WriteDefaults(R"({"aes_key": "short"})");
  EXPECT_NE(LoadError("").find("default.json: \"aes_key\" must be 16"), std::string::npos);
}

// Each registration with an ad network or the analytics service has the form the network
// issues; another form stops the start, naming the key, where it came from and the value.
TEST_F(ConfigTest, AdKeysMustHaveTheirNetworksForm) {
  WriteDefaults(R"({"aes_key": "TbDev2026Key0001"})");
  // The two ids differ only in the separator, ~ for the app and / for a unit, and each is also
  // tried under a key that wants the other.
  const std::string app = "ca-app-pub-1234567890123456~1234567890";
  const std::string unit = "ca-app-pub-1234567890123456/1234567890";
  struct Case {
    const char* key;
    std::string value;
    bool valid;
  };
  // Several refused values miss a length by one: 15 digits for 16, 11 for 10, 7 hex digits for 8,
  // 23 and 25 for 24. The placement 12345678901234_1234567890123456 has the right total of 31
  // characters but splits into 14 and 16 instead of 15 and 15, so each side has to be counted by
  // itself.
  const Case cases[] = {
      {"admob_app_key", app, true},
      {"admob_app_key", unit, false},  // a unit id where the app id belongs
      {"admob_app_key", "ca-app-pub-123456789012345~1234567890", false},
      {"admob_app_key", "ca-app-pub-1234567890123456~12345678901", false},
      {"admob_rewarded_id", unit, true},
      {"admob_rewarded_id", "ca-app-pub-12345678901234a6/1234567890", false},
      {"admob_interstitial_id", unit, true},
      {"admob_interstitial_id", app, false},
      {"admob_banner_id", unit, true},
      {"admob_banner_id", "dev-admob-banner", false},
      {"facebook_ads_placement", "123456789012345_123456789012345", true},
      {"facebook_ads_placement", "123456789012345-123456789012345", false},
      {"facebook_ads_placement", "12345678901234_1234567890123456", false},
      {"ironsource_app_key", "0a1b2c3d", true},
      {"ironsource_app_key", "0A1B2C3D", false},
      {"ironsource_app_key", "0a1b2c3", false},
      {"ironsource_app_key", "0a1b2c3g", false},
      {"umeng_app_key", "0123456789abcdef01234567", true},
      {"umeng_app_key", "0123456789abcdef0123456", false},
      {"umeng_app_key", "0123456789abcdef012345678", false},
      {"umeng_app_key", "", true},  // left out: the network is not used
  };
  for (const Case& c : cases) {
    const std::string variable = Config::EnvName(c.key);
    const std::string error = LoadError("", {{variable, c.value}});
    EXPECT_EQ(error.empty(), c.valid) << c.key << "=" << c.value << ": " << error;
    if (c.valid) continue;
    EXPECT_NE(error.find(variable + ": \"" + c.key + "\" must be"), std::string::npos) << error;
    // A refused value is shown here, unlike a refused aes_key, which the message must leave out.
    EXPECT_NE(error.find(c.value), std::string::npos) << error;
  }
}

// The shipped limits reach the HTTP client; a limit that is no number of its range stops the
// start, naming the key, where it came from and the value.
TEST_F(ConfigTest, HttpLimitsAreNumbersWithinTheirRange) {
  // A client made without a configuration (tests, tools) has the shipped limits too.
  const HttpLimits shipped = HttpLimitsOf(Config::Load("", {}));
  EXPECT_EQ(shipped.reply_max_bytes, 1048576);
  EXPECT_EQ(shipped.download_max_bytes, 16777216);
  EXPECT_EQ(shipped.transfer_max_seconds, 120);
  // The shipped file and the initial values in HttpLimits state the same limits twice; changing
  // one without the other fails here.
  EXPECT_EQ(shipped.reply_max_bytes, HttpLimits{}.reply_max_bytes);
  EXPECT_EQ(shipped.download_max_bytes, HttpLimits{}.download_max_bytes);
  EXPECT_EQ(shipped.transfer_max_seconds, HttpLimits{}.transfer_max_seconds);

  // From here on the fixture's own default file is used, and it sets no HTTP limit.
  WriteDefaults(R"({"aes_key": "TbDev2026Key0001"})");
  struct Case {
    const char* variable;
    const char* value;
    const char* error;  // nullptr: accepted
  };
  // The byte limits accept 1 to 1073741824 (2^30) in whole numbers, so 1073741825 is the first
  // value too large. The seconds may be fractional and exclude their lower bound: 0 is refused and
  // 0.25 accepted. "nan" and "inf" need refusing on purpose, since standard conversions such as
  // strtod accept them. An empty value is an error here, while an empty umeng_app_key counts as
  // left out.
  const Case cases[] = {
      {"TILEBLOOM_HTTP_REPLY_MAX_BYTES", "0", "\"0\" is out of range (1 to 1073741824)"},
      {"TILEBLOOM_HTTP_REPLY_MAX_BYTES", "1073741825", "is out of range"},
      {"TILEBLOOM_HTTP_REPLY_MAX_BYTES", "1.5", "\"1.5\" is not a whole number"},
      {"TILEBLOOM_HTTP_REPLY_MAX_BYTES", "1 MB", "\"1 MB\" is not a number"},
      {"TILEBLOOM_HTTP_DOWNLOAD_MAX_BYTES", "nan", "\"nan\" is not a number"},
      {"TILEBLOOM_HTTP_DOWNLOAD_MAX_BYTES", "", "\"\" is not a number"},
      {"TILEBLOOM_HTTP_TRANSFER_MAX_SECONDS", "0", "is out of range (above 0 to 86400)"},
      {"TILEBLOOM_HTTP_TRANSFER_MAX_SECONDS", "inf", "\"inf\" is not a number"},
      {"TILEBLOOM_HTTP_REPLY_MAX_BYTES", "1073741824", nullptr},
      {"TILEBLOOM_HTTP_TRANSFER_MAX_SECONDS", "0.25", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    const std::string error = LoadError("", {{c.variable, c.value}});
    if (c.error == nullptr) {
      EXPECT_EQ(error, "");
      // Also keeps the null error away from find below, which needs a real string.
      continue;
    }
    EXPECT_NE(error.find(std::string("variable ") + c.variable), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  const HttpLimits limits = HttpLimitsOf(Load("", {{"TILEBLOOM_HTTP_TRANSFER_MAX_SECONDS", "0.25"},
                                                   {"TILEBLOOM_HTTP_REPLY_MAX_BYTES", "4096"}}));
  EXPECT_EQ(limits.reply_max_bytes, 4096);
  EXPECT_EQ(limits.transfer_max_seconds, 0.25);
  EXPECT_EQ(limits.download_max_bytes, HttpLimits{}.download_max_bytes);  // not configured
}

TEST_F(ConfigTest, UnknownKeysAreKeptButReported) {
  WriteDefaults(R"({"aes_key": "TbDev2026Key0001", "server_base_ur": "http://typo"})");
  // Has to exist before Load, because the warning is logged while loading.
  LogCapture log;
  const Config config = Load("");
  EXPECT_TRUE(log.Contains("unknown key \"server_base_ur\""));
  EXPECT_EQ(config.Get("server_base_ur"), "http://typo");
}

TEST(ConfigNames, EnvironmentVariableIsTheUpperCaseKey) {
  // Spelled out in full, these names fix the mapping; the test of the ad keys asks EnvName for its
  // variables and so follows any change to it.
  EXPECT_EQ(Config::EnvName("server_base_url"), "TILEBLOOM_SERVER_BASE_URL");
  EXPECT_EQ(Config::EnvName("admob_rewarded_id"), "TILEBLOOM_ADMOB_REWARDED_ID");
}

TEST(AssetRoot, VariableThenBesideTheProgramThenSourceTree) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "installed/assets");
  std::filesystem::create_directories(dir / "build");
  // The variable wins although installed/assets exists, and its value is returned as given, with
  // no "assets" added.
  EXPECT_EQ(ResolveAssetRoot("/opt/assets", dir / "installed", "/src"), "/opt/assets");
  EXPECT_EQ(ResolveAssetRoot("", dir / "installed", "/src"), dir / "installed/assets");
  // The build folder exists but has no assets folder inside, so the search goes on to the source
  // tree.
  EXPECT_EQ(ResolveAssetRoot("", dir / "build", "/src"), "/src/assets");
  EXPECT_EQ(ResolveAssetRoot("", "", "/src"), "/src/assets");
  EXPECT_FALSE(ExecutableDir().empty());
}

}  // namespace
}  // namespace tb
