/*
 * Checks the game's two text tables, English and Chinese, and the Localization calls that parse
 * them, choose a language and fill in arguments. The table tests read the language files from disk
 * through Table and compare them with each other and with the defaults in kDocumented. The
 * language tests go through the stored settings instead, and there the order of calls matters,
 * because a switch leaves behind the codes and the previous language that the next check reads.
 * The last tests feed short literals to Format and Parse and need no file.
 */
#include "kit/localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class Texts : public GameTest {};

// Reads the whole file into one string before parsing. A file that cannot be opened raises no
// error here: Parse is handed an empty string, and the tests notice through their own checks on
// the table.
std::map<int, std::string> Table(const std::string& name) {
  std::ifstream in(Localization::Directory() + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return Localization::Parse(text.str(), name);
}

// Every numbered text the game's screens use, with its English default where one is documented
// (147, the quit button of the stop panel, has none).
struct Documented {
  int number;
  const char* english;  // nullptr: no documented default
};
constexpr Documented kDocumented[] = {
    {2, "Continue the game({0}/{1})"},
    {95, "nickname:{0}"},
    {96, "ID:{0}"},
    {97, "Invitation code:{0}"},
    {98, "coin  {0}"},
    {135, "give up"},
    {136, "Get it right now"},
    {137, "Click to retry"},
    {138, "Connection timed out"},
    {139, "No video ads, please try again later"},
    {140, "Please enter your complete information"},
    {141, "Start now"},
    {145, "Congratulations  Gain{0}Gold Bricks"},
    {147, nullptr},
    {149, "Free({0}/{1})"},
    {150, "Continue the game{0}"},
    {152, "Gold Coins"},
    {156, "You don't have enough gold coins!"},
    {158, "Free video runs out"},
    {159, "Your lifes is full"},
    {160, " Stay tuned for more levels"},
    {162, "Initialization is not completed, please log in to the game again"},
    {163, "If the purchase fails, check whether the permission to open the popup window is opened"},
    {164, "Successful purchase!"},
    {168, "under review"},
    {169, "Redemption failed"},
    {170, "Successful redemption"},
};

// The placeholders a text fills, in order of appearance.
std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> out;
  // The search resumes one character past the last opening brace, so "Free({0}/{1})" gives "{0}"
  // and "{1}". An opening brace with no closing one after it adds nothing.
  for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1))
    if (const size_t close = text.find('}', open); close != std::string::npos)
      out.push_back(text.substr(open, close - open + 1));
  // Sorting lets a translation use its placeholders in another order than the English text.
  // Repeats are kept, so using {0} twice in one language and once in the other still counts as a
  // difference.
  std::sort(out.begin(), out.end());
  return out;
}

// One matching byte is enough, so Chinese mixed with digits or Latin letters passes. UTF-8
// continuation bytes lie in 0x80..0xBF and cannot be mistaken for a lead byte in the tested range.
bool HasChinese(const std::string& text) {
  // Every CJK ideograph and CJK punctuation mark is three UTF-8 bytes led by 0xE3..0xE9.
  for (unsigned char c : text)
    if (c >= 0xE3 && c <= 0xE9) return true;
  return false;
}

TEST_F(Texts, EveryDocumentedTextHasItsDefaultAndATranslation) {
  const auto english = Table("English");
  const auto chinese = Table("Chinese");
  for (const Documented& text : kDocumented) {
    SCOPED_TRACE(text.number);
    // These must be ASSERTs: at() below throws on a number that is not in the map.
    ASSERT_TRUE(english.contains(text.number));
    ASSERT_TRUE(chinese.contains(text.number));
    if (text.english) {
      EXPECT_EQ(english.at(text.number), text.english);
    }
  }
  // The second pass covers the whole English table, including numbers that kDocumented does not
  // list.
  for (const auto& [number, text] : english) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(chinese.contains(number));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(Placeholders(chinese.at(number)), Placeholders(text)) << chinese.at(number);
    // Only texts made of a name and a value read the same in both.
    if (text != "ID:{0}") {
      EXPECT_TRUE(HasChinese(chinese.at(number))) << chinese.at(number);
    }
  }
}

TEST_F(Texts, BothLanguagesHaveTheSameNumbers) {
  const auto english = Table("English");
  const auto chinese = Table("Chinese");
  // Two empty tables would pass both loops below without a single comparison.
  ASSERT_FALSE(english.empty());
  for (const auto& [number, text] : english) EXPECT_TRUE(chinese.contains(number)) << number;
  // The reverse direction finds Chinese entries that have no English counterpart, which the loop
  // above cannot see.
  for (const auto& [number, text] : chinese) EXPECT_TRUE(english.contains(number)) << number;
  EXPECT_EQ(english.at(137), "Click to retry");
  EXPECT_EQ(english.at(138), "Connection timed out");
  EXPECT_EQ(english.at(160), " Stay tuned for more levels") << "the leading blank is kept";
}

TEST_F(Texts, LanguageFollowsTheStoredSetting) {
  EXPECT_EQ(Localization::Get(137, "x"), "Click to retry");
  EXPECT_EQ(Localization::Get(99999, "fallback"), "fallback");
  Localization::LoadLanguage(Localization::kChineseSimplified);
  EXPECT_EQ(settings().GetString("Language"), "Ch");
  EXPECT_EQ(settings().GetString("languageCode"), "0");
  EXPECT_EQ(Localization::Get(137), "点击重试");
  // LastLanguage gives the language in force before the latest switch, in lower case, while the
  // setting holds "Ch". After the switch back to English below it therefore reads "ch".
  EXPECT_EQ(Localization::LastLanguage(), "en");
  Localization::LoadLanguage(Localization::kEnglish);
  EXPECT_EQ(settings().GetString("languageCode"), "1");
  EXPECT_EQ(Localization::LastLanguage(), "ch");
}

TEST_F(Texts, DeviceLanguageDecidesOnlyTheFirstRun) {
  struct Case {
    const char* locale;
    int language;
  };
  // The region picks the script: CN and SG are simplified, TW and HK traditional, and a bare "zh"
  // has a value of its own. An encoding suffix such as ".UTF-8" makes no difference, and the
  // remaining locales, the empty one included, fall back to English.
  const Case cases[] = {{"zh_CN.UTF-8", Localization::kChineseSimplified},
                        {"zh_SG", Localization::kChineseSimplified},
                        {"zh_TW.Big5", Localization::kChineseTraditional},
                        {"zh_HK", Localization::kChineseTraditional},
                        {"zh", Localization::kChinese},
                        {"en_US.UTF-8", Localization::kEnglish},
                        {"C", Localization::kEnglish},
                        {"", Localization::kEnglish},
                        {"fr_FR", Localization::kEnglish}};
  for (const Case& c : cases)
    EXPECT_EQ(Localization::SystemLanguageOfLocale(c.locale), c.language) << c.locale;

  Localization::LoadFromSettings(Localization::kChineseTraditional);
  EXPECT_EQ(settings().GetString("Language"), "Ch") << "first run: the device's language";
  EXPECT_EQ(settings().GetString("languageCode"), "0");
  // With a value stored, the argument of the next call no longer counts: kChinese is passed, yet
  // "Fr" leads to English, and the setting itself is rewritten to "En".
  settings().SetString("Language", "Fr");
  Localization::LoadFromSettings(Localization::kChinese);
  EXPECT_EQ(Localization::Language(), "En") << "a stored choice other than Ch is English";
  EXPECT_EQ(settings().GetString("Language"), "En");
  EXPECT_EQ(settings().GetString("languageCode"), "1");
}

TEST_F(Texts, PlaceholdersAreFilledByPosition) {
  EXPECT_EQ(Localization::Format("Free({0}/{1})", {"2", "5"}), "Free(2/5)");
  EXPECT_EQ(Localization::Format("{1}-{0}-{1}", {"a", "b"}), "b-a-b");
  // Three forms are left alone here: {2} has no argument behind it, {x} is not a number, and the
  // last brace is never closed.
  EXPECT_EQ(Localization::Format("Gain{0} {2} {x} {", {"7"}), "Gain7 {2} {x} {")
      << "a placeholder without an argument stays as it is";
}

TEST_F(Texts, MalformedLinesAreSkipped) {
  const auto table = Localization::Parse("# note\n1=a\r\nx=b\n=c\n2\n3=two\\nlines\n4==\n", "t");
  EXPECT_EQ(table, (std::map<int, std::string>{{1, "a"}, {3, "two\nlines"}, {4, "="}}));
}

}  // namespace
}  // namespace tb::testing
