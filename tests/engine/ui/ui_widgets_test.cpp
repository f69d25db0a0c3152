/*
 * Drives toggles, input fields and images through simulated input and direct calls, and checks
 * both their state and what they report. The helpers build a widget on the canvas and attach
 * listeners that write each report to a shared log as text. Comparing the whole log proves the
 * order of the reports and the absence of extra ones, so tests clear it before a step they want to
 * see alone. Typed text reaches a field only after a tap has focused it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/sprite_sizes.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_input.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tb {
namespace {

using Type = InputEvent::Type;

class UiWidgetsTest : public testing::UiTest {
 protected:
  Toggle* AddToggle(ToggleGroup* group, const std::string& name, float x, bool on) {
    Node* node = AddPicture(canvas_, name, {x, 0}, {100, 100});
    auto* toggle = node->AddComponent<Toggle>();
    // Set before the listener and the group are attached, so the starting state is neither logged
    // nor able to switch another toggle off.
    toggle->SetIsOnWithoutNotify(on);
    toggle->set_checkmark(node->AddChild("Checkmark"));
    toggle->on_value_changed().AddUnboundListener(
        [this, name](bool on) { log_.push_back(name + (on ? " on" : " off")); });
    if (group) toggle->set_group(group);
    return toggle;
  }
  InputField* AddField(const std::string& name, Vec2 position) {
    Node* node = AddPicture(canvas_, name, position, {600, 100});
    auto* field = node->AddComponent<InputField>();
    field->set_text_component(node->AddChild("Text")->AddComponent<Text>());
    field->set_placeholder(node->AddChild("Placeholder"));
    field->on_value_changed().AddUnboundListener(
        [this, name](const std::string& text) { log_.push_back(name + " = " + text); });
    field->on_end_edit().AddUnboundListener(
        [this, name](const std::string& text) { log_.push_back(name + " done: " + text); });
    return field;
  }

  // Reports of all widgets in one test, in the order they came in.
  std::vector<std::string> log_;
};

TEST_F(UiWidgetsTest, ToggleGroupKeepsExactlyOneOn) {
  auto* group = canvas_->AddComponent<ToggleGroup>();
  Toggle* first = AddToggle(group, "First", -200, true);
  Toggle* second = AddToggle(group, "Second", 0, false);
  Toggle* third = AddToggle(group, "Third", 200, false);

  Tap({0, 0});
  // The tapped toggle reports first, and only then the one the group switches off for it.
  EXPECT_EQ(log_, (std::vector<std::string>{"Second on", "First off"}));
  EXPECT_TRUE(second->is_on());
  EXPECT_FALSE(first->is_on());
  EXPECT_TRUE(second->checkmark()->active_self());
  EXPECT_FALSE(first->checkmark()->active_self());
  EXPECT_EQ(group->ActiveToggle(), second);

  log_.clear();
  Tap({0, 0});  // the one that is on cannot switch itself off
  EXPECT_TRUE(second->is_on());
  EXPECT_TRUE(log_.empty());

  group->set_allow_switch_off(true);
  Tap({0, 0});
  EXPECT_FALSE(group->AnyTogglesOn());

  // Joining while on wins; a destroyed toggle leaves the group.
  third->set_group(nullptr);
  // Outside the group, turning on leaves the others alone, so two toggles are on until the next
  // join settles it.
  third->SetIsOnWithoutNotify(true);
  first->set_is_on(true);
  third->set_group(group);
  EXPECT_FALSE(first->is_on());
  EXPECT_EQ(group->ActiveToggle(), third);
  third->node().Destroy();
  Frame();
  EXPECT_EQ(group->toggles().size(), 2u);
  // The group does not pick a successor when its active toggle is destroyed.
  EXPECT_EQ(group->ActiveToggle(), nullptr);
}

TEST_F(UiWidgetsTest, ToggleFlipsOnTapOnlyWhenInteractable) {
  Toggle* sound = AddToggle(nullptr, "Sound", 0, true);
  Tap({0, 0});
  EXPECT_FALSE(sound->is_on());
  sound->set_interactable(false);
  Tap({0, 0});
  EXPECT_FALSE(sound->is_on());
  EXPECT_EQ(log_, std::vector<std::string>{"Sound off"});
}

TEST_F(UiWidgetsTest, TypingFollowsContentTypeLimitAndUtf8) {
  using Content = InputField::ContentType;
  // A limit of 0 means no limit. Each string in `typed` arrives as an event of its own, so the
  // filters have to look at the text already in the field: in the email case "a.b" plus "@x@y"
  // keeps the first @ only, giving "a.b@xy".
  struct Case {
    const char* name;
    Content content;
    int limit;
    std::vector<std::string> typed;
    std::string expected;
  } cases[] = {
      {"plain", Content::kStandard, 0, {"Pay", "Pal 1"}, "PayPal 1"},
      {"limit counts characters, not bytes",
       Content::kStandard,
       4,
       {"兑换", "金条多余"},
       "兑换金条"},
      {"limit in the middle of one event", Content::kStandard, 3, {"abcdef"}, "abc"},
      {"one line, no control characters", Content::kStandard, 0, {"a\nb\tc\x7f"}, "abc"},
      {"broken UTF-8 is dropped, the rest kept",
       Content::kStandard,
       0,
       {"a\xff\xe9\x87", "金"},
       "a金"},
      {"integer: digits and a leading minus",
       Content::kIntegerNumber,
       0,
       {"-1", "2a-3", "٣"},
       "-123"},
      {"email: one @, no double dot, no blanks",
       Content::kEmailAddress,
       0,
       {"a..b", "@x@y", " z", "+q"},
       "a.b@xyz+q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fields all sit at the same place, so each is destroyed and a frame run before the next
    // case taps there.
    InputField* field = AddField(c.name, {0, 0});
    field->set_content_type(c.content);
    field->set_character_limit(c.limit);
    Tap({0, 0});
    for (const std::string& text : c.typed) Input(Type::kText, {}, text);
    Frame();
    EXPECT_EQ(field->text(), c.expected);
    EXPECT_EQ(field->text_component()->text(), c.expected);
    field->node().Destroy();
    Frame();
  }
}

TEST_F(UiWidgetsTest, BackspaceRemovesAWholeCharacter) {
  InputField* field = AddField("Code", {0, 0});
  Tap({0, 0});
  // The three characters take 1, 3 and 4 bytes in UTF-8; removing single bytes would leave broken
  // text behind.
  Input(Type::kText, {}, "a兑😀");
  Frame();
  // The report of the typing itself is dropped, leaving just those of the backspaces.
  log_.clear();
  for (const char* expected : {"a兑", "a", ""}) {
    Input(Type::kBackspace);
    Frame();
    EXPECT_EQ(field->text(), expected);
  }
  Input(Type::kBackspace);  // nothing left: no change reported
  Frame();
  EXPECT_EQ(log_, (std::vector<std::string>{"Code = a兑", "Code = a", "Code = "}));
  // An empty text is enough to bring the placeholder back; the edit has not been ended here.
  EXPECT_TRUE(field->placeholder()->active_self());
}

TEST_F(UiWidgetsTest, FocusMovesWithThePointerAndEndsEdits) {
  InputField* number = AddField("Number", {0, 200});
  InputField* name = AddField("Name", {0, -200});
  EXPECT_TRUE(number->placeholder()->active_self());

  Input(Type::kText, {}, "lost");  // nothing focused: goes nowhere
  Tap({0, 200});
  EXPECT_TRUE(number->focused());
  Input(Type::kText, {}, "12");
  Tap({0, -200});  // focus moves: the first field's edit ends
  Input(Type::kText, {}, "Li");
  Input(Type::kSubmit);
  Input(Type::kText, {}, "after submit");
  Frame();
  // Neither "lost" nor "after submit" appears: text without a focused field is dropped, not kept
  // for the next one. An end of edit is reported after the changes it closes.
  EXPECT_EQ(log_, (std::vector<std::string>{"Number = 12", "Number done: 12", "Name = Li",
                                            "Name done: Li"}));
  EXPECT_FALSE(number->placeholder()->active_self());
  EXPECT_EQ(world_.Global<UiInput>().focused(), nullptr);

  // Tapping empty space ends an edit; hiding a focused field drops the focus without one.
  Tap({0, 200});
  // The end is reported although nothing was typed since the field got the focus.
  Tap({0, 700});
  EXPECT_EQ(log_.back(), "Number done: 12");
  Tap({0, -200});
  log_.clear();
  // Hiding is not an end of edit: the log stays empty, so a listener cannot count on a closing
  // report for every focus.
  name->node().SetActive(false);
  Input(Type::kText, {}, "x");
  Frame();
  EXPECT_FALSE(name->focused());
  EXPECT_TRUE(log_.empty());

  // Text set by code is cut at the limit as well and reported.
  number->set_character_limit(3);
  number->set_text("123456");
  EXPECT_EQ(number->text(), "123");
  // The silent setter skips the listener but still updates the placeholder.
  number->SetTextWithoutNotify("");
  EXPECT_EQ(log_, std::vector<std::string>{"Number = 123"});
  EXPECT_TRUE(number->placeholder()->active_self());
}

TEST_F(UiWidgetsTest, FillAmountStaysWithinZeroAndOne) {
  auto* bulb = canvas_->AddComponent<Image>();
  // NaN needs its own case because comparisons with it are false, so a plain clamp to the range
  // would let it through.
  for (auto [given, kept] : std::vector<std::pair<float, float>>{
           {0.3f, 0.3f}, {-0.02f, 0}, {1.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}}) {
    bulb->set_fill_amount(given);
    EXPECT_EQ(bulb->fill_amount(), kept) << given;
  }
}

TEST_F(UiWidgetsTest, NativeSizeComesFromTheSpriteSizes) {
  SpriteSizes& sizes = SpriteSizesOf(world_);
  // Sizes come from two sources: this lookup, asked by sprite name, and sizes entered with Set.
  // "wheel/pointer" is unknown to the lookup and so can only come from the second.
  sizes.set_lookup([](const std::string& sprite) -> std::optional<Vec2> {
    if (sprite == "downloaded/icon3") return Vec2{256, 128};
    return std::nullopt;
  });
  sizes.Set("wheel/pointer", {40, 90});
  auto* image = canvas_->AddChild("Picture")->AddComponent<Image>();

  image->set_sprite("downloaded/icon3");
  EXPECT_TRUE(image->SetNativeSize());
  EXPECT_EQ(image->node().size(), (Vec2{256, 128}));
  image->set_sprite("wheel/pointer");
  EXPECT_TRUE(image->SetNativeSize());
  EXPECT_EQ(image->node().size(), (Vec2{40, 90}));

  // Starts capturing before the failing call, whose log message must name the sprite.
  LogCapture capture;
  image->set_sprite("missing");
  EXPECT_FALSE(image->SetNativeSize());
  // A failed lookup leaves the node at the size of the previous sprite.
  EXPECT_EQ(image->node().size(), (Vec2{40, 90}));
  EXPECT_TRUE(capture.Contains("missing"));
}

}  // namespace
}  // namespace tb
