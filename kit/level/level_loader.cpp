/*
 * Takes a level number to a dealt starting board in stages: Load() reads the file, Parse() turns
 * the text into a checked LevelData, and DealBoard() builds the board from it. Each stage runs
 * only when the one before succeeded. Failures in Load() and Parse(), except a level past the
 * last, go through Refuse(), so they are logged and carry neither data nor board.
 */
#include "kit/level/level_loader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fstream>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "kit/localization.h"

namespace tb {
namespace {

LevelLoader::Result Refuse(LevelLoader::Status status, std::string error) {
  // Logged before the string is moved into the result, since its content can't be relied on
  // afterwards.
  LogError(error);
  LevelLoader::Result result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

}  // namespace

std::string LevelLoader::AssetName(int level) { return "Levels/Level_" + std::to_string(level); }

std::string LevelLoader::FilePath(int level) {
  return AssetPath("levels/Level_" + std::to_string(level) + ".json");
}

std::string LevelLoader::StayTunedText() {
  return Localization::Get(kStayTunedTextNumber, "Stay tuned for more levels");
}

std::string LevelLoader::UnreadableText(int level) {
  return Localization::Format(
      Localization::Get(1153, "Level {0} cannot be opened: its file is missing or damaged."),
      {std::to_string(level)});
}

LevelLoader::Result LevelLoader::Load(int level) {
  // Filled in here instead of through Refuse(), so running past the last level is not logged as an
  // error.
  if (level > kLastLevel) {
    Result result;
    result.status = Status::kBeyondLastLevel;
    result.error = "level " + std::to_string(level) + " is beyond the last level (" +
                   std::to_string(kLastLevel) + ")";
    return result;
  }
  if (level < 1) return Refuse(Status::kNoSuchLevel, "no level " + std::to_string(level));
  const std::string path = FilePath(level);
  // Binary mode keeps the bytes as they are, so the offset in a parse error matches the file. An
  // empty file opens well and is refused later, by Parse(), as kDamaged.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Refuse(Status::kMissing, AssetName(level) + " (" + path + "): no such file");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), level, path);
}

LevelLoader::Result LevelLoader::Parse(std::string_view text, int level, std::string_view source) {
  const std::string where = AssetName(level) + " (" + std::string(source) + "): ";
  rapidjson::Document doc;
  // The length is passed because a string_view need not end in a null character.
  doc.Parse(text.data(), text.size());
  if (doc.HasParseError())
    return Refuse(Status::kDamaged, where + "not JSON (" +
                                        rapidjson::GetParseError_En(doc.GetParseError()) +
                                        " at offset " + std::to_string(doc.GetErrorOffset()) + ")");
  LevelData data;
  try {
    data = json::ReadRecord<LevelData>(doc);
  } catch (const JsonFieldError& e) {
    return Refuse(Status::kDamaged, where + e.what());
  }
  // Catches a file stored under another level's name: text with "level": 13 is refused when level
  // 12 was asked for.
  if (data.level != level)
    return Refuse(Status::kDamaged,
                  where + "member \"level\": the file is level " + std::to_string(data.level));
  // Must precede DealBoard(), which checks no ranges itself and only skips cells that are not
  // pairs.
  if (const std::string problem = data.Problem(); !problem.empty())
    return Refuse(Status::kDamaged, where + problem);
  auto board = DealBoard(data);
  if (!board) return Refuse(Status::kDamaged, where + "its shape admits no playable board");
  Result result;
  result.status = Status::kLoaded;
  // `data` is moved only now, after DealBoard() has read it.
  result.data = std::move(data);
  result.board = std::move(board);
  return result;
}

std::optional<board::Board> LevelLoader::DealBoard(const LevelData& data) {
  board::Board board(data.width, data.height, data.colours, static_cast<uint64_t>(data.seed));
  for (const auto& hole : data.holes)
    if (hole.size() == 2) board.SetHole({hole[0], hole[1]});
  for (const LevelBlocker& blocker : data.blockers)
    for (const auto& cell : blocker.cells) {
      if (cell.size() != 2) continue;
      const board::Point p{cell[0], cell[1]};
      if (blocker.kind == "jelly") board.SetJelly(p, blocker.layers);
      if (blocker.kind == "ice") board.SetIce(p, blocker.layers);
      if (blocker.kind == "lock") board.SetLocked(p, true);
      if (blocker.kind == "crate") board.SetBlocker(p, board::Blocker::kCrate);
      if (blocker.kind == "weed") board.SetBlocker(p, board::Blocker::kWeed);
    }
  // Holes and blockers are set before this, so that the fill deals around them; bombs and items
  // then go onto the filled board.
  if (!board.FillRandom()) return std::nullopt;
  if (data.bombs > 0) board.PlaceBombs(data.bombs, data.bombTimer);
  if (const int items = data.items_to_bring(); items > 0) {
    // For an items goal of 5 this is PlaceItems(2, 5). If the reshuffle below still leaves no
    // move, the level is refused.
    board.PlaceItems(LevelData::kItemsAtOnce, items);
    // An item has no colour: the move it took part in may be gone.
    board.ReshuffleIfStuck();
    if (!board.HasMove()) return std::nullopt;
  }
  return board;
}

}  // namespace tb
