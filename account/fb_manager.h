#pragma once

#include <memory>
#include <string>

#include "account/facebook_login.h"
#include "engine/math.h"
#include "engine/mono_singleton.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

class Node;

// Drives the login library: a login, the profile query, and the login message that ties the
// player to the returned account. The server's reply replaces the player record and the
// session token (the hub does that); everything gated by loginState follows the record.
//
//  - One login at a time: asking again while one is on its way (the sheet open, the query or
//    the message pending) is ignored.
//  - A cancelled or failed login, a failed query or a profile without an id sends nothing and
//    leaves loginState as it was; the next login starts afresh.
//  - Made on first use, its node survives scene loads, so a login on its way is not lost with
//    the map.
class FBManager : public MonoSingleton<FBManager> {
 public:
  static constexpr char kProfileQuery[] = "me?fields=id,name,picture";

  // The layout's login button, hidden once the player is logged in.
  Ref<Node> facebookbutton;

  // The map's login button "FacebookButton" under `parent` at `at`: a press starts the login.
  // It becomes `facebookbutton`, shown only while the player is logged out.
  static Node* BuildButton(Node* parent, Vec2 at);

  void FacebookLogin();
  void LoginCallback(const FacebookLoginSdk::LoginResult& result);
  void GetMyInfo();
  // Reads id, name and picture address from the profile reply and sends the login message.
  void ResolveJson(const std::string& LoginInfojson);
  // Shows `facebookbutton` only while the player is not logged in (the map does this when it
  // starts).
  void RefreshButton();

  bool login_in_progress() const { return busy_; }
  bool initialized() const { return initialized_; }

 protected:
  void OnCreate() override;

 private:
  Routine SendLogin(std::string id, std::string name, std::string imageUrl);
  void Abandon(const std::string& why);

  std::unique_ptr<FacebookLoginSdk> sdk_;
  bool busy_ = false;
  bool initialized_ = false;
};

}  // namespace tb
