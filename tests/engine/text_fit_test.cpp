/*
 * Builds small trees of Text nodes, runs CheckTextFit over them and compares the problems it
 * returns with those expected: texts that overflow their box, are clipped by it or overlap one
 * another. Boxes and distances are derived from widths and line heights measured with the default
 * glyph atlas, so the cases do not depend on one font's letter sizes. BuildPanel lays labels out
 * as siblings, and BuildRing puts them in turned holders around a centre. Both draw at the size
 * used for measuring, which is what makes a box computed from a word fit that word.
 */
#include "engine/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/text_layout.h"
#include "engine/settings.h"
#include "engine/ui/text.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// Shared by the measuring helpers and the two builders. If they used different sizes, boxes
// computed from WidthOf and LineHeight would no longer match the texts put in them.
constexpr int kFont = 40;

float LineHeight() { return DefaultGlyphAtlas().Metrics(kFont).line_height; }

// The width the default font gives `utf8` on one line.
float WidthOf(const std::string& utf8) {
  // With wrapping off, extent.x is the whole run of the words; a wrapped text would report the
  // width of its broken lines.
  TextStyle style;
  style.font_size = kFont;
  style.wrap = false;
  return LayoutText(utf8, style, {4000, 200}, DefaultGlyphAtlas()).extent.x;
}

// The cases fill this by position, as in {"Cut", text, two_lines, {}, true, true}, so the field
// order matters: a bool inserted in the middle would silently shift the flags after it.
struct Label {
  std::string name;
  std::string text;
  Vec2 size;
  Vec2 position{};
  bool wrap = true;
  bool truncate = false;
  // Switches the whole node, while `enabled` below switches its Text component alone. Both have a
  // case in which the text must be ignored.
  bool active = true;
  bool enabled = true;
  float alpha = 1;
  Alignment alignment = Alignment::kMiddleCenter;
};

// One panel holding the labels, side by side as siblings.
Node* BuildPanel(World& world, const std::vector<Label>& labels) {
  // The root's name starts the expected paths, such as "Panel/Long".
  Node* panel = world.CreateNode("Panel");
  panel->set_size({1000, 1000});
  for (const Label& l : labels) {
    Node* node = panel->AddChild(l.name);
    node->set_size(l.size);
    node->set_local_position({l.position.x, l.position.y, 0});
    auto* text = node->AddComponent<Text>();
    text->set_text(l.text);
    text->set_font_size(kFont);
    text->set_wrap(l.wrap);
    text->set_overflow(l.truncate ? Text::Overflow::kTruncate : Text::Overflow::kOverflow);
    text->set_color({1, 1, 1, l.alpha});
    text->set_enabled(l.enabled);
    text->set_alignment(l.alignment);
    node->SetActive(l.active);
  }
  return panel;
}

class TextFitTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing font gives this one
    // message and no misleading measurements.
    ASSERT_NE(DefaultGlyphAtlas().font(), nullptr) << "no CJK font installed";
  }
};

TEST_F(TextFitTest, FindsEveryTextThatDoesNotFitAndOnlyThose) {
  const float line = LineHeight();
  const float word = WidthOf("Continue");
  // Room for one "Continue" with a little slack. The box of two lines below is too low for
  // "Play\nagain\nnow", which needs three line heights whatever the wrapping does.
  const Vec2 one_line{word + 20, line + 4};
  const Vec2 two_lines{word + 20, 2 * line + 4};
  struct Case {
    const char* name;
    std::vector<Label> labels;
    // "kind path" of each problem, in order.
    std::vector<std::string> expected;
  };
  // In "boxes overlap, letters do not" the boxes are 2 words wide and centred at -word/2 and
  // word/2, so they share a strip one word wide, yet the short "Go" in the middle of each stays
  // clear of the other. An overlap is reported once, under the later sibling. The shadow case
  // repeats the same words 3 units away and expects no report.
  const Case cases[] = {
      {"a label that fits", {{"Ok", "Continue", one_line}}, {}},
      {"a Chinese label that fits", {{"Ok", "继续游戏", {WidthOf("继续游戏") + 8, line + 4}}}, {}},
      {"wrapped one line past its box",
       {{"Long", "Play\nagain\nnow", two_lines}},
       {"overflows Panel/Long"}},
      {"one line too long, cut at the bottom",
       {{"Cut", "Play\nagain\nnow", two_lines, {}, true, /*truncate=*/true}},
       // Centred, the kept lines start where the whole block would: above the box.
       {"clipped Panel/Cut", "overflows Panel/Cut"}},
      {"cut at the bottom, from the top",
       {{"Top",
         "Play\nagain\nnow",
         two_lines,
         {},
         true,
         true,
         true,
         true,
         1,
         Alignment::kUpperCenter}},
       {"clipped Panel/Top"}},
      {"Chinese wrapped past its box",
       {{"Zh", "观看视频获得奖励吧", {WidthOf("观看视频") + 4, line + 4}}},
       {"overflows Panel/Zh"}},
      {"one line run past the side",
       {{"Wide", "Continue playing", one_line, {}, false}},
       {"overflows Panel/Wide"}},
      {"siblings apart",
       {{"A", "Continue", one_line, {-300, 0}}, {"B", "Continue", one_line, {300, 0}}},
       {}},
      {"a label over its sibling",
       {{"A", "Continue", one_line, {0, 0}}, {"B", "Continues", one_line, {word / 2, 0}}},
       {"overlaps Panel/B"}},
      {"a shadow under its label",
       {{"Shadow", "Continue", one_line, {3, -3}}, {"Face", "Continue", one_line, {0, 0}}},
       {}},
      {"boxes overlap, letters do not",
       {{"A", "Go", {word * 2, line + 4}, {-word / 2, 0}},
        {"B", "Go", {word * 2, line + 4}, {word / 2, 0}}},
       {}},
      {"a hidden node is ignored",
       {{"Off", "Play\nagain\nnow", two_lines, {}, true, false, false}},
       {}},
      {"a disabled text is ignored",
       {{"Off", "Play\nagain\nnow", two_lines, {}, true, false, true, false}},
       {}},
      {"a transparent text is ignored",
       {{"Off", "Play\nagain\nnow", two_lines, {}, true, false, true, true, 0}},
       {}},
      {"a hidden sibling does not overlap",
       {{"A", "Continue", one_line}, {"B", "Continue", one_line, {}, true, false, false}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world(clock_);
    const Node* panel = BuildPanel(world, c.labels);
    std::vector<std::string> found;
    for (const TextFitProblem& p : CheckTextFit(*panel, "En")) {
      // Flattening each problem to "kind path" lets one vector comparison check kinds, paths,
      // order and count together; an empty list in a case therefore means that any report fails
      // it.
      found.push_back(std::string(KindName(p.kind)) + " " + p.path);
      EXPECT_EQ(p.language, "En");
      EXPECT_FALSE(p.detail.empty());
    }
    EXPECT_EQ(found, c.expected);
  }
}

TEST_F(TextFitTest, TextsUnderDifferentParentsMayShareTheirPlace) {
  // A button's label over the panel's title, or over a badge's count in another holder, is a
  // layout choice, not two labels in one row.
  Node* panel = world_.CreateNode("Panel");
  const Vec2 box{WidthOf("Continues") + 20, LineHeight() + 4};
  // No position is set, so the labels differ in their parents and not in their place. Their words
  // differ too, so the empty result is not that of a shadow repeating its label.
  auto label = [&](Node* parent, const char* name, const char* words) {
    Node* node = parent->AddChild(name);
    node->set_size(box);
    node->AddComponent<Text>()->set_text(words);
  };
  label(panel, "Title", "Continue");
  label(panel->AddChild("Button"), "Label", "Continues");
  label(panel->AddChild("Badge"), "Count", "Continued");
  EXPECT_TRUE(CheckTextFit(*panel, "Ch").empty());
}

// Cells of one set (a wheel's sectors, a list's rows): a holder per cell, each turned and placed
// around the set's centre, each holding a "Name".
struct Ring {
  const char* name;
  // One cell is made for each entry, and their number sets the angle between neighbours.
  std::vector<std::string> names;
  float radius;
  Vec2 box;
  // Whether the names cover each other.
  bool overlap;
};

Node* BuildRing(World& world, const Ring& ring) {
  Node* wheel = world.CreateNode("Wheel");
  const float step = 360.f / static_cast<float>(ring.names.size());
  for (size_t i = 0; i < ring.names.size(); ++i) {
    // Ten names give steps of 36 degrees: 90, 54, 18 and so on.
    const float angle = 90.f - step * static_cast<float>(i);
    const Vec2 at = Rotate({ring.radius, 0}, angle);
    Node* holder = wheel->AddChild("Sector" + std::to_string(i));
    holder->set_local_position({at.x, at.y, 0});
    // The cell at 90 degrees stays upright and the others turn with their place on the ring, the
    // second by -36. The name inherits both turn and position from its holder.
    holder->set_local_rotation(angle - 90.f);
    // The names have different parents but the same name within them. They are expected to be
    // compared, unlike the labels of the previous test.
    Node* name = holder->AddChild("Name");
    name->set_size(ring.box);
    auto* text = name->AddComponent<Text>();
    text->set_text(ring.names[i]);
    text->set_font_size(kFont);
  }
  return wheel;
}

TEST_F(TextFitTest, FollowsTurnedTextsAndComparesTheCellsOfOneSet) {
  const float line = LineHeight();
  const std::vector<std::string> prizes = {"50 Coins", "7 Gold",  "100 Coins", "Thanks", "1 Bomb",
                                           "3 Gold",   "2 Moves", "10 Gold",   "Again",  "5 Coins"};
  const Vec2 wide{WidthOf("100 Coins") + 10, line + 4};
  const std::vector<std::string> words(10, "Go");
  // Neighbours among ten cells are 2 * sin(18°), about 0.62, radii apart. A radius of 1.2 box
  // widths puts their centres 0.74 widths apart, and 2.5 puts them 1.55 apart. For "Go", 2.2 word
  // widths leave 1.36 between centres.
  const Ring rings[] = {
      // Upright, these names would stand beside each other; turned, their corners meet.
      {"long names on a small wheel", prizes, wide.x * 1.2f, wide, true},
      {"long names on a wheel wide enough", prizes, wide.x * 2.5f, wide, false},
      {"short names close together",
       words,
       WidthOf("Go") * 2.2f,
       {WidthOf("Go") + 4, line + 4},
       false},
  };
  for (const Ring& ring : rings) {
    SCOPED_TRACE(ring.name);
    World world(clock_);
    const Node* wheel = BuildRing(world, ring);
    const auto problems = CheckTextFit(*wheel, "En");
    // Without this check, a name that overflowed its own box could make the overlapping case pass
    // for the wrong reason.
    for (const TextFitProblem& p : problems) EXPECT_EQ(p.kind, TextFitProblem::Kind::kOverlap);
    EXPECT_EQ(!problems.empty(), ring.overlap) << (problems.empty() ? "" : Describe(problems[0]));
  }
}

TEST_F(TextFitTest, TurnedSiblingsAreMeasuredWhereTheyAreDrawn) {
  // Two long labels turned 60°, side by side along their normal: their upright boxes would
  // cover each other, their letters do not. Turned across each other, they do.
  const float word = WidthOf("Continue playing");
  const Vec2 box{word + 20, LineHeight() + 4};
  // A step of one box height, turned like the labels, makes the parallel boxes meet edge to edge
  // without covering each other.
  const Vec2 apart = Rotate({0, box.y}, 60);
  struct Case {
    const char* name;
    float second_rotation;
    bool overlap;
  };
  const Case cases[] = {{"parallel", 60, false}, {"crossed", -60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world(clock_);
    Node* panel = BuildPanel(world, {{"A", "Continue playing", box, {0, 0}, false},
                                     {"B", "Continue now", box, apart, false}});
    // Label has no rotation, so the turn is applied after the panel is built.
    panel->FindChild("A")->set_local_rotation(60);
    panel->FindChild("B")->set_local_rotation(c.second_rotation);
    // One crossing pair must give one problem, not one per label.
    EXPECT_EQ(CheckTextFit(*panel, "En").size(), c.overlap ? 1u : 0u);
  }
}

TEST_F(TextFitTest, FollowsTheNodesScaleAndNamesTheWorldsLanguage) {
  // Scaled down, the two labels fall apart; the letters are measured where they are drawn.
  const float word = WidthOf("Continue");
  const Vec2 box{word + 20, LineHeight() + 4};
  // The centres are 0.75 words apart while the half widths add up to about one word, so the ends
  // overlap by roughly a quarter. Scaling the nodes by 0.4 shrinks the half widths to about 0.4
  // words together but leaves the centres in place, which opens a gap.
  Node* panel = BuildPanel(
      world_, {{"A", "Continue", box, {0, 0}}, {"B", "Continues", box, {word * 0.75f, 0}}});
  world_.set_settings(MakeMemorySettings());
  world_.settings().SetString("Language", "Ch");
  // This overload takes no language; the "Ch" expected below comes from the world's "Language"
  // setting.
  const auto overlapping = CheckTextFit(world_);
  ASSERT_EQ(overlapping.size(), 1u);
  EXPECT_EQ(overlapping[0].language, "Ch");
  EXPECT_NE(Describe(overlapping[0]).find("overlaps Panel/B [Ch] \"Continues\""), std::string::npos)
      << Describe(overlapping[0]);
  panel->FindChild("A")->set_local_scale({0.4f, 0.4f, 1});
  panel->FindChild("B")->set_local_scale({0.4f, 0.4f, 1});
  EXPECT_TRUE(CheckTextFit(world_).empty());
}

}  // namespace
}  // namespace tb
