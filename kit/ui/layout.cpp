/*
 * Assembles the node trees that screens are made of. The builders place named children through
 * AddGroup and Place, then attach the components that draw them, take their clicks or scroll them.
 * Bigger parts are put together from smaller ones: a button is an image with a label under it, and
 * a titled panel is an image with a ribbon image and a label. Shadowed labels are found again by
 * the child names "Shadow" and "Face", so AddLabel, SetLabelText and LabelText must agree on them.
 */
#include "kit/ui/layout.h"

#include <utility>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_screen.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout_group.h"
#include "engine/world.h"

namespace tb::ui {
namespace {

constexpr Vec2 kScreenSize = {1080, 1920};

Text* AddText(Node* node, const std::string& content, const LabelStyle& style, Color color) {
  auto* text = node->AddComponent<Text>();
  text->set_text(content);
  text->set_font_size(style.size);
  text->set_color(color);
  text->set_bold(style.bold);
  text->set_alignment(style.alignment);
  text->set_wrap(style.wrap);
  return text;
}

}  // namespace

Node* Place(Node* node, Vec2 at, Vec2 size) {
  node->set_local_position({at.x, at.y, 0});
  node->set_size(size);
  return node;
}

Node* AddGroup(Node* parent, std::string name, Vec2 at, Vec2 size) {
  return Place(parent->AddChild(std::move(name)), at, size);
}

// The button is looked up at once, so this has to be called after the part at `close` has been
// added.
void MakeModal(Node* screen, const std::string& close) {
  screen->AddComponent<ModalScreen>(screen->Get(close).Require<Button>());
}

Node* Screen(Node* parent, std::string name) {
  return AddGroup(parent, std::move(name), {0, 0}, kScreenSize);
}

Node* CanvasRoot(std::string name, DrawLayer layer) {
  Node* root = Place(World::Current().CreateNode(std::move(name)), {0, 0}, kScreenSize);
  root->AddComponent<Canvas>()->set_layer(layer);
  return root;
}

Image* AddImage(Node* parent, std::string name, std::string sprite, Vec2 at, Vec2 size,
                Color color) {
  Node* node = AddGroup(parent, std::move(name), at, size);
  auto* image = node->AddComponent<Image>();
  image->set_sprite(std::move(sprite));
  image->set_color(color);
  return image;
}

Image* AddDim(Node* parent, std::string name, Color color) {
  return AddImage(parent, std::move(name), "", {0, 0}, kScreenSize, color);
}

Text* AddLabel(Node* parent, std::string name, std::string content, Vec2 at, Vec2 size,
               const LabelStyle& style) {
  Node* node = AddGroup(parent, std::move(name), at, size);
  // The plain kind carries its text on the label's own node. With a shadow, the returned text sits
  // on the "Face" child instead, so its node is not the label's node.
  if (style.shadow.a <= 0) return AddText(node, content, style, style.color);
  // The drop grows with the font and is negative because y points up: size 44 puts the shadow
  // about 3 units below the face.
  AddText(AddGroup(node, "Shadow", {0, -style.size * 0.07f}, size), content, style, style.shadow);
  // The shadow is a child, so the face must be a later child to be drawn over it.
  return AddText(AddGroup(node, "Face", {0, 0}, size), content, style, style.color);
}

void SetLabelText(Node& label, const std::string& content) {
  // Both kinds are tried and whatever is not there is skipped, so a node without any text is left
  // unchanged.
  if (auto* own = label.GetComponent<Text>()) own->set_text(content);
  for (const char* part : {"Shadow", "Face"})
    if (Node* child = label.FindChild(part))
      if (auto* text = child->GetComponent<Text>()) text->set_text(content);
}

std::string LabelText(const Node& label) {
  if (auto* own = label.GetComponent<Text>()) return own->text();
  if (Node* face = label.FindChild("Face"))
    if (auto* text = face->GetComponent<Text>()) return text->text();
  return {};
}

Button* AddButton(Node* parent, std::string name, std::string sprite, std::string caption, Vec2 at,
                  Vec2 size, const ButtonStyle& style) {
  Image* image = AddImage(parent, std::move(name), std::move(sprite), at, size);
  // The button shares the picture's node, and the caption hangs below it as a child.
  auto* button = image->node().AddComponent<Button>();
  if (!caption.empty())
    AddLabel(
        &image->node(), "Text", std::move(caption), {0, style.caption_lift}, size,
        {.size = style.font_size, .color = style.text_color, .bold = true, .shadow = style.shadow});
  return button;
}

Image* AddPanel(Node* parent, std::string name, Vec2 at, Vec2 size, const PanelStyle& style) {
  Image* panel = AddImage(parent, std::move(name), style.sprite, at, size);
  if (style.title.empty()) return panel;
  Node* p = &panel->node();
  // The ribbon straddles the card's top edge. A card 1000 high gives y = 470, so a ribbon 136 high
  // reaches from 402 to 538, which is 38 above the edge at 500.
  const float ribbon_y = size.y / 2 - 30;
  AddImage(p, "Header", "panel_header", {0, ribbon_y}, {style.ribbon_width, style.ribbon_height});
  AddLabel(p, "Title", style.title, {0, ribbon_y + 8}, {style.ribbon_width - 20, 100},
           {.size = style.title_size, .bold = true, .shadow = style.title_shadow});
  return panel;
}

List AddList(Node* parent, std::string name, Vec2 at, Vec2 size, const ListStyle& style) {
  Node* list = AddGroup(parent, std::move(name), at, size);
  if (!style.well_sprite.empty()) AddImage(list, "Well", style.well_sprite, {0, 0}, size);
  const float margin = style.viewport_margin;
  // The margin is taken off on both sides, and once more from the content's width. With a margin
  // of 10, a 600x800 list has a 580x780 viewport and a content 560 wide.
  const Vec2 viewport_size = {size.x - 2 * margin, size.y - 2 * margin};
  Node* viewport = AddGroup(list, "Viewport", {0, 0}, viewport_size);
  Node* content =
      AddGroup(viewport, "Content", {0, 0}, {viewport_size.x - 2 * margin, viewport_size.y});
  auto* layout = content->AddComponent<VerticalLayoutGroup>();
  layout->set_spacing(style.spacing);
  layout->set_padding({.top = style.padding, .bottom = style.padding});
  layout->set_child_alignment(Alignment::kUpperCenter);
  layout->set_fit_height(true);
  auto* scroll = list->AddComponent<ScrollView>();
  scroll->set_viewport(viewport);
  scroll->set_content(content);
  return {.root = list, .content = content, .scroll = scroll};
}

}  // namespace tb::ui
