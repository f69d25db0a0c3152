#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "kit/resources/boost_type.h"
#include "net/request.h"

namespace tb {

class Button;
class Image;
class Node;
class ServerLink;

// The lucky wheel: ten sectors named by the server, a spin paid by a rewarded video, the
// server's draw, a five-second turn that eases out with the drawn sector under the pointer, and
// the reward window. The sector pictures named by the server are downloaded (http and https
// only) and shown as they arrive; a failed one leaves the built-in picture.
//
// A spin is refused, with a notice and an error logged, while the wheel holds fewer than ten
// sectors or when the server's draw names no sector shown; nothing is credited then. A spin
// pressed again while its video, its message or its turn is pending is ignored.
class BonusSpin : public Component {
 public:
  static constexpr int kSectors = 10;
  static constexpr float kSectorDegrees = 36;
  static constexpr double kTurnSeconds = 5;
  // Whole turns of every spin, the player's clockwise (negative angles).
  static constexpr int kWholeTurns = 6;

  // "BonusSpin" under `parent`, hidden: "Image" (the card) with "wheel" (holding "Sector0" ..
  // "Sector9", each with "Picture" and "Name"), "Pointer", "BuyPlay" (caption "BuyPlay/Text")
  // and "closeButton"; and "rewardWindow" with "Picture", "RewardText" and "Close".
  static BonusSpin* Build(Node* parent, ServerLink& link);

  // The angle a turn from the wheel's angle `from` ends at for the drawn sector id (1 to 10):
  // from the whole turn the wheel stands in, six whole turns clockwise plus the sector's angle,
  // so every spin turns forward, however the one before it ended.
  static float StopAngle(float from, int id);
  static BoostType IntToEnum(int num);

  void RefreshInterface();
  void StartSpin();
  void CheckSpin(int i);
  void CloseRewardPanel();

  bool spinning() const { return busy_ || draw_.pending(); }
  Node& wheel() const { return *wheel_; }
  // The sector under the pointer, from the wheel's angle.
  int SectorUnderPointer() const;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  struct Sector {
    int rewardType = 0;
    int rewardNum = 0;
    std::string rewardName;
  };
  Routine LoadRotaryResults();
  Routine LoadPictures(uint64_t generation);
  void RefreshButtonLabel();
  void SetButtonsUsable(bool usable);
  void Refuse(const std::string& why);

  Node* wheel_ = nullptr;
  Button* buy_play_ = nullptr;
  Button* close_ = nullptr;
  Node* button_text_ = nullptr;
  Node* reward_window_ = nullptr;
  Image* reward_picture_ = nullptr;
  Node* reward_text_ = nullptr;
  std::vector<Node*> boosts;
  std::vector<Sector> sectors_;
  // A fill's pictures belong to it: a later fill makes earlier downloads land nowhere.
  uint64_t fill_generation_ = 0;
  // From the press to the end of the turn (the video, the draw, the turn).
  bool busy_ = false;
  ServerLink* link_ = nullptr;
  Request draw_;
};

// The map's wheel button "WheelButton" on `map_canvas` and the wheel above the map. The button
// asks for the sectors and opens the wheel once they are accepted.
void InstallBonusSpin(Node* map_canvas, ServerLink& link);

}  // namespace tb
