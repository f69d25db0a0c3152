/*
 * Builds the button's node tree, then finds the parts again by path in OnCreate, which also sets
 * the count and decides whether the button stays visible. The count lives in RedPacketNum; the
 * badge labels are bound to it, and the arrival animation takes the lower one off it so that the
 * two can differ by one. A file-level pointer hands out the button created last.
 */
#include "startup/red_packet_button.h"

#include <string>

#include "data/user_data.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/labels/counter_label.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/communication_center.h"
#include "ui/outline_ex2.h"

namespace tb {
namespace {

RedPacketButton* g_instance = nullptr;

// Where the flying packet sets out, in the canvas: low in the middle of the screen, where the
// level's end menus stood.
constexpr Vec3 kFlyFrom{0, -560, 0};
constexpr Vec2 kBadgeSize{84, 70};

// A missing hub counts as not offered, so this may be asked before the hub exists.
bool LadderOffered() {
  const CommunicationCenter* hub = CommunicationCenter::Existing();
  return UserData::invite() && hub && hub->GameLevelRewadCode == 1;
}

}  // namespace

RedPacketButton* RedPacketButton::instance() { return g_instance; }

RedPacketButton* RedPacketButton::Build(Node* parent, Vec2 at) {
  Button* button = ui::AddButton(parent, "RedPacketButton", "redpacket", "", at, {150, 185});
  Node* node = &button->node();
  Text* caption = ui::AddLabel(node, "Label", "", {0, -120}, {240, 60}, {.size = 34, .bold = true});
  caption->node().AddComponent<LocalizedText>(1504, "Level rewards");
  auto* outline = caption->node().AddComponent<OutlineEx2>();
  outline->SetOutlineColor(Color::Rgba(150, 20, 40));
  outline->SetOutlineWidth(3);

  Image* badge =
      ui::AddImage(node, "Badge", "circle", {60, 70}, kBadgeSize, Color::Rgba(255, 214, 90));
  badge->set_raycast_target(false);
  // The mask cuts off what lies outside the badge. The labels sit 82 apart in a badge 70 high, so
  // at rest just one of them is in view.
  badge->node().AddComponent<RectMask>();
  Node* group = ui::AddGroup(&badge->node(), "TextGroup", {0, 0}, kBadgeSize);
  const ui::LabelStyle count = {.size = 40, .color = Color::Rgba(170, 20, 40), .bold = true};
  ui::AddLabel(group, "RedPacketNum", "0", {0, 0}, kBadgeSize, count);
  ui::AddLabel(group, "RedPacketNum2", "0", {0, kSlide}, kBadgeSize, count);

  Image* effects = ui::AddImage(node, "Effects", "redpacket", {0, 0}, {110, 136});
  effects->set_raycast_target(false);
  effects->node().SetActive(false);
  // Added last, so the children that OnCreate looks up by path are already there.
  return node->AddComponent<RedPacketButton>();
}

void RedPacketButton::OnCreate() {
  g_instance = this;
  button_ = &node().Require<Button>();
  text_group_ = &node().Get("Badge/TextGroup");
  reward_num_ = &text_group_->Get("RedPacketNum");
  reward_num2_ = &text_group_->Get("RedPacketNum2");
  effects_ = &node().Get("Effects");
  // The labels live under this button, so its count outlives them.
  if (UserData::invite()) CounterLabel::Bind(*reward_num_, RedPacketNum);
  CounterLabel::Bind(*reward_num2_, RedPacketNum);

  // Returning here leaves isShowRedPack set, so the greeting is kept for a button that can play
  // it.
  if (!LadderOffered()) {
    node().SetActive(false);
    return;
  }
  const auto& steps = UserData::UserGameLevelReward();
  if (steps) RedPacketNum = static_cast<int>(steps->size());
  if (UserData::isShowRedPack()) {
    showRedPacket();
    UserData::isShowRedPack() = false;
  }
  // Nothing waiting: nothing to open.
  if (RedPacketNum <= 0) node().SetActive(false);
}

void RedPacketButton::OnDestroy() {
  // A newer button may already have registered itself; the old one must not clear that pointer.
  if (g_instance == this) g_instance = nullptr;
}

void RedPacketButton::showRedPacket() {
  // The old count stays as it is while the new one slides over it.
  if (auto* counting = reward_num_->GetComponent<CounterLabel>()) counting->set_enabled(false);
  // With 3 rewards waiting this label reads 2 while the bound one above it reads 3.
  ui::SetLabelText(*reward_num_, std::to_string(RedPacketNum - 1));

  // The clone gets the button's own parent, so the button's local position can serve as the end of
  // its flight.
  Node* effect = effects_->CloneUnder(node().parent());
  effect->set_name("Effect");
  effect->SetActive(true);
  effect->set_local_position(kFlyFrom);
  effect_ = effect;
  Ref<Node> flying = effect;
  TweenManager& tweens = world().tweens();
  // Two tweens rather than one sequence: the packet's end must not cut the count's slide short.
  Ref<RedPacketButton> self = this;
  // The button or the packet may be gone when the flight ends, so both are looked up through their
  // refs.
  tweens.MoveLocal(effect, node().local_position(), kFlySeconds).OnComplete([self, flying] {
    if (Node* e = flying.get()) e->Destroy();
    if (RedPacketButton* button = self.get()) button->effect_ = nullptr;
  });
  // Starts as the packet lands: 2 s of waiting, then 0.5 s of sliding.
  tweens.MoveLocalY(text_group_, -kSlide, kSlideSeconds).SetDelay(kFlySeconds);
}

void RedPacketButton::NumCutDown() {
  --RedPacketNum;
  if (RedPacketNum <= 0) node().SetActive(false);
}

}  // namespace tb
