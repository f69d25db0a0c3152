/*
 * Reads the single account field, checks it against the subclass's rule, and either shows the
 * refusal or passes the text on to be sent.
 */
#include "account/single_account_panel.h"

#include "engine/node.h"
#include "engine/ui/input_field.h"

namespace tb {

void SingleAccountPanel::OnCreate() {
  // Must come first, because it sets box_.
  WayPanel::OnCreate();
  userinput = &box_->Get("userinput").Require<InputField>();
}

void SingleAccountPanel::Gain() {
  const std::string account = userinput->text();
  if (auto refusal = CheckAccountText(account, Rule())) {
    Refuse(*refusal);
    return;
  }
  SendChecked(account);
}

void SingleAccountPanel::ClearFields() { userinput->set_text(""); }

}  // namespace tb
