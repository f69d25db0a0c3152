// Writes the level files and the bot's table, or checks the committed ones against the design.
//   tb_level_gen write DIR [ATTEMPTS]   tunes every level with the bot (ATTEMPTS deals each,
//                                       100 by default) and writes DIR/Level_1.json …
//                                       Level_699.json and DIR/difficulty.tsv
//   tb_level_gen check DIR              exits 1, naming each file whose make-up differs from the
//                                       design or that is missing (fast: no bot)
#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/level/level_loader.h"
#include "tools/level_gen/level_design.h"

namespace {

constexpr int kThreads = 4;

int Write(const std::string& dir, int attempts) {
  const int levels = tb::LevelLoader::kLastLevel;
  std::vector<tb::levelgen::Tuned> tuned(levels);
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < kThreads; ++i)
    workers.emplace_back([&] {
      for (int n = next++; n < levels; n = next++)
        tuned[n] = tb::levelgen::TuneLevel(n + 1, attempts);
    });
  for (std::thread& worker : workers) worker.join();
  std::ofstream table(dir + "/difficulty.tsv", std::ios::binary);
  table << tb::levelgen::TableHeader() << '\n';
  for (const tb::levelgen::Tuned& t : tuned) {
    const std::string path = dir + "/Level_" + std::to_string(t.data.level) + ".json";
    std::ofstream out(path, std::ios::binary);
    out << t.data.ToJson();
    if (!out) {
      std::cerr << path << ": cannot write\n";
      return 1;
    }
    table << tb::levelgen::TableRow(t) << '\n';
  }
  if (!table) {
    std::cerr << dir << "/difficulty.tsv: cannot write\n";
    return 1;
  }
  return 0;
}

int Check(const std::string& dir) {
  int differing = 0;
  for (int level = 1; level <= tb::LevelLoader::kLastLevel; ++level) {
    const std::string path = dir + "/Level_" + std::to_string(level) + ".json";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const tb::LevelLoader::Result stored = tb::LevelLoader::Parse(text.str(), level, path);
    if (!stored.ok() || !tb::levelgen::SameMakeUp(*stored.data, tb::levelgen::DesignLevel(level))) {
      std::cerr << path << ": differs from its design\n";
      ++differing;
    }
  }
  return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 3 ? argv[1] : "";
  if ((mode != "write" && mode != "check") || argc > 4 || (mode == "check" && argc != 3)) {
    std::cerr << "usage: tb_level_gen write DIR [ATTEMPTS] | check DIR\n";
    return 2;
  }
  if (mode == "check") return Check(argv[2]);
  const int attempts = argc == 4 ? std::atoi(argv[3]) : tb::levelgen::kAttempts;
  if (attempts < 1) {
    std::cerr << "ATTEMPTS must be a positive number\n";
    return 2;
  }
  return Write(argv[2], attempts);
}
