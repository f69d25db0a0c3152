#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/settings.h"

// The settings file lives under /persist, which the page mounts from IndexedDB before the game
// starts (engine/web/page.js). After every change the store asks the page to copy the files
// back to IndexedDB. That copy is asynchronous (the browser offers no blocking write), so a
// change is in the file when the call returns and reaches IndexedDB moments later; the page
// copies again when it is hidden or closed.
namespace tb {
namespace {

void PersistPageFiles() {
  EM_ASM({
    if (Module.tbPersist) Module.tbPersist();
  });
}

class PersistedSettings final : public Settings {
 public:
  explicit PersistedSettings(std::unique_ptr<Settings> file) : file_(std::move(file)) {}

  int GetInt(const std::string& key, int fallback) const override {
    return file_->GetInt(key, fallback);
  }
  float GetFloat(const std::string& key, float fallback) const override {
    return file_->GetFloat(key, fallback);
  }
  std::string GetString(const std::string& key, const std::string& fallback) const override {
    return file_->GetString(key, fallback);
  }
  bool HasKey(const std::string& key) const override { return file_->HasKey(key); }
  void SetInt(const std::string& key, int value) override {
    file_->SetInt(key, value);
    PersistPageFiles();
  }
  void SetFloat(const std::string& key, float value) override {
    file_->SetFloat(key, value);
    PersistPageFiles();
  }
  void SetString(const std::string& key, const std::string& value) override {
    file_->SetString(key, value);
    PersistPageFiles();
  }
  void DeleteKey(const std::string& key) override {
    file_->DeleteKey(key);
    PersistPageFiles();
  }
  void DeleteAll() override {
    file_->DeleteAll();
    PersistPageFiles();
  }
  void Save() override {
    file_->Save();
    PersistPageFiles();
  }

 private:
  std::unique_ptr<Settings> file_;
};

}  // namespace

std::unique_ptr<Settings> OpenDeviceSettings(const std::string& path) {
  return std::make_unique<PersistedSettings>(OpenSettingsFile(path));
}

}  // namespace tb
