#pragma once

#include <vector>

#include "engine/component.h"
#include "net/request.h"

namespace tb {

class Button;
class Node;
class ServerLink;
struct DailySignIn;

// The sign-in dialog: seven day cells and the button that claims today's reward. A press while
// the claim is on its way is ignored; a refused claim keeps the dialog open for another try.
class SignInDialog : public Component {
 public:
  static constexpr int kDays = 7;
  enum class DayLook { kPassed, kCurrent, kAhead };

  // "SignIn" under `parent`, hidden: "Box/Days/Day1".."Day7" (each with "Check" and "Label")
  // and "Box/Ok".
  static SignInDialog* Build(Node* parent, ServerLink& link);

  // Shows the dialog; while a sign-in is due the cells show the calendar.
  void Show();
  bool IsShown() const;
  // The claim is on its way.
  bool signing() const { return request_.pending(); }
  DayLook LookOf(int i) const { return looks_.at(i); }
  int currentDay = 0;

 protected:
  void OnCreate() override;

 private:
  void ClickOk();
  // A day cell's picture and amount, from its calendar entry (none: a coin and no amount).
  static void ShowReward(Node& day, const DailySignIn* reward);
  Routine SignRoutine();

  std::vector<Node*> days;
  std::vector<DayLook> looks_;
  Node* dialog_ = nullptr;
  Button* ok_ = nullptr;
  ServerLink* link_ = nullptr;
  Request request_;
};

}  // namespace tb
