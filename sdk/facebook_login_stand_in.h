#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/facebook_login.h"
#include "engine/object.h"

namespace tb {

class Config;
class FacebookSignInSheet;
class World;

// The login library's stand-in on the desktop. A login opens our sign-in sheet; the profile
// query answers with the configured account in the profile service's own JSON form. What the
// sheet answers comes from the configuration (TILEBLOOM_* variables override it):
//   facebook_login_result   "ask" (the player taps Sign in or Cancel), or an automatic answer
//                           after a moment: "success", "cancel", "error" (the login fails),
//                           "profile_error" (the login succeeds, the profile query fails)
//   facebook_login_id, facebook_login_name, facebook_login_picture   the account; a picture
//                           given as a path ("/img/...") is fetched from server_base_url
//   facebook_login_secret   what the account's token is signed with (the development server's
//                           loginSecret): lowercase hex HMAC-SHA256 of "facebook-login|" + id
class FacebookLoginStandIn final : public FacebookLoginSdk {
 public:
  enum class Result { kAsk, kSuccess, kCancel, kError, kProfileError };
  struct Options {
    Result result = Result::kAsk;
    std::string id = "10000000000001";
    std::string name = "Tile Bloom Player";
    std::string picture_url;
    std::string secret;
  };
  // The options a configuration names; an unknown result is logged and asks the player.
  static Options FromConfig(const Config& config);

  explicit FacebookLoginStandIn(Options options);
  ~FacebookLoginStandIn() override;

  void Init(std::function<void()> on_init_complete,
            std::function<void(bool game_shown)> on_hide_game) override;
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                std::function<void(const LoginResult&)> done) override;
  bool IsLoggedIn() const override;
  void GraphGet(const std::string& query, std::function<void(const GraphResult&)> done) override;
  std::string AccessToken() const override;

  // The profile reply for the configured account.
  static std::string ProfileJson(const Options& options);

 private:
  struct State;
  std::shared_ptr<State> state_;
  // Lives as long as this library: an open sheet closes without it.
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
  Ref<FacebookSignInSheet> sheet_;
};

// Makes the stand-in the login library of `world`, with the options `config` names.
void InstallFacebookLoginStandIn(World& world, const Config& config);

}  // namespace tb
