#pragma once

// The level map: levels 1..699 as nodes on a winding road, level 1 at the bottom, in a vertical
// scroll view.
//
//  - Reached levels are those up to the latest reached level, ReachedLevel(): the resources
//    keeper's gameNode, at least 1.
//    Passed levels show gold, the latest reached one pulses, later ones are grey with a lock.
//  - Only the nodes in view exist: a small pool of node widgets is laid out again when the
//    scroll offset changes, so a still map costs no frame work beyond drawing, and 699 levels
//    cost what a screenful does.
//  - A tap on a node, while the map accepts clicks, goes to the node_tapped hook (the level shell
//    decides what a tap opens); without it a reached level is selected and a locked one shakes.
//    SelectLevel(n) is the map's level selection: it runs the level_selected hook (the
//    level-start menu), and logs when nobody listens.
//  - The map opens with the latest reached level in the middle of the view.
// Paths: "<root>/Content/MapNode_<n>" for levels in view, "<root>/Content/MapNode_<n>/Number".

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "kit/kit_hook.h"

namespace tb {

class Node;
class ScrollView;

class LevelMap : public Component {
 public:
  static constexpr int kLevels = 699;
  static constexpr float kSpacing = 200;
  static constexpr float kMargin = 260;
  static constexpr float kSwing = 300;

  // The map under `parent` as a node named "LevelMap" of `size`, centred at `at`.
  static LevelMap* Build(Node* parent, Vec2 at, Vec2 size);

  static int ReachedLevel();

  bool accepts_clicks() const { return accepts_clicks_; }
  void set_accepts_clicks(bool accepts) { accepts_clicks_ = accepts; }

  void SelectLevel(int level);
  // A tap on the node of `level` (what a player's tap does).
  void TapLevel(int level);
  // Scrolls so that `level` is in the middle of the view (as far as the ends allow).
  void ScrollTo(int level);
  // Where a level's node lies in the content.
  static Vec2 NodePosition(int level);
  // The node showing `level`, nullptr when it is not in view.
  Node* NodeOf(int level) const;
  // Node widgets made so far (shown or kept for reuse).
  size_t pooled() const { return pool_.size(); }

  KitHook<void(int)> node_tapped;
  KitHook<void(int)> level_selected;

 protected:
  void OnUpdate() override;

 private:
  struct Slot {
    Ref<Node> node;
    int level = 0;  // 0: free
  };
  void Layout();
  void Show(Slot& slot, int level, int reached);
  Slot& Take();

  Ref<ScrollView> scroll_;
  Ref<Node> content_;
  std::vector<Slot> pool_;
  bool accepts_clicks_ = true;
  float laid_out_at_ = -1;
  int laid_out_reached_ = -1;
};

}  // namespace tb
