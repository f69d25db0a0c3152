#pragma once

#include <string>

#include "data/records.h"
#include "engine/component.h"
#include "net/request.h"
#include "ui/game_object_pool.h"

namespace tb {

class Button;
class Image;
class Node;
class ServerLink;

// One row of the tasks tab. Exactly one of its three buttons shows: Go (the task is not done:
// it opens the screen where it is done), Get (done and not claimed: a rewarded video, then the
// claim), or the claimed mark. A claim pressed again while its video or its message is pending
// is ignored; a video that brings no reward claims nothing; a refused claim keeps Get.
class DailyQuestEntry : public Component, public IResetable {
 public:
  static constexpr char kPoolKey[] = "dailytaskEntry";

  // The hidden row template "DailyTaskEntry" under `parent`: "QuestText", "RewardNumText",
  // "RewardIcon", "GoButton", "GetButton" and "NoButton".
  static Node* BuildTemplate(Node* parent, ServerLink& link);

  void SetData(const DailyTask& task);
  void jump();
  void showvido();
  void ResetGameObject() override;

  int taskId = 0;
  int jumpType = 0;
  int finished = 0;
  int received = 0;

  // Whether a video or a claim of this row is still on its way.
  bool claiming() const { return claiming_ || request_.pending(); }

 protected:
  void OnCreate() override;

 private:
  void ShowRewardIcon(const std::string& url);
  void ShowButtons(bool go, bool get, bool no);
  void Claim();
  Routine ClaimRoutine();
  Routine JumpRoutine(int jump_type);

  Node* quest_text_ = nullptr;
  Node* reward_num_text_ = nullptr;
  Button* go_button_ = nullptr;
  Button* get_button_ = nullptr;
  Node* no_button_ = nullptr;
  Image* reward_icon_ = nullptr;
  // The address of the server's picture of the reward (the coin until it arrives).
  std::string reward_icon_url_;
  ServerLink* link_ = nullptr;
  // The video is on.
  bool claiming_ = false;
  Request request_;
  Request jump_;
};

}  // namespace tb
