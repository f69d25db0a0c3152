#pragma once

// One row of the shop: a video entry (a rewarded video for coins or gold bars, up to the
// server's allowance), the special offer (settled by the server for gold bars) or a store
// product (bought through the purchase service). The row's node is a copy of the shop's
// template made by the object pool, so every SetData starts by dropping the click listeners
// of the row's earlier use.

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "net/request.h"

namespace tb {

class Button;
class Image;
class Node;
class ServerLink;
struct Commodity;
struct GoogleGoods;
struct shopGoodsInfo;

// Where the pieces of a video reward fly: the map's coin and gold bar counters. Unset over a
// level, where there are none: the pieces fade where they burst.
struct ShopFlights {
  Ref<Node> coins;
  Ref<Node> gold_bars;
};

class StoreItems : public Component {
 public:
  // Reward kinds of a row; a store product keeps its catalogue priceType instead.
  static constexpr int kCoinVideo = 1;
  static constexpr int kGoldBarVideo = 2;
  static constexpr int kSpecialOffer = 3;

  // The hidden template "ShopItem" under `parent`: "RewardImage", "RewardText",
  // "Button" (caption "Button/Text", badge "Button/VediosImage").
  static Node* BuildTemplate(Node* parent, ServerLink& link, const ShopFlights& flights);

  int videoNum = 0;
  int videoCount = 0;
  int type = 0;
  int rewardType = 0;
  std::string goodsId;
  // The product's picture address (store products); empty for the other kinds.
  std::string goodsImage;

  Ref<Button> button;
  Ref<Node> rewardText;
  Ref<Image> rewardImage;
  Ref<Node> buttonText;
  Ref<Image> VediosImage;
  // Where flying pieces are placed; the row itself when unset.
  Ref<Node> Parent;

  void SetData(const Commodity& commodity);
  void SetData3(const shopGoodsInfo& goods);
  void SetData2(const GoogleGoods& goods);

  void send();
  void send2();
  void buy();
  void showADS();
  // A burst of coins or gold bars flying to the map's counter.
  void PlayAnimation();
  const ShopFlights& flights() const { return flights_; }

 protected:
  void OnCreate() override;

 private:
  void FindParts();
  void ShowAllowance();
  // The product picture replaces the built-in coin once it arrives (GetIconImage).
  void GetIconImage();
  Routine SendWatchStoreVideo();
  Routine SendBugCoins();
  Routine whitUserData();
  void Burst(int kind);
  void Ani2(Node* piece, int index, int angle, int kind);

  // Counts the fills of this row: a download started for an earlier fill no longer applies.
  uint64_t fill_ = 0;
  ServerLink* link_ = nullptr;
  ShopFlights flights_;
  Request request_;
};

}  // namespace tb
