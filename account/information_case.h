#pragma once

#include "engine/component.h"
#include "ui/game_object_pool.h"

namespace tb {

class Node;
class Text;
struct UserWallet;

// One line of the cash log on the wallet screen: the amount, the server's remark and its time,
// each shown exactly as the server wrote it.
class InformationCase : public Component, public IResetable {
 public:
  // The row template "InformationCase" under `parent`, hidden: "rewardNumtext", "remarkText"
  // and "timetext".
  static Node* BuildTemplate(Node* parent);

  Text* rewardNumtext = nullptr;
  Text* remarkText = nullptr;
  Text* timetext = nullptr;

  void SetData(const UserWallet& data);
  void ResetGameObject() override;

 protected:
  void OnCreate() override;
};

}  // namespace tb
