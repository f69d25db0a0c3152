/*
 * Lets the player switch between the Chinese and the English text table and marks the current
 * choice. The stored "Language" setting decides the mark at each showing and whether a press has
 * anything to do. Each change method loads its table, records the other language as the last one
 * and then calls Mark, which sets both buttons and both labels together.
 */
#include "account/language_panel.h"

#include <string>

#include "account/user_wallet_panel.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/ui/layout.h"

namespace tb {
namespace {

constexpr char kChosen[] = "pitch";
constexpr char kNotChosen[] = "nopitch";
// The alpha of both lies above 1 and is read as fully opaque.
constexpr Color kChosenLabel = {0.545f, 0.301f, 0.0f, 1.0f};
constexpr Color kOtherLabel = {0.647f, 0.607f, 0.435f, 1.0f};

// Read from the settings at each call and not cached, so a language changed elsewhere is seen at
// the next showing or press.
std::string StoredLanguage(World& world) { return world.settings().GetString("Language"); }

}  // namespace

LanguagePanel* LanguagePanel::Build(Node* parent) {
  Node* panel = BuildAccountCard(parent, "LanguagePanel", 1418, "Language", {860, 760});
  // The two names are written in their own language, so each reads in either table.
  const struct {
    const char* button;
    const char* label;
    const char* name;
    float y;
  } choices[] = {{"button1", "text1", "中文", 90}, {"button2", "text2", "English", -130}};
  // Both choices are built unmarked; OnEnable sets the real mark. The button picture and the
  // transparent "Line" beside it are separate nodes, each with its own Button.
  for (const auto& choice : choices) {
    Node* button =
        &ui::AddImage(panel, choice.button, kNotChosen, {-220, choice.y}, {110, 110})->node();
    button->AddComponent<Button>();
    // The label takes taps too: the whole line is the choice.
    Node* line = &ui::AddImage(panel, std::string(choice.button) + "Line", "", {90, choice.y},
                               {480, 120}, Color{0, 0, 0, 0})
                      ->node();
    line->AddComponent<Button>();
    ui::AddLabel(
        line, choice.label, choice.name, {0, 0}, {480, 120},
        {.size = 60, .color = kOtherLabel, .bold = true, .alignment = Alignment::kMiddleLeft});
  }
  // The root gets a Canvas of its own, so the panel is drawn on the language layer and not on that
  // of the menu that opened it.
  panel->parent()->AddComponent<Canvas>()->set_layer(DrawLayer::kLanguage);
  return panel->parent()->AddComponent<LanguagePanel>();
}

void LanguagePanel::OnCreate() {
  Node& panel = node().Get("Panel");
  button1 = &panel.Get("button1").Require<Image>();
  button2 = &panel.Get("button2").Require<Image>();
  text1 = &panel.Get("button1Line/text1").Require<Text>();
  text2 = &panel.Get("button2Line/text2").Require<Text>();
  // The picture and its line share one handler, so a tap on either does the same; the English pair
  // below works alike.
  for (const char* path : {"button1", "button1Line"})
    panel.Get(path).Require<Button>().on_click().AddListener(this, [this] { changeLanguageCha(); });
  for (const char* path : {"button2", "button2Line"})
    panel.Get(path).Require<Button>().on_click().AddListener(this, [this] { changeLanguageEng(); });
  BindCardClose(*this);
}

// Any stored value other than "Ch" marks English, also one that is neither "Ch" nor "En".
void LanguagePanel::OnEnable() { Mark(StoredLanguage(world()) == "Ch"); }

void LanguagePanel::Open() { node().SetActive(true); }
void LanguagePanel::close() { node().SetActive(false); }
bool LanguagePanel::IsShown() const { return node().active_in_hierarchy(); }

void LanguagePanel::changeLanguageCha() {
  // A press on the language already stored ends here, so the table is not loaded again and the
  // last language is not overwritten.
  if (StoredLanguage(world()) == "Ch") return;
  Localization::LoadLanguage(Localization::kChinese);
  // With two languages, the one being left is simply the other one. These codes are lower case,
  // unlike the stored "Ch" and "En".
  Localization::SetLastLanguage("en");
  Mark(true);
}

void LanguagePanel::changeLanguageEng() {
  if (StoredLanguage(world()) == "En") return;
  Localization::LoadLanguage(Localization::kEnglish);
  Localization::SetLastLanguage("ch");
  Mark(false);
}

// Sets all four elements from one flag, so exactly one choice is ever shown as chosen.
void LanguagePanel::Mark(bool chinese) {
  button1->set_sprite(chinese ? kChosen : kNotChosen);
  button2->set_sprite(chinese ? kNotChosen : kChosen);
  text1->set_color(chinese ? kChosenLabel : kOtherLabel);
  text2->set_color(chinese ? kOtherLabel : kChosenLabel);
}

}  // namespace tb
