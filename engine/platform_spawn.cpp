#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/log.h"
#include "engine/platform.h"

extern char** environ;

// Starting programs, which the desktop does to open addresses; a page opens them itself
// (engine/web/platform_web.cpp).
namespace tb {

pid_t SpawnProcess(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no program to start";
    return -1;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    if (error) *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  std::string error;
  const pid_t pid = SpawnProcess(argv, &error);
  if (pid < 0) {
    LogWarn(error);
    return false;
  }
  // The browser launcher exits on its own; waiting for it keeps no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

SpawnFn PlatformOpener() { return SpawnDetached; }

}  // namespace tb
