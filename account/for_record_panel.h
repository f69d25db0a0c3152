#pragma once

// The exchange history screen. The account screen builds it once with ForRecordPanel::Build
// under its canvas and, after its exchangeLog message (passed or refused: a refusal shows the
// records of the last good reply), calls Open(); each showing rebuilds the rows from
// UserData.forRecords. Close() (also the "Panel/Close" button) hides it.
//
// Layout: "ForRecordPanel/Panel" with the row template "ForRecord" (obj, hidden) and the list
// "List/Viewport/Content" (Parent); "NoData" says so when there is no record.

#include "engine/component.h"

namespace tb {

class Node;

class ForRecordPanel : public Component {
 public:
  static constexpr char kPoolKey[] = "ForRecord";

  static ForRecordPanel* Build(Node* parent);

  Node* obj = nullptr;
  Node* Parent = nullptr;
  Node* NoData = nullptr;

  void Open();
  void Close();
  bool IsShown() const;

  // Fills the rows (each showing).
  void gg();
  void ClearDatas();

 protected:
  void OnCreate() override;
};

}  // namespace tb
