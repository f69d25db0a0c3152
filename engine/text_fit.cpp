#include "engine/text_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/math.h"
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

// The letters' box where they are drawn: moved, scaled and turned with their node.
struct Quad {
  Vec2 corners[4];
};

Quad WorldInk(const Measured& m) {
  const Vec3 origin = m.node->world_position();
  const Vec3 scale = m.node->world_scale();
  const float turn = m.node->world_rotation();
  const Box& ink = *m.ink;
  const Vec2 local[4] = {{ink.x0, ink.y0}, {ink.x1, ink.y0}, {ink.x1, ink.y1}, {ink.x0, ink.y1}};
  Quad q;
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = Rotate({local[i].x * scale.x, local[i].y * scale.y}, turn);
    q.corners[i] = {origin.x + p.x, origin.y + p.y};
  }
  return q;
}

// How far two boxes share their extent along `axis` (a unit vector); negative when apart.
float SharedAlong(const Quad& a, const Quad& b, Vec2 axis) {
  auto span = [axis](const Quad& q) {
    float lo = q.corners[0].x * axis.x + q.corners[0].y * axis.y, hi = lo;
    for (const Vec2& c : q.corners) {
      const float d = c.x * axis.x + c.y * axis.y;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    return std::pair{lo, hi};
  };
  const auto [a0, a1] = span(a);
  const auto [b0, b1] = span(b);
  return std::min(a1, b1) - std::max(a0, b0);
}

Vec2 EdgeAxis(const Quad& q, int edge) {
  const Vec2 d{q.corners[edge + 1].x - q.corners[edge].x,
               q.corners[edge + 1].y - q.corners[edge].y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  return length > 0 ? Vec2{d.x / length, d.y / length}
                    : Vec2{edge == 0 ? 1.f : 0.f, edge == 0 ? 0.f : 1.f};
}

// Two boxes cover each other when no side of either separates them. The shared width and
// height are measured along `a`'s own sides.
std::optional<Vec2> Covered(const Quad& a, const Quad& b) {
  Vec2 shared{};
  for (int edge = 0; edge < 2; ++edge) {
    const float along_a = SharedAlong(a, b, EdgeAxis(a, edge));
    if (along_a <= kOverlapSlack || SharedAlong(a, b, EdgeAxis(b, edge)) <= kOverlapSlack)
      return std::nullopt;
    (edge == 0 ? shared.x : shared.y) = along_a;
  }
  return shared;
}

// Which texts are compared: siblings, and texts of the same name in sibling holders (the cells
// of one set: a wheel's sectors, a grid's buttons), which the player reads as one row of labels.
// Same words beside each other are one label drawn twice (a drop shadow, a glow) only between
// siblings: two cells may well say the same.
bool Compared(const Measured& a, const Measured& b, bool* shadow) {
  const Node* pa = a.node->parent();
  const Node* pb = b.node->parent();
  *shadow = false;
  if (pa == pb) {
    *shadow = a.text->text() == b.text->text();
    return true;
  }
  return pa && pb && pa->parent() && pa->parent() == pb->parent() &&
         a.node->name() == b.node->name();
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
  // Each pair is reported once, on the later one.
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].ink) continue;
    const Quad a = WorldInk(texts[i]);
    for (size_t j = 0; j < i; ++j) {
      bool shadow = false;
      if (!texts[j].ink || !Compared(texts[i], texts[j], &shadow) || shadow) continue;
      if (const auto shared = Covered(a, WorldInk(texts[j])))
        add(TextFitProblem::Kind::kOverlap, texts[i],
            "its letters cover " + Pixels(shared->x) + "x" + Pixels(shared->y) + " px of " +
                texts[j].node->Path() + " \"" + texts[j].text->text() + "\"");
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
