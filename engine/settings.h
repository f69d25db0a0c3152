#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tb {

// The device's key-value store. Values are typed; reading a key with another type than it was
// written with gives the default. Every write is durable when the call returns.
class Settings {
 public:
  virtual ~Settings() = default;

  virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
  virtual float GetFloat(const std::string& key, float fallback = 0) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Writes are committed as they happen; Save exists for callers that expect to flush.
  virtual void Save() = 0;
  // False once this store keeps its values in memory only because its file could not be written
  // (a full disk, a read-only folder): what was written since is lost with the process. A value
  // that must survive a crash is checked with this right after it is written.
  virtual bool WritesLast() const = 0;
};

// In memory only: tests and throwaway runs. Its writes count as lasting: nothing was meant to
// outlive the process.
std::unique_ptr<Settings> MakeMemorySettings();
// In memory, standing in for a file that cannot be written: WritesLast is false.
std::unique_ptr<Settings> MakeUnsavedSettings();

// SQLite file at `path` (created with its folder when missing). A damaged file is renamed aside
// ("<path>.damaged-<unix time>"), logged, and replaced by a store holding the values that could
// still be read from it. A file this run may read but not write (a read-only folder, another
// user's file) is left as it is: the store starts with its values, says so in one log line, and
// keeps the run's changes in memory.
std::unique_ptr<Settings> OpenSettingsFile(const std::string& path);

// The device's store at `path`, as the game opens it: the file itself on the desktop. A page
// keeps the file in the browser's IndexedDB and hands every change there as it is made
// (engine/web/settings_web.cpp).
std::unique_ptr<Settings> OpenDeviceSettings(const std::string& path);

// The store that OpenSettingsFile would give for a file holding `image`, kept in memory: no file
// is read or written (fuzzing and tests). A damaged image gives an empty store, as a damaged file
// does.
std::unique_ptr<Settings> OpenSettingsImage(const std::string& image);

}  // namespace tb
