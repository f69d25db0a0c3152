#include "kit/localization.h"

#include <charconv>
#include <fstream>
#include <sstream>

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
};

Table& Current() { return World::Current().Global<Table>(); }

std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void LoadTable(const std::string& language) {
  Table& table = Current();
  const std::string path = Localization::Directory() + (language == "Ch" ? "/Chinese" : "/English");
  bool ok = false;
  const std::string text = ReadFile(path, ok);
  if (!ok) LogError("localisation table missing: " + path + "; the default texts are used");
  table.texts = Localization::Parse(text, path);
  table.language = language;
  table.loaded = true;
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
    if (eq == line.npos || ec != std::errc() || ptr != line.data() + eq) {
      LogWarn(std::string(source) + ":" + std::to_string(line_number) +
              ": not a numbered text, skipped");
      continue;
    }
    std::string value;
    const std::string_view raw = line.substr(eq + 1);
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
        value += '\n';
        ++i;
      } else {
        value += raw[i];
      }
    }
    texts[number] = std::move(value);
  }
  return texts;
}

void Localization::LoadLanguage(int system_language) {
  const bool chinese = system_language == kChinese || system_language == kChineseSimplified ||
                       system_language == kChineseTraditional;
  Table& table = Current();
  if (table.loaded) table.last_language = table.language == "Ch" ? "ch" : "en";
  LoadTable(chinese ? "Ch" : "En");
  Settings& settings = World::Current().settings();
  settings.SetString("Language", chinese ? "Ch" : "En");
  settings.SetString("languageCode", chinese ? "0" : "1");
}

void Localization::LoadFromSettings() {
  LoadLanguage(StoredLanguage() == "Ch" ? kChinese : kEnglish);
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

}  // namespace tb
