#pragma once

// The activity pop-up's pictures: one per activity of the last "/userCenter/appActivities"
// reply, decoded as they arrive and registered as sprites of the running world (so they outlive
// scene loads), in activity order whatever order the downloads finish in. The pop-up shows
// them one after another and empties the list when the player has seen the last one.
//
// Ready (Isreday) only when every activity has its picture: an activity whose download failed,
// or whose bytes are not a picture, keeps the list not ready, and the pop-up is not offered.

#include <optional>
#include <string>
#include <vector>

namespace tb {

struct ActivityPicture {
  std::string sprite;  // the Image sprite name of the decoded picture
  int width = 0;
  int height = 0;
};

class ActivityPictures {
 public:
  // The running world's list.
  static ActivityPictures& Current();

  // The picture of activity `index` arrived. `downloads` are the encoded bytes of every
  // activity of the reply, in activity order, empty where none arrived yet: an activity whose
  // bytes are gone belongs to an earlier reply, and its picture goes. Bytes that are not a PNG
  // or JPEG picture are logged and leave that activity without a picture.
  void Arrived(int index, const std::vector<std::string>& downloads);
  // Empties the list (the pop-up was seen to the end) and frees the pictures.
  void Clear();

  // In activity order; none where no picture arrived.
  const std::vector<std::optional<ActivityPicture>>& images() const { return images_; }
  bool Isreday() const { return isreday_; }

 private:
  void Reset(size_t count);

  std::vector<std::optional<ActivityPicture>> images_;
  bool isreday_ = false;
};

}  // namespace tb
