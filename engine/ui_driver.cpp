/*
 * Queues input events on the world in the order a player would cause them, and reads back shown
 * text. Nothing reacts until the world handles its queue in Step, so callers check results after
 * that.
 */
#include "engine/ui_driver.h"

#include "engine/input_event.h"
#include "engine/node.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace tb {

bool TapNode(World& world, const Node& node) {
  if (!IsShown(node)) return false;
  const Vec3 centre = node.world_position();
  InputEvent event;
  event.position = {centre.x, centre.y};
  event.type = InputEvent::Type::kPointerDown;
  world.QueueInput(event);
  event.type = InputEvent::Type::kPointerUp;
  world.QueueInput(event);
  // True says that the events were queued, not that this node was hit: whatever lies on top at the
  // centre gets the tap.
  return true;
}

bool TypeInto(World& world, const Node& field, std::string_view text) {
  if (!TapNode(world, field)) return false;
  InputEvent event;
  event.type = InputEvent::Type::kText;
  event.text = std::string(text);
  world.QueueInput(std::move(event));
  return true;
}

void PressBack(World& world) {
  InputEvent event;
  event.type = InputEvent::Type::kBack;
  world.QueueInput(event);
}

std::optional<std::string> TextOf(const Node& node) {
  const Text* text = node.GetComponent<Text>();
  if (!text) text = node.GetComponentInChildren<Text>(/*include_inactive=*/true);
  if (!text) return std::nullopt;
  return text->text();
}

bool IsShown(const Node& node) { return node.active_in_hierarchy(); }

}  // namespace tb
