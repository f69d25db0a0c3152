#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tb {

// The login library as the game calls it: initialisation, a login that asks the player, the
// question whether the player is logged in, and the profile query. Every answer arrives later,
// on the main thread, at the start of a frame, never inside the call that asked.
class FacebookLoginSdk {
 public:
  struct LoginResult {
    bool cancelled = false;
    std::string error;  // empty unless the login failed
  };
  // The profile query's reply: its raw JSON text, or the reason it failed.
  struct GraphResult {
    std::string raw_result;
    std::string error;
  };

  virtual ~FacebookLoginSdk() = default;

  // `on_init_complete` once the library is ready; `on_hide_game` when it covers the game with
  // its own screen (false) or uncovers it again (true).
  virtual void Init(std::function<void()> on_init_complete,
                    std::function<void(bool game_shown)> on_hide_game) = 0;
  // Asks the player to log in, granting `permissions`; `done` gets the outcome.
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                        std::function<void(const LoginResult&)> done) = 0;
  virtual bool IsLoggedIn() const = 0;
  // A GET query of the profile service ("me?fields=id,name,picture").
  virtual void GraphGet(const std::string& query, std::function<void(const GraphResult&)> done) = 0;
  // The logged-in account's token, which the game server checks the account with; empty when
  // nobody is logged in (or the library gives none).
  virtual std::string AccessToken() const { return {}; }
};

// How the game reaches the login library on this platform; set by the program (or a test)
// before the login manager starts. Lives in the running world.
struct FacebookLoginBridge {
  // Makes the library; called once per login manager.
  std::function<std::unique_ptr<FacebookLoginSdk>()> create;

  static FacebookLoginBridge& Current();
};

}  // namespace tb
