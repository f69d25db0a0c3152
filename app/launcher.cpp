// tilebloom: answers --help and --version at once, before the hundred-odd shared libraries the
// game needs are loaded (loading them takes longer than the answer); every other run goes on in
// tilebloom-game beside it, with the same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/identity.h"
#include "engine/app_help.h"

int main(int argc, char** argv) {
  switch (tb::EarlyAnswerOf(argc, argv)) {
    case tb::EarlyAnswer::kHelp:
      tb::PrintAppHelp(tb::kGameProgram, tb::kGameSummary);
      return 0;
    case tb::EarlyAnswer::kVersion:
      tb::PrintAppVersion(tb::kGameProgram);
      return 0;
    case tb::EarlyAnswer::kRun:
      break;
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string game =
      (ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path()) / "tilebloom-game";
  execv(game.c_str(), argv);
  std::fprintf(stderr, "%s: cannot start %s: %s\n", tb::kGameProgram, game.c_str(),
               std::strerror(errno));
  return 127;
}
