// Arbitrary bytes as the settings file: opening must either use it or replace it with an empty
// store, and the store must then read and write without crashing. The bytes open in memory
// through the same checks a file gets, so no input touches the disk.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"

// Each input allocates about half a megabyte; with the default 256 MB of freed memory held back,
// every allocation lands on memory out of the cache and the run is half as fast. 16 MB still
// holds the last thirty inputs' frees, far more than one input's use-after-free needs.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // SQLite's own small-allocation pool would hide its allocations from AddressSanitizer, and
  // its memory statistics take a lock per allocation; neither is wanted here.
  sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  tb::SetLogToStderr(std::getenv("TB_FUZZ_LOG") != nullptr);  // quiet unless asked
  tb::SetLogFile("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string image(reinterpret_cast<const char*>(data), size);
  auto store = tb::OpenSettingsImage(image);
  const std::string key = "k:" + image.substr(0, 8);
  store->GetInt("Sound");
  store->GetFloat("Music");
  store->GetString("payLoad");
  store->HasKey(key);
  store->SetInt("Sound", static_cast<int>(size));
  store->SetString(key, "value");
  store->SetFloat("Music", -80.0f);
  if (store->GetInt("Sound", -1) != static_cast<int>(size)) std::abort();
  if (store->GetString(key) != "value") std::abort();
  store->DeleteKey(key);
  if (store->HasKey(key)) std::abort();
  store->Save();
  return 0;
}
