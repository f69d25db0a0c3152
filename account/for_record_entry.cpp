/*
 * Builds the hidden row for one exchange record and fills copies of it. BuildTemplate creates the
 * labels by name and OnCreate looks the same names up, so a label renamed in one place must be
 * renamed in the other. SetData then writes four strings straight from the record and takes the
 * progress caption and its colour from a small table.
 */
#include "account/for_record_entry.h"

#include "data/records.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"

namespace tb {
namespace {

struct Progress {
  int status;
  int number;
  const char* text;
  Color color;
};
// Rows are matched by their status field, not by position. The first row also gives the template
// its starting caption and colour, so reordering the table changes how an unfilled row looks.
const Progress kProgress[] = {
    {.status = 0, .number = 168, .text = "under review", .color = Color::Rgba(220, 140, 30)},
    {.status = 1, .number = 169, .text = "Redemption failed", .color = Color::Rgba(200, 60, 50)},
    {.status = 2,
     .number = 170,
     .text = "Successful redemption",
     .color = Color::Rgba(60, 140, 60)},
};

}  // namespace

Node* ForRecordEntry::BuildTemplate(Node* parent) {
  Node* row = &ui::AddImage(parent, "ForRecord", "row", {0, 0}, {840, 200})->node();
  const Color dark = Color::Rgba(90, 60, 30);
  const Color soft = Color::Rgba(150, 120, 90);
  ui::AddLabel(row, "rewardText", "", {-300, 40}, {220, 90},
               {.size = 50, .color = Color::Rgba(230, 150, 20), .bold = true});
  ui::AddLabel(row, "wxText", "", {60, 50}, {480, 70},
               {.size = 40, .color = dark, .alignment = Alignment::kMiddleLeft});
  ui::AddLabel(row, "instructionsText", "", {60, -10}, {480, 60},
               {.size = 32, .color = soft, .alignment = Alignment::kMiddleLeft});
  ui::AddLabel(row, "timeText", "", {60, -62}, {480, 50},
               {.size = 30, .color = soft, .alignment = Alignment::kMiddleLeft});
  AddLocalizedLabel(row, "scheduleText", kProgress[0].number, kProgress[0].text, {-300, -45},
                    {240, 86}, {.size = 32, .color = kProgress[0].color, .bold = true});
  row->SetActive(false);
  // Added after the labels, so the nodes OnCreate requires are already there whenever it runs.
  row->AddComponent<ForRecordEntry>();
  return row;
}

void ForRecordEntry::OnCreate() {
  rewardText = &node().Get("rewardText").Require<Text>();
  wxText = &node().Get("wxText").Require<Text>();
  timeText = &node().Get("timeText").Require<Text>();
  scheduleText = &node().Get("scheduleText").Require<Text>();
  // The same node carries both components: the caption goes through LocalizedText, the colour
  // through Text.
  schedule_ = &node().Get("scheduleText").Require<LocalizedText>();
  instructionsText = &node().Get("instructionsText").Require<Text>();
}

void ForRecordEntry::SetData(const ForRecord& str) {
  rewardText->set_text(str.cardPrice);
  wxText->set_text(str.cardName);
  timeText->set_text(str.createTime);
  instructionsText->set_text(str.description);
  // Status 2, for example, sets text number 170 and the green colour; a status of 3 matches no
  // row, so neither call is made.
  for (const Progress& p : kProgress) {
    if (p.status != str.exchangeStatus) continue;
    schedule_->Set(p.number, p.text);
    scheduleText->set_color(p.color);
  }
}

}  // namespace tb
