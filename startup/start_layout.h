/*
 * Inline helpers that add a named child node, place it and put a widget on it, handing the widget
 * back for further settings. AddImage and AddLabel both go through Place, and AddButton is built
 * from those two.
 */
#pragma once

// The few layout pieces the start-up screens are made of (plain engine widgets).

#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/ui/alignment.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace tb::startup_layout {

inline constexpr Color kTextDark = Color::Rgba(102, 62, 30);
inline constexpr Color kTextLight = Color::Rgba(255, 255, 255);

// Puts the node at depth 0 and returns that same node, so a call can sit between AddChild and
// AddComponent in one chain.
inline Node* Place(Node* node, Vec2 at, Vec2 size) {
  node->set_local_position({at.x, at.y, 0});
  node->set_size(size);
  return node;
}

inline Image* AddImage(Node* parent, const std::string& name, const std::string& sprite, Vec2 at,
                       Vec2 size, Color color = {}) {
  auto* image = Place(parent->AddChild(name), at, size)->AddComponent<Image>();
  image->set_sprite(sprite);
  image->set_color(color);
  return image;
}

inline Text* AddLabel(Node* parent, const std::string& name, const std::string& content, int size,
                      Color color, Vec2 at, Vec2 rect, bool bold = false) {
  auto* text = Place(parent->AddChild(name), at, rect)->AddComponent<Text>();
  text->set_text(content);
  text->set_font_size(size);
  text->set_color(color);
  text->set_bold(bold);
  return text;
}

// A picture button with its caption in the child "Text".
inline Button* AddButton(Node* parent, const std::string& name, const std::string& sprite,
                         const std::string& caption, Vec2 at, Vec2 size, int font_size) {
  // The picture's node also carries the button, so the returned Button leads to the caption as its
  // child "Text".
  Image* image = AddImage(parent, name, sprite, at, size);
  AddLabel(&image->node(), "Text", caption, font_size, kTextLight, {0, 4}, size, true);
  return image->node().AddComponent<Button>();
}

}  // namespace tb::startup_layout
