#pragma once

// Finds and reads the level files, and deals a level's starting board.
//
//  - Levels are numbered 1..kLastLevel. Asked for a level above kLastLevel the loader gives no
//    level and the status kBeyondLastLevel: the caller tells the player text no. 160 ("Stay
//    tuned for more levels", StayTunedText()). Below 1: kNoSuchLevel.
//  - Level N is the asset "Levels/Level_N", the file <assets>/levels/Level_N.json.
//  - A file that is missing, is not JSON, holds members of the wrong type or values that make no
//    level (sizes, colours, limits, stars, holes, bombs out of range, an unknown goal or blocker;
//    another level's number), or
//    whose shape admits no starting board, is refused: status kDamaged (kMissing for no file)
//    and an error that names the asset and the file. Nothing is thrown; the error is logged.

#include <optional>
#include <string>
#include <string_view>

#include "common/level_count.h"
#include "kit/board/board.h"
#include "kit/level/level_data.h"

namespace tb {

class LevelLoader {
 public:
  static constexpr int kLastLevel = kLevelCount;
  static constexpr int kStayTunedTextNumber = 160;

  enum class Status { kLoaded, kBeyondLastLevel, kNoSuchLevel, kMissing, kDamaged };

  struct Result {
    Status status = Status::kDamaged;
    std::optional<LevelData> data;
    std::optional<board::Board> board;  // the starting board, dealt from the level's seed
    std::string error;                  // empty when loaded

    bool ok() const { return status == Status::kLoaded; }
  };

  // "Levels/Level_12".
  static std::string AssetName(int level);
  // The file of a level under the asset folder.
  static std::string FilePath(int level);

  static Result Load(int level);
  // The same from a file's text; `source` names the file in errors.
  static Result Parse(std::string_view text, int level, std::string_view source);
  // The starting board of valid level data: holes cut, blockers set, pieces dealt without a
  // match and with a move, bombs and the first items placed. None when the shape admits no such
  // board.
  static std::optional<board::Board> DealBoard(const LevelData& data);

  // Text no. 160 in the player's language, for a level beyond the last one.
  static std::string StayTunedText();
  // What the player is told when a level's file is missing or cannot be read.
  static std::string UnreadableText(int level);
};

}  // namespace tb
