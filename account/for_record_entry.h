#pragma once

#include "engine/component.h"

namespace tb {

class LocalizedText;
class Node;
class Text;
struct ForRecord;

// One exchange request on the history screen: the voucher's price and name, the time, the
// server's description and the progress (under review, failed, done) in the chosen language.
// Texts from the server are shown as they came. A progress value the client does not know
// leaves the line as it was.
class ForRecordEntry : public Component {
 public:
  // The row template "ForRecord" under `parent`, hidden: "rewardText", "wxText", "timeText",
  // "scheduleText" and "instructionsText".
  static Node* BuildTemplate(Node* parent);

  Text* rewardText = nullptr;
  Text* wxText = nullptr;
  Text* timeText = nullptr;
  Text* scheduleText = nullptr;
  Text* instructionsText = nullptr;

  void SetData(const ForRecord& str);

 protected:
  void OnCreate() override;

 private:
  LocalizedText* schedule_ = nullptr;
};

}  // namespace tb
