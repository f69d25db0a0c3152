/*
 * Sets up the payout page for an Octopus card: the characters and length its account text may
 * have, and the title and hint handed to the shared layout.
 */
#include "account/octopus_panel.h"

#include "engine/node.h"

namespace tb {
namespace {

// Card numbers are digits, printed in groups with hyphens or brackets.
bool CardChar(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '(' || c == ')';
}

}  // namespace

// The limit counts hyphens and brackets as well as digits.
AccountRule OCTOPUSPanel::Rule() const { return {.max_bytes = 32, .allowed = CardChar}; }

OCTOPUSPanel* OCTOPUSPanel::Build(Node* parent) {
  Node* root = BuildWayPanelLayout(parent, "OCTOPUSPanel",
                                   {.title_number = 2031,
                                    .title_text = "Octopus",
                                    .hint_number = 2024,
                                    .hint_text = "Octopus card number"});
  return root->AddComponent<OCTOPUSPanel>();
}

}  // namespace tb
