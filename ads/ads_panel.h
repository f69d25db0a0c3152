#pragma once

#include "engine/component.h"

namespace tb {

class Button;
class Image;
class Node;

// The activity pictures pop-up: shows the downloaded activity pictures one after another. A
// picture whose activity has a link is a button that opens it in the browser (once per click,
// the link of the picture shown at that moment); the close button steps to the next picture and,
// after the last one, empties the picture list, clears its ready flag and hides the panel.
// The pictures and their ready flag are the loading canvas's (ActivityPictures, decoded as they
// arrive), the activities UserData's.
class AdsPanel : public Component {
 public:
  // Builds the layout under `parent` (a root when null): "AdsPanel" with "Shade", "Image",
  // "Image/Button" and "Close".
  static AdsPanel* Build(Node* parent = nullptr);

  // Shows picture `num` and sets up its link button.
  void Assignment();
  void ClickcloseButton();

  int num = 0;
  Image* image = nullptr;
  Button* button = nullptr;
  Button* close = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void OpenLink();
  size_t PictureCount() const;
};

}  // namespace tb
