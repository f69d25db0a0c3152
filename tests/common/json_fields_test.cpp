#include "common/json_fields.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tb {
namespace {

// One member of each integer width the tables read.
struct Widths {
  int32_t small = 0;
  int64_t large = 0;
  static const json::Table<Widths>& Fields() {
    static const json::Table<Widths> table = {json::F("small", &Widths::small),
                                              json::F("large", &Widths::large)};
    return table;
  }
};

// Reads `number` (JSON text) into `member`; the value, or the error text.
struct Read {
  std::optional<int64_t> value;
  std::string error;
};
Read ReadNumber(const std::string& member, const std::string& number) {
  rapidjson::Document doc;
  const std::string text = "{\"" + member + "\": " + number + "}";
  doc.Parse(text.c_str());
  EXPECT_FALSE(doc.HasParseError()) << text;
  try {
    const Widths widths = json::ReadRecord<Widths>(doc, "data");
    return {member == "small" ? widths.small : widths.large, {}};
  } catch (const JsonFieldError& error) {
    return {std::nullopt, error.what()};
  }
}

// Every number a server may send for an integer: accepted exactly where it names one integer of
// the member's width, else a type error naming the member, never a value made up by a cast.
TEST(JsonFields, IntegerMembersTakeExactlyTheNumbersOfTheirWidth) {
  struct Case {
    const char* member;
    const char* number;
    std::optional<int64_t> value;  // nullopt: refused
  };
  const Case cases[] = {
      // 32 bits: the bounds as integers and as integral numbers with a fraction.
      {"small", "2147483647", INT32_MAX},
      {"small", "-2147483648", INT32_MIN},
      {"small", "2147483647.0", INT32_MAX},
      {"small", "-2147483648.0", INT32_MIN},
      {"small", "2147483648", std::nullopt},
      {"small", "-2147483649", std::nullopt},
      {"small", "2147483648.0", std::nullopt},
      {"small", "-2147483649.0", std::nullopt},
      {"small", "3.0", 3},
      {"small", "-0.0", 0},
      {"small", "1.5", std::nullopt},
      {"small", "1e300", std::nullopt},
      {"small", "-1e300", std::nullopt},
      {"small", "9223372036854775807", std::nullopt},
      {"small", "18446744073709551615", std::nullopt},
      {"small", "9.3e18", std::nullopt},
      // 64 bits: the bounds as integers are exact; as numbers with a fraction or exponent they
      // are rounded doubles (INT64_MAX becomes 2^63) and name no single integer past 2^53.
      {"large", "9223372036854775807", INT64_MAX},
      {"large", "-9223372036854775808", INT64_MIN},
      {"large", "9223372036854775808", std::nullopt},   // 2^63
      {"large", "-9223372036854775809", std::nullopt},  // -2^63 - 1
      {"large", "18446744073709551615", std::nullopt},
      {"large", "9223372036854775807.0", std::nullopt},
      {"large", "-9223372036854775808.0", std::nullopt},
      {"large", "9.223372036854775807e18", std::nullopt},
      {"large", "1e300", std::nullopt},
      {"large", "-1e300", std::nullopt},
      {"large", "9007199254740992.0", int64_t{1} << 53},
      {"large", "-9007199254740992.0", -(int64_t{1} << 53)},
      {"large", "9007199254740994.0", std::nullopt},
      {"large", "1e15", int64_t{1000000000000000}},
      {"large", "4.0", 4},
      {"large", "0.5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " = " + c.number);
    const Read read = ReadNumber(c.member, c.number);
    EXPECT_EQ(read.value, c.value) << read.error;
    if (!c.value) {
      EXPECT_NE(read.error.find("\"data." + std::string(c.member) + "\""), std::string::npos)
          << read.error;
    }
  }
}

}  // namespace
}  // namespace tb
