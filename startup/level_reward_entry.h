#pragma once

#include "data/records.h"
#include "engine/component.h"
#include "net/request.h"
#include "ui/game_object_pool.h"

namespace tb {

class Button;
class Node;
class ServerLink;

// One step of the level reward ladder in the daily panel's second tab. The first step is
// claimed at once, every other one after a rewarded video. After the claim the panel shows the
// reward message; closing it slides this row out of the list. A claim pressed again while its
// video or its message is pending is ignored.
class LevelRewardEntry : public Component, public IResetable {
 public:
  static constexpr char kPoolKey[] = "levelrewardEntry";

  // The hidden row template "LevelRewardEntry" under `parent`: "rewardNameText",
  // "RewardNumText", "RewardIconImage" and "JumpButton" (caption "JumpButton/Text").
  static Node* BuildTemplate(Node* parent, ServerLink& link);

  void SetData(const UserGameLevelReward& step);
  void getreward();
  void showvido();
  void ResetGameObject() override;

  int gameLevle = 0;
  int TheNumberOfSeat = 0;
  bool claiming() const { return claiming_ || request_.pending(); }

 protected:
  void OnCreate() override;

 private:
  Routine ClaimRoutine();

  Node* reward_name_text_ = nullptr;
  Node* reward_num_text_ = nullptr;
  Node* button_text_ = nullptr;
  Button* jump_button_ = nullptr;
  ServerLink* link_ = nullptr;
  // The video is on.
  bool claiming_ = false;
  Request request_;
};

}  // namespace tb
