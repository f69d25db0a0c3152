/*
 * Keeps settings in a map that lives only as long as its object, each key holding one int, float
 * or string. Setters replace value and type together, getters share one typed lookup, and the two
 * factories differ only in what WritesLast reports.
 */
#include <map>
#include <variant>

#include "engine/settings.h"

namespace tb {

namespace {

class MemorySettings : public Settings {
 public:
  explicit MemorySettings(bool lasting) : lasting_(lasting) {}

  int GetInt(const std::string& key, int fallback) const override {
    return Read<int>(key, fallback);
  }
  float GetFloat(const std::string& key, float fallback) const override {
    return Read<float>(key, fallback);
  }
  std::string GetString(const std::string& key, const std::string& fallback) const override {
    return Read<std::string>(key, fallback);
  }
  void SetInt(const std::string& key, int value) override { values_[key] = value; }
  void SetFloat(const std::string& key, float value) override { values_[key] = value; }
  void SetString(const std::string& key, const std::string& value) override {
    values_[key] = value;
  }
  // Ignores the stored type, so it can be true for a key whose getter still returns the fallback.
  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key) override { values_.erase(key); }
  void DeleteAll() override { values_.clear(); }
  void Save() override {}
  bool WritesLast() const override { return lasting_; }

 private:
  template <typename T>
  T Read(const std::string& key, const T& fallback) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    // Null when the variant holds another type, as nothing is converted: after SetInt("a", 3),
    // GetFloat("a", 0.5f) gives 0.5, not 3.
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : fallback;
  }

  bool lasting_;
  std::map<std::string, std::variant<int, float, std::string>> values_;
};

}  // namespace

std::unique_ptr<Settings> MakeMemorySettings() { return std::make_unique<MemorySettings>(true); }

std::unique_ptr<Settings> MakeUnsavedSettings() { return std::make_unique<MemorySettings>(false); }

}  // namespace tb
