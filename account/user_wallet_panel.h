#pragma once

// The wallet screen. The account screen builds it once with UserWalletPanel::Build under its
// canvas and, once its cashLogHistory and MyWallet messages have passed, calls Open(); each
// showing rebuilds the totals and the rows from UserData. Close() (also the "Panel/Close"
// button) hides it; the account screen may add its own listener to that button to show its
// first page again.
//
// Layout: "UserWalletPanel/Panel" with "Goldtext", "todaygold", "addupgold", "NoData", the row
// template "InformationCase" (hidden) and the list "List/Viewport/Content" (obj).

#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace tb {

class Node;
class Text;

// The card every account list screen is drawn on: a root named `name` (a full-screen child of
// `parent`, or a canvas of its own when `parent` is null) holding a dim layer and "Panel" with
// a localised "Title" and a "Close" button. Returns the panel; the root starts hidden.
Node* BuildAccountCard(Node* parent, std::string name, int title_number, std::string title_text,
                       Vec2 size);
// Binds the card's "Panel/Close" button of `screen` (a component on the card's root) to hiding
// the root.
void BindCardClose(Component& screen);

class UserWalletPanel : public Component {
 public:
  static constexpr char kPoolKey[] = "InformationCase";

  static UserWalletPanel* Build(Node* parent);

  Text* Goldtext = nullptr;
  Text* todaygold = nullptr;
  Text* addupgold = nullptr;
  Node* InformationCase = nullptr;
  Node* obj = nullptr;
  Node* NoData = nullptr;

  void Open();
  void Close();
  bool IsShown() const;

  void RefreshTheInterface();
  void ClearDatas();

 protected:
  void OnCreate() override;
};

}  // namespace tb
