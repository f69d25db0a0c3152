#pragma once

#include <string>

#include "engine/component.h"
#include "ui/game_object_pool.h"

namespace tb {

class Button;
class Image;
class Node;
class Text;
struct contactUsWays;

// Downloads the picture at `url` into `area` (http and https only; an empty address fetches
// nothing). Until it arrives, and when it fails or is no picture, the area keeps what it
// shows. `opaque_white`: the area's tint becomes opaque white once the picture is in.
void DownloadPictureInto(Image& area, const std::string& url, bool opaque_white);

// One way to reach support on the contact screen: its name, and a press that opens its link in
// the browser (http and https only; any other link is refused with a notice).
class ContacUsStrip : public Component, public IResetable {
 public:
  // The row template "contacus" under `parent`, hidden: "image", "icon", "waysName" and
  // "button".
  static Node* BuildTemplate(Node* parent);

  Text* waysName = nullptr;
  std::string waysUrl;
  Button* button = nullptr;
  Image* image = nullptr;
  Image* icon = nullptr;

  void SetData(const contactUsWays& data);
  void ResetGameObject() override;

 protected:
  void OnCreate() override;

 private:
  void OpenWay();
};

}  // namespace tb
