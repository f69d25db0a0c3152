#include "engine/text_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "engine/node.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/text_layout.h"
#include "engine/settings.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace tb {
namespace {

// Letters may reach this far past the rectangle (in the text's pixels) before it counts: the
// bearing of an italic-looking glyph or rounding in the layout is not something a player sees.
constexpr float kSlack = 1.5f;
// Overlapping letters count from this much shared height and width, in world pixels.
constexpr float kOverlapSlack = 1.5f;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The laid-out letters of a text, and what they say about its fit.
struct Measured {
  const Node* node;
  const Text* text;
  TextLayout layout;
  std::optional<Box> ink;  // in the node's own coordinates; none for blank text
};

bool Visible(const Text& text) {
  const Node& node = text.node();
  if (!node.active_in_hierarchy() || !text.enabled() || text.text().empty()) return false;
  if (text.color().a <= 0) return false;
  const Vec3 scale = node.world_scale();
  return scale.x != 0 && scale.y != 0;
}

Measured Measure(const Text& text) {
  Measured m{&text.node(), &text, {}, std::nullopt};
  m.layout = LayoutText(text.text(), StyleOf(text), text.node().size(), DefaultGlyphAtlas());
  for (const GlyphQuad& q : m.layout.quads) {
    for (const UiVertex& corner : q.corners) {
      const Vec2 p = corner.position;
      if (!m.ink) {
        m.ink = Box{p.x, p.y, p.x, p.y};
        continue;
      }
      m.ink->x0 = std::min(m.ink->x0, p.x);
      m.ink->y0 = std::min(m.ink->y0, p.y);
      m.ink->x1 = std::max(m.ink->x1, p.x);
      m.ink->y1 = std::max(m.ink->y1, p.y);
    }
  }
  return m;
}

// The letters' box in world coordinates (rotation is not followed: texts on screens stand
// upright).
Box WorldInk(const Measured& m) {
  const Vec3 origin = m.node->world_position();
  const Vec3 scale = m.node->world_scale();
  const float ax = origin.x + m.ink->x0 * scale.x, bx = origin.x + m.ink->x1 * scale.x;
  const float ay = origin.y + m.ink->y0 * scale.y, by = origin.y + m.ink->y1 * scale.y;
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

std::string Pixels(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::ceil(v));
  return buffer;
}

void Collect(const Node& node, std::vector<Measured>& out) {
  if (!node.active_in_hierarchy()) return;
  if (const Text* text = node.GetComponent<Text>(); text && Visible(*text))
    out.push_back(Measure(*text));
  for (size_t i = 0; i < node.child_count(); ++i) Collect(*node.child(i), out);
}

}  // namespace

const char* KindName(TextFitProblem::Kind kind) {
  switch (kind) {
    case TextFitProblem::Kind::kClipped:
      return "clipped";
    case TextFitProblem::Kind::kOverflow:
      return "overflows";
    case TextFitProblem::Kind::kOverlap:
      return "overlaps";
  }
  return "?";
}

std::string Describe(const TextFitProblem& p) {
  return std::string(KindName(p.kind)) + " " + p.path + " [" + p.language + "] \"" + p.text +
         "\": " + p.detail;
}

std::vector<TextFitProblem> CheckTextFit(const Node& root, const std::string& language) {
  std::vector<Measured> texts;
  Collect(root, texts);
  std::vector<TextFitProblem> problems;
  auto add = [&](TextFitProblem::Kind kind, const Measured& m, std::string detail) {
    problems.push_back({kind, m.node->Path(), m.text->text(), language, std::move(detail)});
  };
  for (const Measured& m : texts) {
    const Vec2 size = m.node->size();
    if (m.layout.line_count < m.layout.wrapped_lines) {
      add(TextFitProblem::Kind::kClipped, m,
          std::to_string(m.layout.line_count) + " of " + std::to_string(m.layout.wrapped_lines) +
              " lines shown in a box " + Pixels(size.y) + " high");
    }
    if (!m.ink) continue;
    const float past_x = std::max(-size.x / 2 - m.ink->x0, m.ink->x1 - size.x / 2);
    const float past_y = std::max(-size.y / 2 - m.ink->y0, m.ink->y1 - size.y / 2);
    if (past_x > kSlack || past_y > kSlack) {
      std::string detail = "letters run ";
      if (past_x > kSlack) detail += Pixels(past_x) + " px past the sides";
      if (past_x > kSlack && past_y > kSlack) detail += " and ";
      if (past_y > kSlack) detail += Pixels(past_y) + " px past the top or bottom";
      detail += " of its " + Pixels(size.x) + "x" + Pixels(size.y) + " box (" +
                std::to_string(m.layout.wrapped_lines) +
                (m.layout.wrapped_lines == 1 ? " line)" : " lines)");
      add(TextFitProblem::Kind::kOverflow, m, std::move(detail));
    }
  }
  // Siblings: texts whose nodes share a parent; each pair is reported once, on the later one.
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].ink) continue;
    const Box a = WorldInk(texts[i]);
    for (size_t j = 0; j < i; ++j) {
      if (!texts[j].ink || texts[j].node->parent() != texts[i].node->parent()) continue;
      // The same words under each other are one label drawn twice: a drop shadow or a glow.
      if (texts[j].text->text() == texts[i].text->text()) continue;
      const Box b = WorldInk(texts[j]);
      const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
      const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      if (w > kOverlapSlack && h > kOverlapSlack)
        add(TextFitProblem::Kind::kOverlap, texts[i],
            "its letters cover " + Pixels(w) + "x" + Pixels(h) + " px of " + texts[j].node->name() +
                " \"" + texts[j].text->text() + "\"");
    }
  }
  return problems;
}

std::string LanguageOf(const World& world) {
  std::string language;
  try {
    language = world.settings().GetString("Language");
  } catch (const std::logic_error&) {
    // A bare world (a screen test) has no store; its texts are still worth checking.
  }
  return language.empty() ? "unset" : language;
}

std::vector<TextFitProblem> CheckTextFit(const World& world) {
  const std::string language = LanguageOf(world);
  std::vector<TextFitProblem> problems;
  for (const auto& root : world.roots()) {
    auto found = CheckTextFit(*root, language);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  return problems;
}

}  // namespace tb
