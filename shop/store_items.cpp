/*
 * Runs one row of the shop: a fill with SetData, SetData2 or SetData3 writes the labels and
 * pictures and ties the button to one path. A video entry goes through send and a rewarded video,
 * the special offer through send2, and a store product through buy to Store. The first two share
 * request_, so one claim is out at a time, and once accepted they end in a burst of pieces and a
 * delayed refresh of the player's data. A row is filled again and again, so fill_ tells a late
 * picture download that its product has left.
 */
#include "shop/store_items.h"

#include <cmath>
#include <random>
#include <string>
#include <utility>

#include "data/local_data.h"
#include "data/records.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "shop/store.h"
#include "ui/picture_download.h"
#include "ui/video_ads.h"

namespace tb {
namespace {}  // namespace

// The child names are what FindParts looks up, so a name changed here must change there too.
Node* StoreItems::BuildTemplate(Node* parent, ServerLink& link, const ShopFlights& flights) {
  Image* row = ui::AddImage(parent, "ShopItem", "panel_inset", {0, 0}, {900, 170});
  Node* node = &row->node();
  ui::AddImage(node, "RewardImage", "glodcoin", {-360, 0}, {120, 120})->set_raycast_target(false);
  ui::AddLabel(node, "RewardText", "", {-90, 0}, {380, 120},
               {.size = 46, .color = Color::Rgba(102, 62, 30), .bold = true});
  Button* button =
      ui::AddButton(node, "Button", "button_green", " ", {270, 0}, {300, 120}, {.font_size = 44});
  ui::AddImage(&button->node(), "VediosImage", "icon_video", {-112, 4}, {56, 56})
      ->set_raycast_target(false);
  auto* items = node->AddComponent<StoreItems>();
  items->link_ = &link;
  items->flights_ = flights;
  node->SetActive(false);
  return node;
}

void StoreItems::OnCreate() { FindParts(); }

void StoreItems::FindParts() {
  Node& self = node();
  button = &self.Get("Button").Require<Button>();
  rewardText = &self.Get("RewardText");
  rewardImage = &self.Get("RewardImage").Require<Image>();
  buttonText = &self.Get("Button/Text");
  VediosImage = &self.Get("Button/VediosImage").Require<Image>();
}

// Dropping the old listener first means a reused row never acts for its earlier entry, even when
// an unknown kind returns early.
void StoreItems::SetData(const Commodity& commodity) {
  button->on_click().RemoveAllListeners();
  ++fill_;
  goodsImage.clear();
  rewardType = commodity.rewardType;
  // A kind the shop does not know leaves the row inert rather than guessing its reward.
  if (rewardType != kCoinVideo && rewardType != kGoldBarVideo) return;
  type = commodity.type;
  videoCount = commodity.videoCount;
  videoNum = commodity.videoNum;
  ui::SetLabelText(*rewardText, commodity.rewardName);
  ShowAllowance();
  VediosImage->node().SetActive(true);
  // Sprite, place and size go back to the template's values, since the same row may last have
  // shown the special offer's larger gold bar badge.
  VediosImage->set_sprite("icon_video");
  VediosImage->node().set_local_position({-112, 4, 0});
  VediosImage->node().set_size({56, 56});
  rewardImage->set_sprite(rewardType == kGoldBarVideo ? "goldbar" : "glodcoin");
  button->on_click().AddListener(this, [this] { send(); });
}

// With the fallback text, 2 videos watched out of 5 reads "Free:2/5"; the count goes up to the
// limit, not down.
void StoreItems::ShowAllowance() {
  ui::SetLabelText(*buttonText,
                   Localization::Format(Localization::Get(149, "Free:{0}/{1}"),
                                        {std::to_string(videoCount), std::to_string(videoNum)}));
  buttonText->set_local_position({26, 4, 0});
}

void StoreItems::SetData3(const shopGoodsInfo& goods) {
  button->on_click().RemoveAllListeners();
  ++fill_;
  goodsImage.clear();
  VediosImage->node().SetActive(true);
  VediosImage->set_sprite("goldbar");
  // The picture's own size would cover the price: the badge keeps the button's scale.
  VediosImage->node().set_size({84, 62});
  VediosImage->node().set_local_position({-85, 0, 0});
  rewardType = kSpecialOffer;
  type = goods.type;
  ui::SetLabelText(*rewardText, goods.goodsName);
  ui::SetLabelText(*buttonText, std::to_string(goods.goodsPrice));
  buttonText->set_local_position({10, -0.8f, 0});
  rewardImage->set_sprite("glodcoin");
  button->on_click().AddListener(this, [this] { send2(); });
}

// Here rewardType holds the catalogue's priceType, whose 2 equals kGoldBarVideo, so rewardType
// alone does not tell a product from a gold bar video.
void StoreItems::SetData2(const GoogleGoods& goods) {
  button->on_click().RemoveAllListeners();
  VediosImage->node().SetActive(false);
  rewardType = goods.priceType;
  goodsId = goods.goodsId;
  ++fill_;
  goodsImage = goods.goodsImage;
  ui::SetLabelText(*rewardText, goods.goodsName);
  ui::SetLabelText(*buttonText, goods.goodsPrice);
  buttonText->set_local_position({6, -0.8f, 0});
  rewardImage->set_sprite("glodcoin");
  // Comes after fill_ and goodsImage are set, because the download captures the one and reads the
  // other.
  GetIconImage();
  button->on_click().AddListener(this, [this] { buy(); });
}

// The address is asked for through a callback that compares fills: a download begun at fill 4 gets
// no address once the row is at fill 5 or gone.
void StoreItems::GetIconImage() {
  const Ref<StoreItems> self = this;
  const uint64_t fill = fill_;
  // Tried again after a failure while the row is shown; the coin stays meanwhile.
  DownloadPicturesFromUrl(this,
                          {.url =
                               [self, fill] {
                                 const StoreItems* row = self.get();
                                 return row && row->fill_ == fill ? row->goodsImage : std::string();
                               }},
                          rewardImage);
}

// At 4 of 5 the video plays; at 5 of 5 only the notice appears.
void StoreItems::send() {
  if (request_.pending()) return;
  if (videoCount < videoNum) {
    showADS();
  } else {
    link_->ShowError(Localization::Get(158, "Free video runs out"));
  }
}

void StoreItems::showADS() {
  // A video closed before its end counts as none: no reward, the no-video notice.
  VideoAds::ShowRewarded(
      this, [this] { StartRoutine(SendWatchStoreVideo()); },
      [this] { link_->ShowError(VideoAds::NoVideoText()); });
}

void StoreItems::send2() {
  // A second press while the offer is on its way is ignored: it would be settled twice.
  if (request_.pending()) return;
  StartRoutine(SendBugCoins());
}

// A missing store and one still initialising give the same notice, and nothing is bought.
void StoreItems::buy() {
  Store* store = Store::Existing();
  if (store && store->InitFinish) {
    store->BuyProductID(goodsId);
  } else {
    link_->ShowError(
        Localization::Get(162, "Initialization is not completed, please log in to the game again"));
  }
}

// The count rises only after the server accepts, so a refused or failed claim uses up none of the
// allowance shown.
Routine StoreItems::SendWatchStoreVideo() {
  request_ =
      link_->Send(this, Message::kGameVideoReward, {.type = type, .uuid = ServerLink::NewUuid()});
  co_await request_.Ended();
  if (!request_.accepted()) co_return;
  ++videoCount;
  ShowAllowance();
  PlayAnimation();
  StartRoutine(whitUserData());
}

// Sends the same message as a video claim; the entry's type is what sets them apart, and no
// allowance changes.
Routine StoreItems::SendBugCoins() {
  request_ =
      link_->Send(this, Message::kGameVideoReward, {.type = type, .uuid = ServerLink::NewUuid()});
  co_await request_.Ended();
  if (!request_.accepted()) co_return;
  PlayAnimation();
  StartRoutine(whitUserData());
}

// The refresh is asked for while a burst is still in the air: its first piece goes at 1.2 seconds.
Routine StoreItems::whitUserData() {
  co_await WaitSeconds{1};
  if (LocalData* local = LocalData::Instance()) local->SynchronousData();
}

// Burst knows coins and gold bars only, so the special offer is passed on as coins.
void StoreItems::PlayAnimation() {
  // Type 6 is the server's entry that grants nothing to fly.
  if (rewardType == kSpecialOffer) {
    Burst(kCoinVideo);
  } else if ((rewardType == kCoinVideo || rewardType == kGoldBarVideo) && type != 6) {
    Burst(rewardType);
  }
}

void StoreItems::Burst(int kind) {
  static std::mt19937 random{std::random_device{}()};
  const int n = std::uniform_int_distribution<int>(5, 8)(random);
  // Whole degrees: 7 pieces stand 51 apart, which leaves 54 between the last and the first.
  const int angle = 360 / n;
  Node* parent = Parent ? Parent.get() : &node();
  for (int i = 0; i < n; ++i) {
    Image* piece = ui::AddImage(parent, "Piece" + std::to_string(i),
                                kind == kGoldBarVideo ? "goldbar" : "glodcoin", {0, 0}, {110, 110});
    piece->set_raycast_target(false);
    Node* p = &piece->node();
    p->set_local_scale({0.5f, 0.5f, 1});
    p->set_local_rotation(static_cast<float>(i * angle));
    Ani2(p, i, angle, kind);
  }
}

// Sine gives x and cosine y, so piece 0 goes straight up and the rest follow clockwise: with 6
// pieces, piece 1 lands near (173, 100).
void StoreItems::Ani2(Node* piece, int index, int angle, int kind) {
  constexpr double kPi = 3.14159265358979323846;
  const double theta = index * angle * kPi / 180;
  TweenManager& tweens = world().tweens();
  Sequence seq = tweens.NewSequence(piece);
  seq.Append(tweens.MoveLocal(
      piece,
      {static_cast<float>(200 * std::sin(theta)), static_cast<float>(200 * std::cos(theta)), 0},
      0.5));
  const Node* counter = (kind == kGoldBarVideo ? flights_.gold_bars : flights_.coins).get();
  // Pieces leave one after another, piece 0 at 0.7 seconds and piece 7 at 1.05, each after its
  // half-second move outwards has ended.
  const double fly_at = 0.7 + 0.05 * index;
  // The map's counter may be missing (the shop over a level): the pieces fade where they are.
  if (counter) seq.Insert(fly_at, tweens.MoveWorld(piece, counter->world_position(), 0.5));
  // The piece may be gone before its time, hence the Ref; without a counter it is removed at the
  // same moment, from where it stands.
  Ref<Node> ref = piece;
  seq.InsertCallback(fly_at + 0.5, [ref] {
    if (Node* p = ref.get()) p->Destroy();
  });
}

}  // namespace tb
