#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"

namespace tb {

class Button;
class Image;
class Node;
class Text;

// The login stand-in's own sign-in screen, on top of everything: the account's picture and
// name, "Sign in" and "Cancel" (the back key cancels too). It answers once, then goes away.
// With an automatic answer (demos, scripted runs) it shows for a moment and answers by itself.
class FacebookSignInSheet : public Component {
 public:
  enum class Answer { kSignIn, kCancel };
  using Done = std::function<void(Answer)>;

  static constexpr char kName[] = "FacebookSignInSheet";
  // How long a sheet with an automatic answer stays up, in real time.
  static constexpr double kAutoAnswerSeconds = 1.0;

  // Builds the sheet as a root of the scene, showing `name` and, once it has arrived, the
  // picture at `picture_url` (http or https only; a built-in picture until then or when it
  // cannot be had).
  static FacebookSignInSheet* Build(const std::string& name, const std::string& picture_url);

  // `done` runs once, with the player's answer or, when `automatic` is set, with it after
  // kAutoAnswerSeconds. Once `asker` is gone the sheet closes without answering.
  void Ask(Done done, const Answer* automatic, std::weak_ptr<const void> asker);

  Text* name_text = nullptr;
  Image* picture = nullptr;
  Button* sign_in = nullptr;
  Button* cancel = nullptr;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void Answered(Answer answer);
  void FetchPicture(const std::string& url);

  Done done_;
  std::weak_ptr<const void> asker_;
};

}  // namespace tb
