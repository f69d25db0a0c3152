/*
 * Runs the EMS exchange: a notice first, then the check of number and name, then the sending. Gain
 * only fills and shows the notice; its confirm button calls Withdraw, which checks both fields and
 * hands the joined text to SendChecked. The notice can also lead to the PayPal screen or be
 * closed, and neither of these sends anything.
 */
#include "account/ems_panel.h"

#include <string>

#include "data/user_data.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"

namespace tb {
namespace {

constexpr Color kDark = Color::Rgba(70, 45, 25);

// Phone or parcel numbers: digits, blanks, "+" and "-".
bool NumberChar(unsigned char c) {
  // "+1 555-0100" passes; letters, dots and brackets do not.
  return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-';
}
// Any printable text (names may be in any script) but "#", which separates number and name.
bool NameChar(unsigned char c) { return c >= 0x20 && c != 0x7f && c != '#'; }

}  // namespace

std::string EmsDescribe() {
  const auto& ways = UserData::waysToConverts();
  // Index 2 needs at least three entries; an absent or shorter list gives an empty text.
  return ways && ways->size() > 2 ? (*ways)[2].describe : std::string();
}

// Only the confirm button's label varies. Its node is named "OpenEMS" either way, so a caller can
// bind it by the same path.
Node* BuildEmsHint(Node* parent, int confirm_number, const char* confirm_text) {
  Node* hint = ui::Screen(parent, "Hint");
  ui::AddDim(hint);
  Node* box = &ui::AddPanel(hint, "Box", {0, 0}, {860, 800})->node();
  ui::AddLabel(box, "Text", "", {0, 130}, {760, 380}, {.size = 38, .color = kDark});
  AddLocalizedButton(box, "JumpToPaypal", "button_yellow", 2014, "Go to PayPal", {-200, -260},
                     {360, 130}, {.font_size = 40});
  AddLocalizedButton(box, "OpenEMS", "button_green", confirm_number, confirm_text, {200, -260},
                     {360, 130}, {.font_size = 40});
  ui::AddButton(box, "CloseHint", "button_close", "", {380, 350}, {100, 100});
  hint->SetActive(false);
  return hint;
}

EMSPanel* EMSPanel::Build(Node* parent) {
  Node* root = BuildWayPanelLayout(
      parent, "EMSPanel",
      {.title_number = 2033, .title_text = "EMS", .fields = WayLayout::Fields::kNumberAndName});
  BuildEmsHint(root, 2025, "Confirm");
  return root->AddComponent<EMSPanel>();
}

void EMSPanel::OnCreate() {
  // Must come first: box_, used on the next line, is not set in this class.
  WayPanel::OnCreate();
  usernumber = &box_->Get("usernumber").Require<InputField>();
  username = &box_->Get("username").Require<InputField>();
  Hint = &node().Get("Hint");
  Node& box = Hint->Get("Box");
  box.Get("OpenEMS").Require<Button>().on_click().AddListener(this, [this] { Withdraw(); });
  box.Get("JumpToPaypal").Require<Button>().on_click().AddListener(this, [this] {
    JumpToPaypal();
  });
  box.Get("CloseHint").Require<Button>().on_click().AddListener(this, [this] { CloseHint(); });
}

void EMSPanel::Gain() {
  ui::SetLabelText(Hint->Get("Box/Text"), EmsDescribe());
  Hint->SetActive(true);
}

void EMSPanel::Withdraw() {
  // Hidden before the checks, so after a refusal the player is back at the fields, and Gain has to
  // show the notice again.
  Hint->SetActive(false);
  const AccountRule number_rule{.max_bytes = 32, .allowed = NumberChar};
  if (auto refusal = CheckAccountText(usernumber->text(), number_rule)) {
    Refuse(*refusal);
    return;
  }
  // The name may stay empty; when given it is checked like the number.
  if (!username->text().empty()) {
    // The limit counts bytes: at three UTF-8 bytes a character, 100 bytes hold 33 characters.
    const AccountRule name_rule{.max_bytes = 100, .allowed = NameChar};
    if (auto refusal = CheckAccountText(username->text(), name_rule)) {
      Refuse(*refusal);
      return;
    }
  }
  // Neither rule allows "#", so the text holds exactly one: "123" and "Ann" give "123#Ann", and an
  // empty name gives "123#".
  SendChecked(usernumber->text() + "#" + username->text());
}

// The PayPal screen is found by its node name beside this one; if there is none, this screen still
// closes.
void EMSPanel::JumpToPaypal() {
  Hint->SetActive(false);
  node().SetActive(false);
  if (Node* parent = node().parent())
    if (Node* paypal = parent->Find("PayPalPanel")) paypal->SetActive(true);
}

void EMSPanel::CloseHint() { Hint->SetActive(false); }

void EMSPanel::ClearFields() {
  usernumber->set_text("");
  username->set_text("");
}

}  // namespace tb
