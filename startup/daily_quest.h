#pragma once

#include "engine/component.h"
#include "engine/routine.h"
#include "net/request.h"

namespace tb {

class Button;
class Node;
class ServerLink;
class Text;

// The daily panel: the tasks tab and the level reward ladder tab, rows made through the object
// pool, and the reward message shown after a claim. One per map; reachable through `instance`
// while it exists.
class DailyQuest : public Component {
 public:
  enum Task { kDailyQuest = 0, kLevelRewad = 1 };
  static constexpr float kRowStep = 320;

  // The panel "DailyQuest" under `parent`, hidden: "Box", "button1" and "button2" (the tabs,
  // each with "Picture" and "Text"), the list "List" with the rows' container
  // "List/Viewport/Content", "NoData", "CloseButton", "CloseButton2", "rewardpanel" (with
  // "Box/rewardText" and "Box/Ok"), and the two hidden row templates.
  static DailyQuest* Build(Node* parent, ServerLink& link);
  static DailyQuest* instance();

  // 1: the tasks tab; any other value: the ladder tab. Fills it once its message is accepted.
  void ClickButton(int num);
  void CreateRecords(int a);
  void ClearDatas();
  void DestroyLevelReward(int i);
  void Open(int num);
  void Close();
  void ShowReward(const std::string& text);

  bool IsOpen() const;
  Node& Center() const { return *parent_; }
  int task = kDailyQuest;
  int Num = 0;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Routine FillRoutine(int num);
  Routine DestroyRoutine();
  void CloseReward();
  void PlaceRows();

  Node* panel_ = nullptr;
  Node* parent_ = nullptr;
  Node* no_data_ = nullptr;
  Node* daily_template_ = nullptr;
  Node* level_template_ = nullptr;
  Node* reward_panel_ = nullptr;
  Node* reward_text_ = nullptr;
  Button* tab1_ = nullptr;
  Button* tab2_ = nullptr;
  Button* close_ = nullptr;
  Button* close2_ = nullptr;
  RoutineHandle fill_;
  ServerLink* link_ = nullptr;
  Request fill_request_;
};

// The map's entry to the daily rewards: the daily panel, the sign-in dialog, and the buttons
// "DailyTaskButton" (shown when the player record allows invitations) and "RedPacketButton"
// (the level rewards waiting, shown while the ladder is offered) on `map_canvas`. The sign-in
// dialog opens at once when the start-up found today's sign-in due.
void InstallRewardScreens(Node* map_canvas, ServerLink& link);

}  // namespace tb
