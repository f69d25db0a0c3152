#include "kit/localization.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class Texts : public GameTest {};

std::map<int, std::string> Table(const std::string& name) {
  std::ifstream in(Localization::Directory() + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return Localization::Parse(text.str(), name);
}

TEST_F(Texts, BothLanguagesHaveTheSameNumbers) {
  const auto english = Table("English");
  const auto chinese = Table("Chinese");
  ASSERT_FALSE(english.empty());
  for (const auto& [number, text] : english) EXPECT_TRUE(chinese.contains(number)) << number;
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
  EXPECT_EQ(Localization::LastLanguage(), "en");
  Localization::LoadLanguage(Localization::kEnglish);
  EXPECT_EQ(settings().GetString("languageCode"), "1");
  EXPECT_EQ(Localization::LastLanguage(), "ch");
}

TEST_F(Texts, MalformedLinesAreSkipped) {
  const auto table = Localization::Parse("# note\n1=a\r\nx=b\n=c\n2\n3=two\\nlines\n4==\n", "t");
  EXPECT_EQ(table, (std::map<int, std::string>{{1, "a"}, {3, "two\nlines"}, {4, "="}}));
}

}  // namespace
}  // namespace tb::testing
