/*
 * Turns a typed invitation code into one kInvite request and shows the server's answer about the
 * reward. A press runs SendGetGoldBar, which passes the pending check, the login gate and
 * CheckedCode in that order, then starts SendRoutine. The routine keeps its request in request_,
 * and that member is what blocks a second press and what OnDisable resets. Build lays out the
 * nodes under fixed names and in a fixed child order, and OnCreate looks them up again, so the two
 * must change together.
 */
#include "account/get_gold_bars_panel.h"

#include <stdexcept>
#include <string>

#include "account/login_gate.h"
#include "account/user_wallet_panel.h"
#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "kit/localization.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"

namespace tb {
namespace {

const Color kDarkText = Color::Rgba(90, 60, 30);

// Plain ranges keep the test to ASCII: a byte of a UTF-8 letter such as "é" falls outside all
// three, whatever the locale or the sign of char.
bool IsCodeCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string GetGoldBarsPanel::CheckedCode(const std::string& typed) {
  // Finds the first non-blank; text that is empty or all blanks has none and gives an empty result
  // at once, so the substr below always has a valid start.
  const size_t first = typed.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // For " ab12 " first is 1 and the last non-blank is at 4, so the length is 4 - 1 + 1 = 4 and the
  // code is "ab12".
  const std::string code = typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1);
  // The length is checked after trimming, so blanks around a 16-character code do not count
  // against it.
  if (code.size() > kMaxCodeLength) return {};
  for (char c : code) {
    if (!IsCodeCharacter(c)) return {};
  }
  return code;
}

GetGoldBarsPanel* GetGoldBarsPanel::Build(Node* parent) {
  Node* panel = BuildAccountCard(parent, "GetGoldBarsPanel", 1406, "Enter a code", {960, 900});
  Node* field = &ui::AddImage(panel, "userinput", "panel_inset", {0, 80}, {760, 140})->node();
  auto* input = field->AddComponent<InputField>();
  Text* typed = ui::AddLabel(field, "Text", "", {0, 0}, {720, 120},
                             {.size = 56, .color = kDarkText, .wrap = false});
  input->set_text_component(typed);
  // The field takes 32 characters, twice the code's limit: a code pasted with blanks still fits,
  // and one of 17 characters reaches CheckedCode whole and gets the notice instead of being cut to
  // a wrong code.
  input->set_character_limit(kMaxCodeLength * 2);
  Node* hint =
      AddLocalizedLabel(field, "Placeholder", 1408, "Please enter an invitation code", {0, 0},
                        {720, 120}, {.size = 44, .color = Color::Rgba(170, 150, 120)});
  input->set_placeholder(hint);
  AddLocalizedButton(panel, "Send", "button_green", 1407, "Send", {0, -200}, {420, 140});

  // The reward message: the third child is the line the screen writes.
  Node* reward = ui::AddGroup(panel, "rewardpanel", {0, 0}, {960, 900});
  reward->AddComponent<Image>()->set_color(Color::Rgba(0, 0, 0, 120));
  reward->AddComponent<Button>();
  // The order of these four calls matters: Box, Title, Text and OK become children 0 to 3, and the
  // message line is reached as child(2).
  ui::AddPanel(reward, "Box", {0, 0}, {800, 520});
  AddLocalizedLabel(reward, "Title", 1425, "Invitation reward", {0, 200}, {700, 90},
                    {.size = 54, .color = Color::Rgba(120, 70, 20), .bold = true});
  ui::AddLabel(reward, "Text", "", {0, 60}, {700, 260}, {.size = 48, .color = kDarkText});
  ui::AddButton(reward, "OK", "button_green", "OK", {0, -160}, {320, 130});
  reward->SetActive(false);
  // BuildAccountCard returns the inner "Panel"; the component belongs on its parent, the screen's
  // root, because OnCreate looks up "Panel" below its own node.
  return panel->parent()->AddComponent<GetGoldBarsPanel>();
}

void GetGoldBarsPanel::OnCreate() {
  Node& panel = node().Get("Panel");
  userinput = &panel.Get("userinput").Require<InputField>();
  rewardpanel = &panel.Get("rewardpanel");
  // Checks the layout once at creation, so a changed child order fails here with the node's path
  // and not later, when a reward arrives.
  if (rewardpanel->child_count() < 3)
    throw std::logic_error(rewardpanel->Path() + ": the message line (third child) is missing");
  rewardpanel->child(2)->Require<Text>();
  panel.Get("Send").Require<Button>().on_click().AddListener(this, [this] { SendGetGoldBar(); });
  Node* reward = rewardpanel;
  rewardpanel->Get("OK").Require<Button>().on_click().AddListener(
      this, [reward] { reward->SetActive(false); });
  BindCardClose(*this);
}

// A hidden screen ends its routine; the next showing starts afresh.
// Hidden, the screen forgets its press: the hub still carries the request through.
void GetGoldBarsPanel::OnDisable() { request_ = {}; }

void GetGoldBarsPanel::Open() { node().SetActive(true); }
void GetGoldBarsPanel::Close() { node().SetActive(false); }
bool GetGoldBarsPanel::IsShown() const { return node().active_in_hierarchy(); }

void GetGoldBarsPanel::SendGetGoldBar() {
  // Stays true until the request ends, so presses in between start no second routine and do not
  // overwrite request_.
  if (sending()) return;
  // The login check comes before the code check: a player who is not logged in gets the prompt
  // even with an empty field.
  if (!LoginGate::Pass(LoginGated::kInvitation, login_prompt)) return;
  const std::string code = CheckedCode(userinput->text());
  if (code.empty()) {
    // CheckedCode returns empty for both cases, so the raw text is looked at again: only blanks
    // asks for a code, anything else explains the allowed form with the limit of 16.
    server_link->ShowError(
        userinput->text().find_first_not_of(" \t\r\n") == std::string::npos
            ? Localization::Get(1408, "Please enter an invitation code")
            : Localization::Format(Localization::Get(1409,
                                                     "An invitation code has only "
                                                     "letters and digits, at most {0} "
                                                     "characters"),
                                   {std::to_string(kMaxCodeLength)}));
    return;
  }
  StartRoutine(SendRoutine(code));
}

// The code is taken by value because the routine goes on after SendGetGoldBar has returned and its
// local string is gone.
Routine GetGoldBarsPanel::SendRoutine(std::string code) {
  request_ = server_link->Send(this, Message::kInvite, {.inviteCode = code});
  // A refusal ends the press, so that the player may correct the code; a network failure
  // keeps it waiting for the retry panel's send.
  co_await request_.Ended();
  if (!request_.accepted()) co_return;
  if (LocalData* local = LocalData::Instance()) local->SynchronousData();
  rewardpanel->SetActive(true);
  rewardpanel->child(2)->Require<Text>().set_text(UserData::inviteReward().mag);
  // Cleared only on this path; a refused code left the routine above and stays in the field.
  userinput->set_text("");
}

}  // namespace tb
