#pragma once

// The words every screen is built with, so that a layout reads as a description of the screen:
//
//   Node* menu = ui::Screen(canvas, "MenuPlay");
//   Image* card = ui::AddImage(menu, "Image", "panel", {0, 40}, {900, 1000});
//   ui::AddLabel(&card->node(), "Title", "Level 12", {0, 440}, {600, 100}, ui::kTitleLabel);
//   ui::AddButton(&card->node(), "Play", "button_green", "Play", {0, -380}, {520, 150});
//
// Each call adds one named child (the name is the path part screens look up) placed at `at`
// (its centre, relative to the parent's centre, y up) with the rectangle `size`, in canvas units
// of the 1080x1920 reference screen.
//
// A label with a shadow is a node holding two texts: "Shadow" (offset below) and "Face" over it;
// a plain label is a text on the node itself. SetLabelText writes every text of a label, so
// code that changes a label never needs to know which kind it is.

#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/ui/alignment.h"
#include "engine/ui/draw_layer.h"

namespace tb {

class Button;
class Image;
class Node;
class ScrollView;
class Text;

namespace ui {

struct LabelStyle {
  int size = 44;
  Color color = Color::Rgba(255, 255, 255);
  bool bold = false;
  Alignment alignment = Alignment::kMiddleCenter;
  // Transparent: no shadow.
  Color shadow = {0, 0, 0, 0};
  bool wrap = true;
};

// Places `node` and returns it.
Node* Place(Node* node, Vec2 at, Vec2 size);
// An empty named group (a container for other parts).
Node* AddGroup(Node* parent, std::string name, Vec2 at, Vec2 size);
// A full-screen root for a menu or panel: 1080x1920 at the parent's centre.
Node* Screen(Node* parent, std::string name);
// Makes `screen` a modal screen (engine/ui/modal_screen.h) that the back key leaves through the
// button at `close` (a path under `screen`): one rule for every screen, no handler of its own.
void MakeModal(Node* screen, const std::string& close);
// A whole canvas root of the scene, drawn in `layer`.
Node* CanvasRoot(std::string name, DrawLayer layer = DrawLayer::kScreen);

// A picture; an empty sprite draws a plain rectangle in `color`.
Image* AddImage(Node* parent, std::string name, std::string sprite, Vec2 at, Vec2 size,
                Color color = {});
// A full-size dim layer that also catches every tap below it (modal panels).
Image* AddDim(Node* parent, std::string name = "Dim", Color color = {0.05f, 0.02f, 0.15f, 0.62f});

// A label (see the top of this file for the shadowed kind). Returns the face text.
Text* AddLabel(Node* parent, std::string name, std::string content, Vec2 at, Vec2 size,
               const LabelStyle& style = {});
// Writes `content` into every text of the label at `label`.
void SetLabelText(Node& label, const std::string& content);
// The text a label shows (its face).
std::string LabelText(const Node& label);

// A button: a picture with a click target and, unless `caption` is empty, a shadowed caption
// named "Text".
struct ButtonStyle {
  int font_size = 54;
  Color text_color = Color::Rgba(255, 255, 255);
  Color shadow = {0.25f, 0.12f, 0.05f, 0.45f};
  // Nudge of the caption above the middle (the pill pictures are lit from above).
  float caption_lift = 4;
};
Button* AddButton(Node* parent, std::string name, std::string sprite, std::string caption, Vec2 at,
                  Vec2 size, const ButtonStyle& style = {});

// A card: the "panel" picture with an optional ribbon title ("Header" + "Title").
struct PanelStyle {
  std::string sprite = "panel";
  std::string title;
  float ribbon_width = 640;
  float ribbon_height = 136;
  int title_size = 56;
  Color title_shadow = {0.55f, 0.2f, 0.05f, 0.6f};
};
Image* AddPanel(Node* parent, std::string name, Vec2 at, Vec2 size, const PanelStyle& style = {});

// A vertical scrolling list: "<name>" with "Viewport/Content"; rows are added under the returned
// content node and stacked from the top by its layout group.
struct ListStyle {
  float spacing = 14;
  float padding = 12;
  // Drawn behind the rows ("Well"); empty: none.
  std::string well_sprite = "panel_inset";
  float viewport_margin = 10;
};
struct List {
  Node* root;
  Node* content;
  ScrollView* scroll;
};
List AddList(Node* parent, std::string name, Vec2 at, Vec2 size, const ListStyle& style = {});

// Colour with another alpha.
constexpr Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace ui
}  // namespace tb
