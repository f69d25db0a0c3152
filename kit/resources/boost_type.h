#pragma once

#include <cstdint>

namespace tb {

// The boost kinds, numbered as the server and the saved choices number them.
enum class BoostType : int32_t {
  kExtraMoves = 0,
  kPackages = 1,
  kStripes = 2,
  kExtraTime = 3,
  kBomb = 4,
  kMulticolorCandy = 5,
  kFreeMove = 6,
  kExplodeArea = 7,
  kMarmalade = 8,
  kGold = 9,
  kGoldBar = 10,
  kNone = 11,
};

inline constexpr int kBoostTypeCount = 12;

}  // namespace tb
