/*
 * Keeps one table of numbered texts per running world and looks texts up in it. LoadLanguage()
 * loads a chosen language and stores the choice; Get() loads a table on first use from the stored
 * language, and Has(), Language() and generation() call Get() for that reason. Both ways end in
 * LoadTable(), which replaces the texts, counts the load and tells listeners when an earlier table
 * was replaced.
 */
#include "kit/localization.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace tb {
namespace {

struct Table {
  bool loaded = false;
  std::string language;  // "Ch" or "En"
  std::string last_language;
  std::map<int, std::string> texts;
  uint64_t generation = 0;
  UiEvent<> changed;
};

Table& Current() { return World::Current().Global<Table>(); }

std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A file that can't be opened still leaves a loaded, empty table: Get() then returns its fallbacks
// and does not try the file again on each call.
void LoadTable(const std::string& language) {
  Table& table = Current();
  const std::string path = Localization::Directory() + (language == "Ch" ? "/Chinese" : "/English");
  bool ok = false;
  const std::string text = ReadFile(path, ok);
  if (!ok) LogError("localisation table missing: " + path + "; the default texts are used");
  // Taken before `loaded` is set below, so the first load raises no event.
  const bool switching = table.loaded;
  table.texts = Localization::Parse(text, path);
  table.language = language;
  table.loaded = true;
  ++table.generation;
  // Comes last, so that listeners already find the new texts, language and generation.
  if (switching) table.changed.Invoke();
}

std::string StoredLanguage() {
  World& world = World::Current();
  // A world without settings (some tools and tests) reads as "nothing stored".
  try {
    return world.settings().GetString("Language");
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::string Localization::Directory() { return AssetPath("localization"); }

std::map<int, std::string> Localization::Parse(std::string_view text, std::string_view source) {
  std::map<int, std::string> texts;
  int line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    int number = 0;
    const auto [ptr, ec] =
        std::from_chars(line.data(), line.data() + (eq == line.npos ? 0 : eq), number);
    // The number must fill everything before the "=": "137=Hi" passes, "137 =Hi" and "13a=Hi" are
    // skipped. Without an "=" the range is empty and the conversion fails.
    if (eq == line.npos || ec != std::errc() || ptr != line.data() + eq) {
      LogWarn(std::string(source) + ":" + std::to_string(line_number) +
              ": not a numbered text, skipped");
      continue;
    }
    std::string value;
    const std::string_view raw = line.substr(eq + 1);
    for (size_t i = 0; i < raw.size(); ++i) {
      // Just the pair \n is decoded; any other backslash stays, one at the line's end included.
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
        value += '\n';
        ++i;
      } else {
        value += raw[i];
      }
    }
    // A number that occurs twice keeps its last text.
    texts[number] = std::move(value);
  }
  return texts;
}

void Localization::LoadLanguage(int system_language) {
  const bool chinese = system_language == kChinese || system_language == kChineseSimplified ||
                       system_language == kChineseTraditional;
  Table& table = Current();
  // Set before the load, because listeners of changed() run inside LoadTable(). The settings below
  // are written after those listeners have run.
  if (table.loaded) table.last_language = table.language == "Ch" ? "ch" : "en";
  LoadTable(chinese ? "Ch" : "En");
  Settings& settings = World::Current().settings();
  settings.SetString("Language", chinese ? "Ch" : "En");
  settings.SetString("languageCode", chinese ? "0" : "1");
}

// Goes through LoadLanguage() in both cases, so a first run stores the device's language and later
// runs follow the setting instead.
void Localization::LoadFromSettings(int system_language) {
  const std::string stored = StoredLanguage();
  if (stored.empty()) {
    LoadLanguage(system_language);
    return;
  }
  LoadLanguage(stored == "Ch" ? kChinese : kEnglish);
}

int Localization::SystemLanguageOfLocale(std::string_view locale) {
  if (!locale.starts_with("zh")) return kEnglish;
  // The length test comes first because a bare "zh" has no third character. "zh_CN.UTF-8" gives
  // "CN"; "zh-Hant" gives "Ha", which matches no region below and ends as kChinese.
  const std::string_view region = locale.size() >= 5 && (locale[2] == '_' || locale[2] == '-')
                                      ? locale.substr(3, 2)
                                      : std::string_view();
  if (region == "CN" || region == "SG") return kChineseSimplified;
  if (region == "TW" || region == "HK" || region == "MO") return kChineseTraditional;
  return kChinese;
}

std::string Localization::Get(int number, std::string_view fallback) {
  Table& table = Current();
  if (!table.loaded) LoadTable(StoredLanguage() == "Ch" ? "Ch" : "En");
  const auto it = table.texts.find(number);
  return it != table.texts.end() ? it->second : std::string(fallback);
}

bool Localization::Has(int number) {
  Get(number);
  return Current().texts.contains(number);
}

const std::string& Localization::Language() {
  Get(0);
  return Current().language;
}

const std::string& Localization::LastLanguage() { return Current().last_language; }

void Localization::SetLastLanguage(std::string mark) { Current().last_language = std::move(mark); }

uint64_t Localization::generation() {
  Get(0);
  return Current().generation;
}

UiEvent<>& Localization::changed() { return Current().changed; }

// Works in one pass, so braces inside an inserted argument are not expanded. With "3" and "5",
// "{0} of {1}, {2}" becomes "3 of 5, {2}".
std::string Localization::Format(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      const size_t close = text.find('}', i + 1);
      int index = -1;
      if (close != std::string_view::npos && close > i + 1) {
        const auto [ptr, ec] = std::from_chars(text.data() + i + 1, text.data() + close, index);
        if (ec != std::errc() || ptr != text.data() + close) index = -1;
      }
      if (index >= 0 && static_cast<size_t>(index) < args.size()) {
        out += args[index];
        i = close + 1;
        continue;
      }
    }
    // A brace that starts no usable placeholder is copied alone and the scan resumes right after
    // it, so "{{0}" still has its "{0}" replaced.
    out += text[i++];
  }
  return out;
}

}  // namespace tb
