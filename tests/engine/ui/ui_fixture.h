#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_input.h"
#include "tests/harness/world_fixture.h"

namespace tb::testing {

// A world with the UI input installed and one canvas at the origin.
class UiTest : public WorldTest {
 protected:
  UiTest() { InstallUiInput(world_); }

  Node* AddCanvas(const std::string& name, DrawLayer layer) {
    Node* node = world_.CreateNode(name);
    node->set_size({1080, 1920});
    node->AddComponent<Canvas>()->set_layer(layer);
    return node;
  }
  // A node with a picture of `size` centred at `position` under `parent`.
  Node* AddPicture(Node* parent, const std::string& name, Vec2 position, Vec2 size) {
    Node* node = parent->AddChild(name);
    node->set_local_position({position.x, position.y, 0});
    node->set_size(size);
    node->AddComponent<Image>();
    return node;
  }
  // A button whose clicks are written to `clicks_` under its name.
  Button* AddButton(Node* parent, const std::string& name, Vec2 position, Vec2 size = {200, 100}) {
    Node* node = AddPicture(parent, name, position, size);
    auto* button = node->AddComponent<Button>();
    button->on_click().AddUnboundListener([this, name] { clicks_.push_back(name); });
    return button;
  }

  void Input(InputEvent::Type type, Vec2 position = {}, std::string text = {}) {
    world_.QueueInput({type, position, std::move(text)});
  }
  // A press and release at `point`, handled in one frame.
  void Tap(Vec2 point) {
    Input(InputEvent::Type::kPointerDown, point);
    Input(InputEvent::Type::kPointerUp, point);
    Frame();
  }
  // Down at `from`, moves in `steps` frames to `to`, up there.
  void DragPointer(Vec2 from, Vec2 to, int steps = 4) {
    Input(InputEvent::Type::kPointerDown, from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      Input(InputEvent::Type::kPointerMove, from + (to - from) * (static_cast<float>(i) / steps));
      Frame();
    }
    Input(InputEvent::Type::kPointerUp, to);
    Frame();
  }

  Node* canvas_ = AddCanvas("Canvas", DrawLayer::kScreen);
  std::vector<std::string> clicks_;
};

}  // namespace tb::testing
