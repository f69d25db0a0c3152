#include "account/paypal_panel.h"

#include "engine/node.h"

namespace tb {
namespace {

// Visible ASCII: an address or a number never holds a blank or a letter outside ASCII.
bool PayPalChar(unsigned char c) { return c > 0x20 && c < 0x7f; }

}  // namespace

AccountRule PayPalPanel::Rule() const { return {.max_bytes = 100, .allowed = PayPalChar}; }

PayPalPanel* PayPalPanel::Build(Node* parent) {
  Node* root = BuildWayPanelLayout(parent, "PayPalPanel",
                                   {.title_number = 2030,
                                    .title_text = "PayPal",
                                    .hint_number = 2021,
                                    .hint_text = "PayPal e-mail or phone"});
  return root->AddComponent<PayPalPanel>();
}

}  // namespace tb
