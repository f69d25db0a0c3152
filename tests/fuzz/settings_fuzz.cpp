// Arbitrary bytes as the settings file: opening must either use it or move it aside, and the
// store must then read and write without crashing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"

namespace {

// On tmpfs when there is one: every write syncs, and a disk would make each run slow.
std::string TempRoot() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path().string();
}

const std::string& WorkDir() {
  static const std::string dir = [] {
    std::string pattern = TempRoot() + "/tilebloom-settings-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    tb::SetLogToStderr(std::getenv("TB_FUZZ_LOG") != nullptr);  // quiet unless asked
    return pattern;
  }();
  return dir;
}

void RemoveWorkDir() {
  std::error_code ec;
  std::filesystem::remove_all(WorkDir(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WorkDir();
  std::atexit(RemoveWorkDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = WorkDir();
  const std::string path = dir + "/settings.db";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    auto store = tb::OpenSettingsFile(path);
    const std::string key =
        "k:" + std::string(reinterpret_cast<const char*>(data), size < 8 ? size : 8);
    store->GetInt("Sound");
    store->GetFloat("Music");
    store->GetString("payLoad");
    store->HasKey(key);
    store->SetInt("Sound", static_cast<int>(size));
    store->SetString(key, "value");
    store->SetFloat("Music", -80.0f);
    if (store->GetInt("Sound", -1) != static_cast<int>(size)) std::abort();
    store->DeleteKey(key);
    store->Save();
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::filesystem::remove(entry.path(), ec);
  }
  return 0;
}
