#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tb {

class Node;
class World;

// Drives the UI the way a player does — through the same input path as real taps — for scripted
// runs and screen tests.

// Queues a press and release at the centre of `node`. False when the node is not shown.
bool TapNode(World& world, const Node& node);
// Taps the field (which focuses it) and types `text` into it.
bool TypeInto(World& world, const Node& field, std::string_view text);
void PressBack(World& world);
// The text shown by `node`: its own Text, else the first Text below it; nullopt when none.
std::optional<std::string> TextOf(const Node& node);
// Active in the hierarchy.
bool IsShown(const Node& node);

}  // namespace tb
