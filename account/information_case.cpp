/*
 * Builds the hidden cash log row, fills it from a wallet record and blanks it again for reuse.
 * OnCreate finds the labels by the names BuildTemplate gave them, and both SetData and
 * ResetGameObject write through those pointers, so neither may run before it.
 */
#include "account/information_case.h"

#include <string>

#include "data/records.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/ui/layout.h"

namespace tb {

Node* InformationCase::BuildTemplate(Node* parent) {
  Node* row = &ui::AddImage(parent, "InformationCase", "row", {0, 0}, {840, 140})->node();
  const ui::LabelStyle dark = {.size = 40, .color = Color::Rgba(90, 60, 30)};
  ui::AddLabel(row, "rewardNumtext", "", {-320, 0}, {160, 110},
               {.size = 52, .color = Color::Rgba(230, 150, 20), .bold = true});
  ui::AddLabel(row, "remarkText", "", {20, 22}, {500, 70},
               {.size = dark.size, .color = dark.color, .alignment = Alignment::kMiddleLeft});
  ui::AddLabel(
      row, "timetext", "", {20, -34}, {500, 56},
      {.size = 32, .color = Color::Rgba(150, 120, 90), .alignment = Alignment::kMiddleLeft});
  row->SetActive(false);
  // Comes after the labels because OnCreate requires all three.
  row->AddComponent<InformationCase>();
  return row;
}

void InformationCase::OnCreate() {
  rewardNumtext = &node().Get("rewardNumtext").Require<Text>();
  remarkText = &node().Get("remarkText").Require<Text>();
  timetext = &node().Get("timetext").Require<Text>();
}

void InformationCase::SetData(const UserWallet& data) {
  rewardNumtext->set_text(std::to_string(data.rewardNum));
  remarkText->set_text(data.remark);
  timetext->set_text(data.time);
}

// Clears the same three texts that SetData fills, so a reused row carries nothing over from its
// last record. A text added to one method belongs in the other as well.
void InformationCase::ResetGameObject() {
  rewardNumtext->set_text("");
  remarkText->set_text("");
  timetext->set_text("");
}

}  // namespace tb
