#pragma once

// The language choice: Chinese or English. The settings and pause menus build it once with
// LanguagePanel::Build under their canvas and call Open(). A switch loads the other table
// (which stores "Language" and "languageCode"), so every shown text changes at once and every
// later request carries the new "languageCode" header. The panel stays open after a switch;
// Close() (also "Panel/Close") hides it.
//
// Layout: "LanguagePanel/Panel" with the buttons "button1" (Chinese) and "button2" (English),
// each with its label "text1" / "text2".

#include "engine/component.h"

namespace tb {

class Image;
class Node;
class Text;

class LanguagePanel : public Component {
 public:
  static LanguagePanel* Build(Node* parent);

  Image* button1 = nullptr;
  Image* button2 = nullptr;
  Text* text1 = nullptr;
  Text* text2 = nullptr;

  void Open();
  void close();
  bool IsShown() const;

  void changeLanguageCha();
  void changeLanguageEng();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void Mark(bool chinese);
};

}  // namespace tb
