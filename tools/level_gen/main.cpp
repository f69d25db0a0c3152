// Writes the level files, or checks that the committed ones are what the design gives.
//   tb_level_gen write DIR   writes DIR/Level_1.json … Level_699.json
//   tb_level_gen check DIR   exits 1, naming each file that differs or is missing
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "kit/level/level_loader.h"
#include "tools/level_gen/level_design.h"

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "write" && mode != "check") {
    std::cerr << "usage: tb_level_gen write|check DIR\n";
    return 2;
  }
  const std::string dir = argv[2];
  int differing = 0;
  for (int level = 1; level <= tb::LevelLoader::kLastLevel; ++level) {
    const std::string text = tb::levelgen::DesignLevel(level).ToJson();
    const std::string path = dir + "/Level_" + std::to_string(level) + ".json";
    if (mode == "write") {
      std::ofstream out(path, std::ios::binary);
      out << text;
      if (!out) {
        std::cerr << path << ": cannot write\n";
        return 1;
      }
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream stored;
    stored << in.rdbuf();
    if (!in || stored.str() != text) {
      std::cerr << path << ": differs from its design\n";
      ++differing;
    }
  }
  return differing == 0 ? 0 : 1;
}
