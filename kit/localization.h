#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_event.h"

namespace tb {

// The numbered texts of the game in the chosen language. Tables are the files
// assets/localization/English and assets/localization/Chinese: one text a line, "137=Click to
// retry" (everything after the first "=" is the text, blanks included; "\n" stands for a line
// break; lines starting with "#" are comments). The table lives in the running world.
class Localization {
 public:
  // The engine's system-language values that the loader is asked with.
  static constexpr int kChinese = 6;
  static constexpr int kEnglish = 10;
  static constexpr int kChineseSimplified = 40;
  static constexpr int kChineseTraditional = 41;

  // Loads the table of `system_language` (Chinese for 6, 40 and 41, English otherwise) and
  // stores the settings "Language" ("Ch"/"En") and "languageCode" ("0"/"1").
  static void LoadLanguage(int system_language);
  // At start-up: Chinese when the setting "Language" is "Ch", English when it holds any other
  // text. On a first run (nothing stored) the device's language decides: `system_language`, or
  // English when it is not known.
  static void LoadFromSettings(int system_language = kEnglish);
  // The system-language value of a POSIX locale name ("zh_CN.UTF-8" is Chinese Simplified,
  // "zh_TW" and "zh_HK" Chinese Traditional, any other "zh" Chinese; everything else, the empty
  // name and "C" included, English).
  static int SystemLanguageOfLocale(std::string_view locale);

  // Text no. `number`, or `fallback` when the table has none. Loads the table on first use
  // (from the setting "Language") without writing settings.
  static std::string Get(int number, std::string_view fallback = {});
  static bool Has(int number);

  // "Ch" or "En": the language of the loaded table.
  static const std::string& Language();
  // The language just left ("en" or "ch"; empty before the first switch). A switch sets it;
  // the language panel sets it too, as the texts on screen expect.
  static const std::string& LastLanguage();
  static void SetLastLanguage(std::string mark);

  // Counts the tables loaded so far: a text that shows an older table's words is stale.
  static uint64_t generation();
  // Raised after a loaded table was replaced by another (a language switch), so that texts
  // already on screen change language at once.
  static UiEvent<>& changed();

  // `text` with "{0}", "{1}", ... replaced by `args` (a placeholder without an argument stays).
  static std::string Format(std::string_view text, const std::vector<std::string>& args);

  // Parses one table file's text; malformed lines are logged and skipped.
  static std::map<int, std::string> Parse(std::string_view text, std::string_view source);
  // The folder of the tables.
  static std::string Directory();
};

}  // namespace tb
