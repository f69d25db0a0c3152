/*
 * Shows the levels as a winding, scrollable road while keeping nodes just for the stretch near the
 * view. Layout() works out from the scroll offset which levels that stretch holds, frees the pool
 * slots outside it and fills the gaps through Take() and Show(); OnUpdate() calls it again when
 * the offset or the player's progress changes. A tap first goes to `node_tapped`, then opens a
 * reached level through SelectLevel() or shakes a locked one.
 */
#include "kit/map/level_map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/resources/resources_keeper.h"

namespace tb {
namespace {

constexpr float kNodeSize = 150;
constexpr Color kLocked = Color::Rgba(150, 150, 170);
constexpr Color kDot = Color::Rgba(255, 245, 220, 200);
constexpr Color kText{1, 1, 1, 1};
constexpr Color kLockedText = Color::Rgba(230, 230, 240);

float ContentHeight() {
  return 2 * LevelMap::kMargin + (LevelMap::kLevels - 1) * LevelMap::kSpacing;
}

}  // namespace

LevelMap* LevelMap::Build(Node* parent, Vec2 at, Vec2 size) {
  Node* root = parent->AddChild("LevelMap");
  root->set_local_position({at.x, at.y, 0});
  root->set_size(size);
  auto* map = root->AddComponent<LevelMap>();
  Node* content = root->AddChild("Content");
  content->set_size({size.x, ContentHeight()});
  auto* scroll = root->AddComponent<ScrollView>();
  scroll->set_viewport(root);
  scroll->set_content(content);
  // Both members must be set before ScrollTo(), which does nothing without the scroll view, as
  // Layout() does without the content.
  map->scroll_ = scroll;
  map->content_ = content;
  map->ScrollTo(ReachedLevel());
  return map;
}

int LevelMap::ReachedLevel() {
  // Progress of 0 shows as level 1, and progress past the last level as the last.
  return std::clamp(ResourcesKeeper::Current().current_level(), 1, kLevels);
}

// Measured from the content's centre: level 1 lies kMargin above the bottom edge and each further
// level kSpacing higher. The second factor of x runs from 0.5 to 1, so x stays within kSwing of
// the middle.
Vec2 LevelMap::NodePosition(int level) {
  const float y = -ContentHeight() / 2 + kMargin + (level - 1) * kSpacing;
  // The road swings left and right, with a slower second swing so it never looks repeated.
  const float x = kSwing * std::sin(level * 0.55f) * (0.75f + 0.25f * std::cos(level * 0.13f));
  return {x, y};
}

void LevelMap::ScrollTo(int level) {
  ScrollView* scroll = scroll_.get();
  if (!scroll) return;
  const float view_height = node().size().y;
  const float from_top = ContentHeight() / 2 - NodePosition(level).y;
  scroll->StopMovement();
  // Subtracting half the view height aims the level's node at the middle of the view.
  scroll->set_offset({0, from_top - view_height / 2});
  scroll->Refresh();
  Layout();
}

Node* LevelMap::NodeOf(int level) const {
  for (const Slot& slot : pool_)
    if (slot.level == level) return slot.node.get();
  return nullptr;
}

void LevelMap::OnUpdate() {
  const ScrollView* scroll = scroll_.get();
  if (!scroll) return;
  if (scroll->offset().y != laid_out_at_ || ReachedLevel() != laid_out_reached_) Layout();
}

// Hands out a free slot (level 0) or builds a new node. The caller must give it a level through
// Show(), or the next call can return the same slot.
LevelMap::Slot& LevelMap::Take() {
  for (Slot& slot : pool_)
    if (slot.level == 0 && slot.node) return slot;
  const size_t index = pool_.size();
  Node* node = content_->AddChild("MapNode");
  node->set_size({kNodeSize, kNodeSize});
  for (const char* name : {"Dot1", "Dot2"}) {
    Node* dot = node->AddChild(name);
    dot->set_size({26, 26});
    auto* image = dot->AddComponent<Image>();
    image->set_sprite("circle");
    image->set_color(kDot);
    image->set_raycast_target(false);
  }
  Node* face = node->AddChild("Face");
  face->set_size({kNodeSize, kNodeSize});
  face->AddComponent<Image>()->set_sprite("map_node");
  Node* number = node->AddChild("Number");
  number->set_local_position({0, 6, 0});
  number->set_size({kNodeSize, 80});
  auto* text = number->AddComponent<Text>();
  text->set_font_size(54);
  text->set_bold(true);
  Node* lock = node->AddChild("Lock");
  lock->set_local_position({44, -44, 0});
  lock->set_size({60, 60});
  lock->AddComponent<Image>()->set_sprite("icon_lock");
  auto* button = node->AddComponent<Button>();
  // The listener keeps the slot's index, not a level, because the node shows different levels over
  // time; a freed slot has level 0 and is ignored.
  button->on_click().AddListener(this, [this, index] {
    if (index < pool_.size() && pool_[index].level > 0) TapLevel(pool_[index].level);
  });
  pool_.push_back({node, 0});
  return pool_.back();
}

void LevelMap::Show(Slot& slot, int level, int reached) {
  slot.level = level;
  Node* node = slot.node.get();
  node->set_name("MapNode_" + std::to_string(level));
  const Vec2 at = NodePosition(level);
  node->set_local_position({at.x, at.y, 0});
  const bool locked = level > reached;
  // The dots lead to the next level's node.
  const Vec2 next = NodePosition(std::min(level + 1, kLevels)) - at;
  Node* dots[2] = {node->FindChild("Dot1"), node->FindChild("Dot2")};
  for (int i = 0; i < 2; ++i) {
    // The last level has no next node to lead to, so its dots are hidden.
    dots[i]->SetActive(level < kLevels);
    const float share = (i + 1) / 3.f;
    dots[i]->set_local_position({next.x * share, next.y * share, 0});
  }
  Node* face = node->FindChild("Face");
  auto* image = face->GetComponent<Image>();
  image->set_sprite(level < reached ? "map_node_done" : locked ? "map_node" : "map_node");
  image->set_color(locked ? kLocked : Color{});
  auto* text = node->FindChild("Number")->GetComponent<Text>();
  text->set_text(std::to_string(level));
  text->set_color(locked ? kLockedText : kText);
  node->FindChild("Lock")->SetActive(locked);
  // A reused face may still run the endless pulse of the reached level; it is stopped before the
  // scale is reset, or it would go on changing it.
  world().tweens().KillAll(face);
  face->set_local_scale({1, 1, 1});
  if (level == reached)
    world()
        .tweens()
        .Scale(face, 1.14f, 0.6)
        .SetEase(Ease::kInOutSine)
        .SetLoops(-1, LoopType::kYoyo);
  node->SetActive(true);
}

void LevelMap::Layout() {
  ScrollView* scroll = scroll_.get();
  if (!scroll || !content_) return;
  const float offset = scroll->offset().y;
  const int reached = ReachedLevel();
  const bool reached_changed = reached != laid_out_reached_;
  laid_out_at_ = offset;
  laid_out_reached_ = reached;
  // One node size is added above the view and one below, which is why `bottom` subtracts two:
  // nodes are in place before they scroll into sight.
  const float top = ContentHeight() / 2 - offset + kNodeSize;
  const float bottom = top - node().size().y - 2 * kNodeSize;
  const float base = -ContentHeight() / 2 + kMargin;
  // Turns the height formula of NodePosition() round: a `bottom` 2.4 spacings above `base` gives 2
  // + 1 = level 3, and a `top` 7.2 above it gives 8 + 1 = level 9.
  const int first =
      std::clamp(static_cast<int>(std::floor((bottom - base) / kSpacing)) + 1, 1, kLevels);
  const int last = std::clamp(static_cast<int>(std::ceil((top - base) / kSpacing)) + 1, 1, kLevels);
  // Freeing comes before filling so that Take() can reuse these nodes. New progress frees them
  // all, since locks, colours and the pulse depend on it.
  for (Slot& slot : pool_)
    if (slot.level != 0 && (slot.level < first || slot.level > last || reached_changed)) {
      slot.level = 0;
      if (Node* n = slot.node.get()) n->SetActive(false);
    }
  for (int level = first; level <= last; ++level) {
    if (NodeOf(level)) continue;
    Show(Take(), level, reached);
  }
}

void LevelMap::TapLevel(int level) {
  if (!accepts_clicks_) return;
  if (node_tapped.Call(level)) return;
  if (level <= ReachedLevel()) {
    SelectLevel(level);
    return;
  }
  if (Node* n = NodeOf(level)) {
    Sequence shake = world().tweens().NewSequence(n);
    const Vec3 at = n->local_position();
    // Swings to +12 and -12 twice; the move after the loop brings the node back to where it
    // started.
    for (int i = 0; i < 4; ++i)
      shake.Append(world().tweens().MoveLocal(n, at + Vec3{i % 2 ? -12.f : 12.f, 0, 0}, 0.05));
    shake.Append(world().tweens().MoveLocal(n, at, 0.05));
  }
}

void LevelMap::SelectLevel(int level) {
  if (!level_selected.Call(level))
    LogWarn("level " + std::to_string(level) + " was selected on the map, and nothing opens it");
}

}  // namespace tb
