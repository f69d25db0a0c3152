/*
 * Checks that localized labels and buttons rewrite themselves when the language changes. A label
 * listens to the Localization change signal while it is shown, so LoadLanguage alone updates it; a
 * hidden one catches up when it is activated. The tests therefore build the labels first, switch
 * the language, and then compare the displayed words. The cases cover arguments, shadowed labels,
 * destroyed nodes, unknown numbers and clones.
 */
#include "kit/text/localized_text.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "kit/localization.h"
#include "kit/ui/layout.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class LocalisedTexts : public GameTest {
 protected:
  void SetUp() override { canvas_ = ui::CanvasRoot("Canvas"); }

  Node* canvas_ = nullptr;
};

TEST_F(LocalisedTexts, ShownTextsFollowALanguageSwitchAtOnce) {
  Node* plain = AddLocalizedLabel(canvas_, "Retry", 137, "Click to retry", {0, 0}, {400, 80});
  // Asking for a shadow gives a label with two children, Face and Shadow, each carrying its own
  // Text. Both must change, or the old words would show behind the new ones.
  Node* shadowed = AddLocalizedLabel(canvas_, "Full", 159, "Your lifes is full", {0, 100},
                                     {400, 80}, {.shadow = {0, 0, 0, 0.5f}});
  Button* play =
      AddLocalizedButton(canvas_, "Play", "button_green", 1004, "Play", {0, -200}, {300, 120});
  // Localize is applied to a label that is already localized, which gives it the pattern and
  // arguments it lacked.
  LocalizedText* price =
      Localize(*AddLocalizedLabel(canvas_, "Price", 149, "", {0, 200}, {400, 80}), 149,
               "Free({0}/{1})", {"1", "3"});
  Frame();
  EXPECT_EQ(TextAt("Canvas/Retry"), "Click to retry");
  EXPECT_EQ(ui::LabelText(*shadowed), "Your lifes is full");
  EXPECT_EQ(TextAt("Canvas/Price"), "Free(1/3)");

  Localization::LoadLanguage(Localization::kChinese);
  Localization::SetLastLanguage("en");
  // No frame needed: the switch itself rewrites what is shown.
  EXPECT_EQ(plain->Require<Text>().text(), "点击重试");
  EXPECT_EQ(shadowed->Get("Face").Require<Text>().text(), "您的体力已满");
  EXPECT_EQ(shadowed->Get("Shadow").Require<Text>().text(), "您的体力已满");
  EXPECT_EQ(ui::LabelText(play->node().Get("Text")), "开始");
  EXPECT_EQ(TextAt("Canvas/Price"), "免费(1/3)") << "the arguments are kept";

  price->set_args({"2", "3"});
  // New arguments show at once, in the language then in force, and they survive the switch back to
  // English below.
  EXPECT_EQ(TextAt("Canvas/Price"), "免费(2/3)");
  Localization::LoadLanguage(Localization::kEnglish);
  EXPECT_EQ(TextAt("Canvas/Price"), "Free(2/3)");
  EXPECT_EQ(TextAt("Canvas/Retry"), "Click to retry");
}

TEST_F(LocalisedTexts, AHiddenTextCatchesUpWhenShownAndAGoneOneIsLeftAlone) {
  Node* panel = ui::AddGroup(canvas_, "Panel", {0, 0}, {600, 600});
  Node* label = AddLocalizedLabel(panel, "Title", 1017, "Settings", {0, 0}, {400, 80});
  Node* gone = AddLocalizedLabel(canvas_, "Gone", 1016, "Resume", {0, 0}, {400, 80});
  // Hiding the parent is enough to hide the label, although the label itself was not switched off.
  panel->SetActive(false);
  gone->Destroy();
  // Lets the destruction take effect before the switch, so the change signal does not reach a
  // label that is going away.
  Frame();
  Localization::LoadLanguage(Localization::kChinese);
  EXPECT_EQ(label->Require<Text>().text(), "Settings") << "hidden texts do no work";
  panel->SetActive(true);
  EXPECT_EQ(label->Require<Text>().text(), "设置");
  // The one listener left is the Title label, which is visible again. A higher count would mean
  // that the destroyed label was still connected.
  EXPECT_EQ(Localization::changed().listener_count(), 1u)
      << "the destroyed label let go of the table";
}

TEST_F(LocalisedTexts, AMissingNumberShowsItsDefault) {
  // Number 99999 is in neither table, so the words given here must stay after the switch too.
  AddLocalizedLabel(canvas_, "Odd", 99999, "Default words", {0, 0}, {400, 80});
  Localization::LoadLanguage(Localization::kChinese);
  EXPECT_EQ(TextAt("Canvas/Odd"), "Default words");
}

TEST_F(LocalisedTexts, ACloneFollowsTheLanguageOnItsOwn) {
  Node* label = AddLocalizedLabel(canvas_, "Title", 1022, "Next", {0, 0}, {400, 80});
  Node* copy = label->CloneUnder(canvas_);
  // With the original gone, the copy can only change through its own connection to the language
  // signal.
  label->Destroy();
  Frame();
  Localization::LoadLanguage(Localization::kChinese);
  EXPECT_EQ(copy->Require<Text>().text(), "下一关");
}

}  // namespace
}  // namespace tb::testing
