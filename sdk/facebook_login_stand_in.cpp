#include "sdk/facebook_login_stand_in.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/config.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "sdk/facebook_sign_in_sheet.h"
#include "sdk/signing.h"

namespace tb {

// Held by shared_ptr because the answer callback given to the sheet keeps its own reference, so it
// can use these fields without touching the library object.
struct FacebookLoginStandIn::State {
  Options options;
  // Set by a successful sign-in and not cleared here: a later login that is cancelled or fails
  // leaves it as it was.
  bool logged_in = false;
  std::function<void(bool)> on_hide_game;
};

namespace {

struct ResultName {
  const char* name;
  FacebookLoginStandIn::Result result;
};
constexpr ResultName kResults[] = {
    {"ask", FacebookLoginStandIn::Result::kAsk},
    {"success", FacebookLoginStandIn::Result::kSuccess},
    {"cancel", FacebookLoginStandIn::Result::kCancel},
    {"error", FacebookLoginStandIn::Result::kError},
    {"profile_error", FacebookLoginStandIn::Result::kProfileError},
};

}  // namespace

FacebookLoginStandIn::Options FacebookLoginStandIn::FromConfig(const Config& config) {
  Options options;
  const std::string result = config.Get("facebook_login_result");
  bool known = result.empty();
  for (const ResultName& entry : kResults) {
    if (result == entry.name) {
      options.result = entry.result;
      known = true;
    }
  }
  if (!known) {
    LogError(
        "config: \"facebook_login_result\" must be ask, success, cancel, error or "
        "profile_error (it is \"" +
        result + "\"); the sign-in sheet asks the player");
  }
  if (config.Has("facebook_login_id")) options.id = config.Get("facebook_login_id");
  if (config.Has("facebook_login_name")) options.name = config.Get("facebook_login_name");
  options.picture_url = config.Get("facebook_login_picture");
  options.secret = config.Get("facebook_login_secret");
  // A path names a picture of the configured game server, wherever that server runs.
  if (options.picture_url.rfind('/', 0) == 0) {
    std::string base = config.Get("server_base_url");
    while (!base.empty() && base.back() == '/') base.pop_back();
    options.picture_url = base + options.picture_url;
  }
  return options;
}

FacebookLoginStandIn::FacebookLoginStandIn(Options options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
}

// An open sheet notices through `alive_` that nobody is left to answer, and closes.
FacebookLoginStandIn::~FacebookLoginStandIn() = default;

void FacebookLoginStandIn::Init(std::function<void()> on_init_complete,
                                std::function<void(bool game_shown)> on_hide_game) {
  state_->on_hide_game = std::move(on_hide_game);
  if (on_init_complete) World::Current().Post(std::move(on_init_complete));
}

void FacebookLoginStandIn::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                    std::function<void(const LoginResult&)> done) {
  std::string asked;
  for (const std::string& permission : permissions)
    asked += (asked.empty() ? "" : ", ") + permission;
  LogDebug("FacebookLoginStandIn: login asked with " + asked);
  // Nothing here resets sheet_, so a further login relies on the Ref testing false once the sheet
  // is gone.
  if (sheet_) {
    // The library refuses a second login while its screen is up.
    World::Current().Post(
        [done] { done({.cancelled = false, .error = "a login is already open"}); });
    return;
  }
  const Options& options = state_->options;
  FacebookSignInSheet* sheet = FacebookSignInSheet::Build(options.name, options.picture_url);
  sheet_ = sheet;
  // Paired with the call passing true in the answer callback below.
  if (state_->on_hide_game) state_->on_hide_game(false);

  using Answer = FacebookSignInSheet::Answer;
  const Result result = options.result;
  // The sheet knows two answers, so success, error and profile_error all sign in, and the callback
  // tells them apart. Under kAsk this value is not used, since a null pointer is passed instead.
  const Answer automatic = result == Result::kCancel ? Answer::kCancel : Answer::kSignIn;
  const std::shared_ptr<State> state = state_;
  // Cancel is tested before the configured result, because the buttons still work while an
  // automatic answer is pending: with "error" configured, a tap on Cancel in time reports a
  // cancelled login, not an error.
  sheet->Ask(
      [state, result, done](Answer answer) {
        LoginResult outcome;
        if (answer == Answer::kCancel) {
          outcome.cancelled = true;
        } else if (result == Result::kError) {
          outcome.error = "the sign-in failed (the stand-in is set to fail)";
        } else {
          // Also reached for kProfileError, where the login succeeds and the failure waits for
          // GraphGet.
          state->logged_in = true;
        }
        if (state->on_hide_game) state->on_hide_game(true);
        World::Current().Post([done, outcome] { done(outcome); });
      },
      result == Result::kAsk ? nullptr : &automatic, alive_);
}

bool FacebookLoginStandIn::IsLoggedIn() const { return state_->logged_in; }

void FacebookLoginStandIn::GraphGet(const std::string& query,
                                    std::function<void(const GraphResult&)> done) {
  GraphResult result;
  // The first failing check names the error: login state, then the query, then the configured
  // failure. The query is compared as a whole string, so the same fields in another order are
  // refused.
  if (!state_->logged_in) {
    result.error = "not logged in";
  } else if (query != "me?fields=id,name,picture") {
    result.error = "the stand-in answers only the profile query, not \"" + query + "\"";
  } else if (state_->options.result == Result::kProfileError) {
    result.error = "the profile query failed (the stand-in is set to fail it)";
  } else {
    result.raw_result = ProfileJson(state_->options);
  }
  World::Current().Post([done = std::move(done), result] { done(result); });
}

std::string FacebookLoginStandIn::AccessToken() const {
  if (!state_->logged_in) return {};
  return HmacSha256Hex(state_->options.secret, "facebook-login|" + state_->options.id);
}

// Builds {"id":...,"name":...,"picture":{"data":{"url":...}}}. The writer escapes the values, so a
// quote in a configured name still gives valid JSON, and an empty picture address is written as an
// empty string.
std::string FacebookLoginStandIn::ProfileJson(const Options& options) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  const auto text = [&writer](const std::string& value) {
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  };
  writer.StartObject();
  writer.Key("id");
  text(options.id);
  writer.Key("name");
  text(options.name);
  writer.Key("picture");
  writer.StartObject();
  writer.Key("data");
  writer.StartObject();
  writer.Key("url");
  text(options.picture_url);
  writer.EndObject();
  writer.EndObject();
  writer.EndObject();
  return {buffer.GetString(), buffer.GetSize()};
}

void InstallFacebookLoginStandIn(World& world, const Config& config) {
  const FacebookLoginStandIn::Options options = FacebookLoginStandIn::FromConfig(config);
  // The options are captured by value at installation, so a later change to the configuration has
  // no effect. Each created library starts logged out with its own State.
  world.Global<FacebookLoginBridge>().create = [options] {
    return std::make_unique<FacebookLoginStandIn>(options);
  };
}

}  // namespace tb
