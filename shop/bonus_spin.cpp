/*
 * Runs the prize wheel that opens from the map. The map button asks the server for the sectors and
 * activates the hidden screen only once they are accepted; being shown makes the screen fill
 * itself from UserData and fetch the sector pictures in the background. A spin passes through a
 * rewarded video, a draw made by the server and a turn that stops at the drawn sector, so the
 * wheel displays the result and does not choose it. Sector nodes, sector data and the server's
 * records share one order, and busy_ covers a spin from the video to the end of the turn.
 */
#include "shop/bonus_spin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/http_client.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/sprite_registry.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/resources/resources_keeper.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "ui/outline_ex2.h"
#include "ui/rotate_ani.h"
#include "ui/set_flow_tex_material.h"
#include "ui/tool_tip.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

constexpr Color kDark = Color::Rgba(102, 62, 30);
constexpr float kWheelSize = 860;
// The wheel stands low enough that its pointer clears the ticker above it.
constexpr float kWheelY = 50;
constexpr float kSectorRadius = 290;
// Inside a sector (its y axis pointing out from the centre): the name in two lines near the rim,
// where the wedge is widest, and the picture nearer the centre. Both boxes keep their corners
// inside the 36-degree wedge, between the centre cap and the rim.
constexpr Vec2 kNameAt{0, 10};
// The sector's centre lies 290 out, so this box spans radii 265 to 335. At 265 the wedge is about
// 86 wide on each side of its axis (265 * tan 18°), which leaves room for the half width of 80.
constexpr Vec2 kNameBox{160, 70};
constexpr Vec2 kPictureAt{0, -90};
// Centred at radius 200, the box begins at 158, outside the cap's radius of 90. The wedge is about
// 51 wide on each side there, against a half width of 42.
constexpr Vec2 kPictureBox{84, 84};
constexpr double kPictureDelaySeconds = 0.4;

// The built-in picture of a sector until (or unless) the server's picture arrives.
const char* BuiltinPicture(int reward_type) {
  // Types 1 and 2 are the gold and gold bar of IntToEnum; the boosts 4 to 6 have no picture of
  // their own here and share the default star.
  switch (reward_type) {
    case 1:
      return "glodcoin";
    case 2:
      return "goldbar";
    case 3:
      return "star_empty";
    default:
      return "star";
  }
}

bool IsWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The map's wheel button: asks for the sectors and shows the wheel once they are accepted.
class WheelEntry : public Component {
 public:
  WheelEntry(Node* wheel, ServerLink& link) : wheel_(wheel), link_(&link) {}

 protected:
  void OnCreate() override {
    node().Require<Button>().on_click().AddListener(this, [this] { Open(); });
  }

 private:
  void Open() {
    // A second tap while the first request is still out is ignored, so only one answer can open
    // the wheel. That is why the request is kept in a member and not in the routine.
    if (sectors_.pending()) return;
    StartRoutine(OpenRoutine());
  }
  Routine OpenRoutine() {
    sectors_ = link_->Send(this, Message::kRouletteItem);
    co_await sectors_.Ended();
    if (!sectors_.accepted()) co_return;
    // The wheel is held through a Ref and looked up again here, since it may have gone while the
    // answer was on its way.
    if (Node* wheel = wheel_.get()) {
      wheel->SetAsLastSibling();
      // Activating runs BonusSpin::OnEnable, which reads the sectors from UserData, so it has to
      // wait until the request has been accepted.
      wheel->SetActive(true);
    }
  }

  Ref<Node> wheel_;
  ServerLink* link_;
  Request sectors_;
};

}  // namespace

// Type 3 has a built-in picture but no boost. It gives kNone like any unknown number, and
// CheckSpin then shows the prize without adding anything to the local stock.
BoostType BonusSpin::IntToEnum(int num) {
  switch (num) {
    case 1:
      return BoostType::kGold;
    case 2:
      return BoostType::kGoldBar;
    case 4:
      return BoostType::kBomb;
    case 5:
      return BoostType::kExplodeArea;
    case 6:
      return BoostType::kExtraMoves;
    default:
      return BoostType::kNone;
  }
}

// Builds the screen and returns it hidden. OnCreate finds the parts again by the node names given
// here, so a renamed or moved node must be changed in both places.
BonusSpin* BonusSpin::Build(Node* parent, ServerLink& link) {
  Node* root = ui::Screen(parent, "BonusSpin");
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kMapPanels);
  ui::AddDim(root);
  Image* card_image = ui::AddPanel(root, "Image", {0, 0}, {1000, 1560});
  Node* card = &card_image->node();
  Node* title = &ui::AddLabel(card, "Title", "", {0, 715}, {700, 100},
                              {.size = 60, .color = kDark, .bold = true})
                     ->node();
  title->AddComponent<LocalizedText>(1511, "Lucky wheel");
  auto* outline = title->AddComponent<OutlineEx2>();
  outline->SetOutlineColor(Color::Rgba(255, 206, 84));
  outline->SetOutlineWidth(4);
  // A ticker under the title, clipped to its strip.
  Image* strip =
      ui::AddImage(card, "Ticker", "white", {0, 615}, {860, 70}, {0.4f, 0.2f, 0.1f, 0.2f});
  strip->set_raycast_target(false);
  strip->node().AddComponent<RectMask>();
  ui::AddLabel(&strip->node(), "Text", "", {450, 0}, {900, 70},
               {.size = 38, .color = kDark, .wrap = false})
      ->node()
      .AddComponent<LocalizedText>(1520, "Watch a video and spin: a prize on every turn!");
  strip->node().AddComponent<ToolTip>();
  Image* wheel = ui::AddImage(card, "wheel", "wheel", {0, kWheelY}, {kWheelSize, kWheelSize});
  for (int i = 0; i < kSectors; ++i) {
    // Sector i sits 36·i degrees clockwise of the pointer, so a turn of 36·i brings it under.
    const float angle = 90.f - kSectorDegrees * static_cast<float>(i);
    // Sector 0 stands at 90 degrees, at (0, 290) right under the pointer; sector 1 stands at 54
    // degrees, at about (170, 235), to its right.
    const float rad = angle * kPi / 180.f;
    Node* sector =
        ui::AddGroup(&wheel->node(), "Sector" + std::to_string(i),
                     {kSectorRadius * std::cos(rad), kSectorRadius * std::sin(rad)}, {170, 220});
    // The tilt is -36 * i degrees, which turns the sector's own y axis outwards, as the name and
    // picture offsets above expect.
    sector->set_local_rotation(angle - 90.f);
    ui::AddImage(sector, "Picture", "star", kPictureAt, kPictureBox);
    ui::AddLabel(sector, "Name", "", kNameAt, kNameBox, {.size = 26, .color = kDark, .bold = true});
  }
  // The cap and the pointer are children of the card and not of the wheel, so they stay still
  // while it turns. They are added after it.
  ui::AddImage(card, "WheelCenter", "wheel_center", {0, kWheelY}, {180, 180});
  ui::AddImage(card, "Pointer", "wheel_pointer", {0, kWheelY + kWheelSize / 2 + 10}, {110, 130});
  Button* buy = ui::AddButton(card, "BuyPlay", "button_green", "", {0, -530}, {560, 160});
  ui::AddLabel(&buy->node(), "Text", "", {0, 4}, {540, 150}, {.size = 50, .bold = true});
  // The spin button shines.
  buy->node().AddComponent<SetFlowTexMaterial>();
  ui::AddButton(card, "closeButton", "button_red", "X", {440, 720}, {110, 110});

  Node* window = ui::Screen(root, "rewardWindow");
  ui::AddDim(window);
  ui::AddPanel(window, "Box", {0, 0}, {800, 760});
  // Slow rays turning behind the prize.
  Image* rays = ui::AddImage(window, "Rays", "rays", {0, 120}, {420, 420});
  rays->set_raycast_target(false);
  auto* turning = rays->node().AddComponent<RotateAni>();
  turning->_RotateDir = RotateAni::RotateDir::Z;
  turning->Speed = 0.1f;
  ui::AddImage(window, "Picture", "star", {0, 120}, {200, 200});
  ui::AddLabel(window, "RewardText", "", {0, -90}, {700, 160},
               {.size = 50, .color = kDark, .bold = true});
  Button* close = ui::AddButton(window, "Close", "button_yellow", "", {0, -280}, {400, 140});
  ui::AddLabel(&close->node(), "Label", "", {0, 4}, {380, 130}, {.size = 54, .bold = true})
      ->node()
      .AddComponent<LocalizedText>(1507, "OK");
  window->SetActive(false);
  // Both are left by their buttons or the back key; while the wheel turns its cross is blocked,
  // and so is the key.
  ui::MakeModal(root, "Image/closeButton");
  ui::MakeModal(window, "Close");

  // Hidden first: the wheel fills itself when it is shown, not while it is built.
  root->SetActive(false);
  auto* spin = root->AddComponent<BonusSpin>();
  // The link is set only after AddComponent, so code that runs while the component is being added
  // must not use it; OnCreate and OnEnable do not.
  spin->link_ = &link;
  return spin;
}

void BonusSpin::OnCreate() {
  Node& card = node().Get("Image");
  wheel_ = &card.Get("wheel");
  buy_play_ = &card.Get("BuyPlay").Require<Button>();
  button_text_ = &card.Get("BuyPlay/Text");
  close_ = &card.Get("closeButton").Require<Button>();
  reward_window_ = &node().Get("rewardWindow");
  reward_picture_ = &reward_window_->Get("Picture").Require<Image>();
  reward_text_ = &reward_window_->Get("RewardText");
  // Added in index order, so boosts[i] is the node for sectors_[i] and for the server's record i.
  for (int i = 0; i < kSectors; ++i) boosts.push_back(&wheel_->Get("Sector" + std::to_string(i)));
  buy_play_->on_click().AddListener(this, [this] { StartSpin(); });
  close_->on_click().AddListener(this, [this] { node().SetActive(false); });
  reward_window_->Get("Close").Require<Button>().on_click().AddListener(
      this, [this] { CloseRewardPanel(); });
}

void BonusSpin::OnEnable() { RefreshInterface(); }

// With counts of 3 and 10 the label reads "Start now(3/10)". The figures come from UserData at the
// time of the call, so it has to be called again after they change.
void BonusSpin::RefreshButtonLabel() {
  ui::SetLabelText(*button_text_, Localization::Get(141, "Start now") + "(" +
                                      std::to_string(UserData::luckyCount()) + "/" +
                                      std::to_string(UserData::luckyRoundDiskCount()) + ")");
}

void BonusSpin::SetButtonsUsable(bool usable) {
  buy_play_->set_interactable(usable);
  close_->set_interactable(usable);
}

// Brings the screen back to its resting state each time it is shown: wheel at 0, prize window
// hidden, buttons usable, sectors read afresh.
void BonusSpin::RefreshInterface() {
  // Hiding the screen ends its routines: whatever was on its way is over.
  busy_ = false;
  wheel_->set_local_rotation(0);
  reward_window_->SetActive(false);
  RefreshButtonLabel();
  SetButtonsUsable(true);
  sectors_.clear();
  const auto& records = UserData::truntables();
  const size_t count = records ? records->size() : 0;
  if (count < static_cast<size_t>(kSectors))
    LogError("wheel: " + std::to_string(count) + " sectors from the server, ten needed");
  // Covers all the holders even when the server sent fewer records, so that none keeps a prize
  // from an earlier showing. Only real records enter sectors_: with 7 of them its size is 7, and
  // StartSpin refuses to spin.
  for (int i = 0; i < kSectors; ++i) {
    Node& holder = *boosts[i];
    Sector sector;
    if (static_cast<size_t>(i) < count) {
      const truntable& r = (*records)[i];
      sector = {r.rewardType, r.rewardNum, r.rewardName};
      sectors_.push_back(sector);
    }
    holder.Get("Picture").Require<Image>().set_sprite(BuiltinPicture(sector.rewardType));
    ui::SetLabelText(holder.Get("Name"), sector.rewardName);
  }
  // Raised before the new downloads start, so pictures still on their way for an earlier fill are
  // recognised as outdated and dropped.
  ++fill_generation_;
  StartRoutine(LoadPictures(fill_generation_));
}

Routine BonusSpin::LoadPictures(uint64_t generation) {
  co_await WaitSeconds{kPictureDelaySeconds};
  // Read again after the wait, because the records may have been replaced or cleared in the
  // meantime.
  const auto& records = UserData::truntables();
  if (!records) co_return;
  const Ref<BonusSpin> self = this;
  for (size_t i = 0; i < records->size() && i < static_cast<size_t>(kSectors); ++i) {
    const std::string url = (*records)[i].image;
    if (url.empty()) continue;
    if (!IsWebAddress(url)) {
      LogWarn("wheel: sector picture " + std::to_string(i) + " is not a web address: " + url);
      continue;
    }
    // The answer can arrive after this routine has ended, or after the component is gone. The
    // callback therefore holds copies and a Ref instead of a bare this.
    world().http().Get(url, {}, [self, generation, i, url](const HttpResponse& response) {
      BonusSpin* spin = self.get();
      if (!spin || generation != spin->fill_generation_) return;
      // A reply that arrived can still carry an error status such as 404, so both are tested. On
      // any failure the built-in picture simply stays.
      if (!response.ok() || response.status >= 400) {
        LogWarn("wheel: sector picture " + std::to_string(i) + " failed: " + response.error);
        return;
      }
      std::string error;
      const auto picture = DecodeImage(reinterpret_cast<const uint8_t*>(response.body.data()),
                                       response.body.size(), &error);
      if (!picture) {
        LogWarn("wheel: sector picture " + std::to_string(i) + " unreadable: " + error);
        return;
      }
      Image& image = spin->boosts[i]->Get("Picture").Require<Image>();
      ShowPicture(image, *picture);
      // As large as its wedge's box allows, in its own proportions.
      const Vec2 native = image.SetNativeSize() ? image.node().size() : Vec2{};
      if (native.x > 0 && native.y > 0) {
        // The smaller ratio makes both sides fit: a 200 x 100 picture gets min(0.42, 0.84) and
        // becomes 84 x 42. Small ones are enlarged the same way, so 42 x 42 becomes 84 x 84.
        const float k = std::min(kPictureBox.x / native.x, kPictureBox.y / native.y);
        image.node().set_size(native * k);
      } else {
        image.node().set_size(kPictureBox);
      }
    });
  }
}

// The exact reason goes to the log; the player sees only a general line.
void BonusSpin::Refuse(const std::string& why) {
  LogError("wheel: spin refused: " + why);
  link_->ShowError(Localization::Get(1512, "The wheel is not ready, please try again later"));
}

void BonusSpin::StartSpin() {
  if (spinning()) return;
  if (sectors_.size() < static_cast<size_t>(kSectors)) {
    Refuse("only " + std::to_string(sectors_.size()) + " sectors shown");
    return;
  }
  // Set before the video starts. Each way out of the spin has to clear it again: no video, a
  // refused draw, a sector number out of range, or the end of the turn. A new exit that forgot to
  // would leave the wheel blocked until the screen is shown again.
  busy_ = true;
  VideoAds::ShowRewarded(
      this, [this] { StartRoutine(LoadRotaryResults()); },
      [this] {
        busy_ = false;
        link_->ShowError(VideoAds::NoVideoText());
      });
}

Routine BonusSpin::LoadRotaryResults() {
  // The last draw is forgotten first, so a refused spin cannot show it again.
  UserData::rotaryreward().reset();
  draw_ = link_->Send(this, Message::kGetLuckyReward, {.uuid = ServerLink::NewUuid()});
  co_await draw_.Ended();
  if (!draw_.accepted()) {
    busy_ = false;
    co_return;
  }
  const auto& reward = UserData::rotaryreward();
  // The server numbers sectors from 1, so id 1 is sectors_[0]. A missing reward gives 0, which the
  // range test below catches together with numbers that are too large.
  const int id = reward ? reward->id : 0;
  if (id < 1 || id > static_cast<int>(sectors_.size())) {
    busy_ = false;
    // The server has drawn and credited a prize the wheel cannot point at: nothing turns, but
    // the player's figures are read again and the server's words (or a plain line) shown.
    LogError("wheel: the draw names sector " + std::to_string(id) + " of " +
             std::to_string(sectors_.size()) + "; the prize is shown without a turn");
    if (LocalData* local = LocalData::Instance()) local->SynchronousData();
    const std::string said = UserData::TurnTableMsg().value_or("");
    link_->ShowError(said.empty() ? Localization::Get(1154, "Your reward has been credited.")
                                  : said);
    co_return;
  }
  // The cross is blocked as well as the spin button, so the screen cannot be closed in the middle
  // of a turn; the completion callback frees both.
  SetButtonsUsable(false);
  world()
      .tweens()
      .Rotate(wheel_, StopAngle(wheel_->local_rotation(), id), kTurnSeconds)
      .SetEase(Ease::kOutQuad)
      .OnComplete([this, id] {
        // Runs when the wheel has stopped: the prize is shown and added to the local stock first,
        // then the player's figures are requested again and the label redrawn.
        SetButtonsUsable(true);
        CheckSpin(id - 1);
        if (LocalData* local = LocalData::Instance()) local->SynchronousData();
        RefreshButtonLabel();
        busy_ = false;
      });
}

// Takes an index counted from 0, not the server's number; the caller has already subtracted 1.
void BonusSpin::CheckSpin(int i) {
  if (i < 0 || static_cast<size_t>(i) >= sectors_.size()) {
    LogError("wheel: no sector " + std::to_string(i));
    return;
  }
  reward_window_->SetActive(true);
  // Taken from the sector itself, so the window shows the server's picture if it has arrived and
  // the built-in one otherwise.
  reward_picture_->set_sprite(boosts[i]->Get("Picture").Require<Image>().sprite());
  reward_picture_->SetNativeSize();
  ui::SetLabelText(*reward_text_, UserData::TurnTableMsg().value_or(""));
  const Sector& sector = sectors_[i];
  const BoostType kind = IntToEnum(sector.rewardType);
  if (kind != BoostType::kNone) ResourcesKeeper::Current().AddBoost(kind, sector.rewardNum);
}

void BonusSpin::CloseRewardPanel() {
  reward_window_->SetActive(false);
  // An interstitial follows whenever the count is even, and 0 counts as even.
  if (UserData::luckyCount() % 2 == 0) VideoAds::ShowInterstitial();
}

// Rounds the current angle down to a full turn, goes back kWholeTurns more and adds the sector's
// own angle. If kWholeTurns were 5, id 3 from angle 0 would give -1800 + 72 = -1728; from there
// the floor is -1800, and id 1 gives -3600. At most 324 is added, so with at least one whole turn
// the target lies below the start and the wheel keeps turning the same way.
float BonusSpin::StopAngle(float from, int id) {
  const float whole_turn = 360.f * std::floor(from / 360.f);
  return whole_turn - 360.f * kWholeTurns + kSectorDegrees * static_cast<float>(id - 1);
}

// Reads the index back from the angle: -1728 leaves -288, plus 360 is 72, and 72 / 36 = 2, the
// sector with id 3. The final modulo matters just short of a full turn, where 350 rounds to 10 and
// has to become 0.
int BonusSpin::SectorUnderPointer() const {
  float a = std::fmod(wheel_->local_rotation(), 360.f);
  if (a < 0) a += 360;
  return static_cast<int>(std::lround(a / kSectorDegrees)) % kSectors;
}

void InstallBonusSpin(Node* map_canvas, ServerLink& link) {
  Button* button = ui::AddButton(map_canvas, "WheelButton", "wheel", "", {420, 440}, {170, 170});
  ui::AddLabel(&button->node(), "Label", "", {0, -100}, {240, 60}, {.size = 34, .bold = true})
      ->node()
      .AddComponent<LocalizedText>(1511, "Lucky wheel");
  BonusSpin* spin = BonusSpin::Build(map_canvas, link);
  // WheelEntry sits on the button's node because its OnCreate looks for the Button there. The
  // wheel's own screen is still inactive at this point, so the opening routine belongs to a node
  // outside it.
  button->node().AddComponent<WheelEntry>(&spin->node(), link);
}

}  // namespace tb
