/*
 * Fixes the exact texts that NumberText writes for doubles, floats and integers, and which texts
 * it reads back or refuses. Every call is given a Culture for its separators and sign; tests about
 * digits and rounding use the invariant one, and tests about separators use cultures built here.
 * Formatting returns the text directly, while parsing returns a value or an error message. The
 * float overloads have tables of their own because they keep seven digits where doubles keep
 * fifteen.
 */
#include "engine/text/NumberText.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace bd {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Built from its separators, so these tests do not depend on finding a culture by name. The static
// object lives on, so the tables can keep a pointer to it.
const Culture& German() {
  static const Culture culture("de-DE", ",", ".", "-");
  return culture;
}

const Culture& French() {
  static const Culture culture("fr-FR", ",", "\u202F", "-");
  return culture;
}

// The value is rounded to 15 digits before the layout is chosen: 999999999999999.9 rounds up to
// 10^15 and so turns into "1E+15". Plain digits are used from 0.0001 up to below 10^15, and the
// exponent has at least two digits. Rounding also turns 0.1 + 0.2, which is 0.30000000000000004,
// into "0.3".
TEST(NumberText, FormatsDoublesWithFifteenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {100.5, "100.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.9, "1E+15"},
      {1e15, "1E+15"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {1.5e20, "1.5E+20"},
      {1e100, "1E+100"},
      {-1.5e300, "-1.5E+300"},
      {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-05"},
      {-0.000015, "-1.5E-05"},
      {1.5e-10, "1.5E-10"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText::FormatGeneral(c.value, Culture::Invariant()), c.text);
  }
}

TEST(NumberText, FormatsFloatsWithSevenSignificantDigits) {
  struct Case {
    // The type selects the overload. Passed as a double, 0.1f would show its float error as
    // 0.100000001490116.
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {1.5f, "1.5"},
      {0.1f, "0.1"},
      {3.14159265f, "3.141593"},
      {1234567.0f, "1234567"},
      {10000000.0f, "1E+07"},
      {16777216.0f, "1.677722E+07"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-05"},
      {-2.5f, "-2.5"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText::FormatGeneral(c.value, Culture::Invariant()), c.text);
  }
}

TEST(NumberText, FormatsWithTheCulturesSeparatorAndSign) {
  // U+2212 is longer than one byte in UTF-8, so the sign has to be handled as a text and not as a
  // single character.
  const Culture minus("xx-XX", ",", ".", "\u2212");
  EXPECT_EQ(NumberText::FormatGeneral(12.5, German()), "12,5");
  EXPECT_EQ(NumberText::FormatGeneral(1.5e20, German()), "1,5E+20");
  EXPECT_EQ(NumberText::FormatGeneral(-0.25, German()), "-0,25");
  EXPECT_EQ(NumberText::FormatGeneral(-2.5f, German()), "-2,5");
  // The culture's sign is used for the exponent as well as for the number itself.
  EXPECT_EQ(NumberText::FormatGeneral(-1.5e-7, minus), "\u22121,5E\u221207");
  EXPECT_EQ(NumberText::FormatGeneral(-kInf, minus), "\u2212Infinity");
  EXPECT_EQ(NumberText::FormatFixed(-1234.5, 2, German()), "-1234,50");
  EXPECT_EQ(NumberText::FormatFixed(1234567.0, 2, French()), "1234567,00") << "no group separators";
  EXPECT_EQ(NumberText::FormatInteger(-42, minus), "\u221242");
}

// Rounding happens twice: first to 15 significant digits, then half away from zero at the wanted
// decimal. So 1.005, stored slightly below that, becomes 1.005 again and then "1.01". Digits past
// the fifteenth are zeros, as in the row for 1.2345678901234567e20, and a carry may lengthen the
// number, as 999.995 does.
TEST(NumberText, FormatsFixedPointRoundingHalfAwayFromFifteenDigits) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {2.675, 2, "2.68"},  // 2.67499999999999982... in binary, 2.675 at 15 digits
      {1.005, 2, "1.01"},
      {0.125, 2, "0.13"},
      {12.345, 2, "12.35"},
      {-0.005, 2, "-0.01"},
      {-0.001, 2, "0.00"},  // rounds to zero: no negative sign
      {0.0, 2, "0.00"},
      {-0.0, 2, "0.00"},
      {999.995, 2, "1000.00"},
      {9.9999, 2, "10.00"},
      {0.006, 2, "0.01"},
      {0.004, 2, "0.00"},
      {0.0000001, 2, "0.00"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.4, 0, "0"},
      {-0.4, 0, "0"},
      {5.0, 4, "5.0000"},
      {1234.5678, 3, "1234.568"},
      {0.000125, 5, "0.00013"},
      {1e20, 2, "100000000000000000000.00"},
      {1.2345678901234567e20, 1, "123456789012346000000.0"},
      {kNaN, 2, "NaN"},
      {kInf, 2, "Infinity"},
      {-kInf, 2, "-Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " (" << c.decimals << " decimals)");
    EXPECT_EQ(NumberText::FormatFixed(c.value, c.decimals, Culture::Invariant()), c.text);
  }
}

// The same two steps as for doubles, but starting from seven digits. 0.625 is exact in binary, so
// that row is a true tie and shows the rounding away from zero.
TEST(NumberText, FormatsFloatFixedPointFromSevenDigits) {
  struct Case {
    float value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.625f, 2, "0.63"},
      {2.675f, 2, "2.68"},            // 2.6749999523... as a float
      {123456.789f, 2, "123456.80"},  // 123456.7890625 reduced to 1234568
      {-1.5f, 1, "-1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberText::FormatFixed(c.value, c.decimals, Culture::Invariant()), c.text);
  }
}

TEST(NumberText, FormatsIntegersAcrossTheWholeRange) {
  EXPECT_EQ(NumberText::FormatInteger(0, Culture::Invariant()), "0");
  EXPECT_EQ(NumberText::FormatInteger(-5000, Culture::Invariant()), "-5000");
  EXPECT_EQ(NumberText::FormatInteger(std::numeric_limits<int64_t>::max(), Culture::Invariant()),
            "9223372036854775807");
  // The magnitude of the smallest value is one more than int64_t can hold, so negating it before
  // writing the digits would overflow.
  EXPECT_EQ(NumberText::FormatInteger(std::numeric_limits<int64_t>::min(), Culture::Invariant()),
            "-9223372036854775808");
}

struct ParseCase {
  const char* text;
  double value;
};

// Outer white space is trimmed, and digits may be absent on one side of the decimal separator.
// Group separators are dropped without checking the size of the groups, so "1,5" is 15. A number
// out of range is not an error: it becomes infinity or zero.
TEST(NumberText, ParsesFloatsInTheInvariantCulture) {
  const ParseCase cases[] = {
      {"0", 0.0},
      {"12.5", 12.5},
      {"-12.5", -12.5},
      {"+12.5", 12.5},
      {"  7  ", 7.0},
      {"\t7\r\n", 7.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"0.1", 0.1},
      {"1,234.5", 1234.5},
      {"1,5", 15.0},  // a group separator anywhere after the first digit
      {"1,", 1.0},
      {"1,5e3", 15000.0},
      {"1e3", 1000.0},
      {"1E+15", 1e15},
      {"1E-05", 1e-5},
      {"2.5e-3", 0.0025},
      {"1.23456789012346E+18", 1.23456789012346e18},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.1000000000000000055511151231257827", 0.1},
      {"4.94065645841247E-324", std::numeric_limits<double>::denorm_min()},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"Infinity", kInf},
      {"+Infinity", kInf},
      {" -Infinity ", -kInf},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = NumberText::ParseFloat(c.text, Culture::Invariant());
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    // Equality is exact, so long inputs must land on the nearest double: the 34 decimals that
    // start with 0.1000000000000000055 have to give 0.1 itself.
    EXPECT_EQ(*parsed, c.value);
  }
  auto nan = NumberText::ParseFloat(" NaN ", Culture::Invariant());
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

// The words for infinity and NaN must match in case. A group separator needs a digit before it and
// may not follow the decimal separator, and forms from source code such as "0x10" or "1.5f" are
// refused.
TEST(NumberText, RejectsTextsThatAreNotFloats) {
  const char* cases[] = {
      "",     " ",    "abc", ".",   "-",         "+",        "1.2.3", "1e",      "1e+",     ",5",  "1 000",
      "0x10", "1.5f", "- 5", "--5", "Infinityx", "infinity", "nan",   "1,5.5,5", "1.5e2.5", "5 5",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    auto parsed = NumberText::ParseFloat(text, Culture::Invariant());
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), NumberText::kFormatError);
  }
}

// The same text changes its meaning with the culture: "1.5" is 15 in German, where the dot
// separates groups. An ordinary "-" is accepted even when the culture has a different sign.
TEST(NumberText, ParsesFloatsWithTheCulturesSeparators) {
  struct Case {
    const Culture* culture;
    const char* text;
    double value;
  };
  // The table stores a pointer to this object, so it has to be declared first and outlive the
  // loop.
  const Culture minus("xx-XX", ",", ".", "\u2212");
  const Case cases[] = {
      {&German(), "12,5", 12.5},      {&German(), "-0,25", -0.25},  {&German(), "1.234,5", 1234.5},
      {&German(), "1.5", 15.0},       {&German(), "1,5e3", 1500.0}, {&French(), "1\u202F234,5", 1234.5},
      {&French(), "1 234,5", 1234.5},  // a typed space stands for the no-break group space
      {&minus, "\u22125,5", -5.5},    {&minus, "-5,5", -5.5},       {&minus, "1,5E\u22122", 0.015},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.culture->Name() << " " << c.text);
    auto parsed = NumberText::ParseFloat(c.text, *c.culture);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_DOUBLE_EQ(*parsed, c.value);
  }
  // A second decimal separator is an error, whereas a repeated group separator would be skipped.
  EXPECT_FALSE(NumberText::ParseFloat("1,2,3", German()).has_value());
  EXPECT_FALSE(NumberText::ParseFloat("1,5.5", German()).has_value()) << "group after the decimal separator";
}

// Leading zeros, a sign and outer white space are allowed. Both ends of the range must be read,
// and the lower one has a magnitude that does not fit in a positive int64_t.
TEST(NumberText, ParsesInt64WithinItsRange) {
  struct Case {
    const char* text;
    int64_t value;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"-42", -42},
      {"+42", 42},
      {" 42\t", 42},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = NumberText::ParseInt64(c.text, Culture::Invariant());
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, c.value);
  }
}

// Unlike ParseFloat, this takes neither group separators nor a decimal part nor an exponent. A
// text made of proper digits that goes even one past either end gets the range message, so callers
// can tell it from a malformed one.
TEST(NumberText, RejectsInt64TextsThatAreMalformedOrOutOfRange) {
  struct Case {
    const char* text;
    std::string_view message;
  };
  const Case cases[] = {
      {"", NumberText::kFormatError},
      {"-", NumberText::kFormatError},
      {"4 2", NumberText::kFormatError},
      {"42.0", NumberText::kFormatError},
      {"1,000", NumberText::kFormatError},
      {"0x1", NumberText::kFormatError},
      {"--1", NumberText::kFormatError},
      {"1e3", NumberText::kFormatError},
      {"9223372036854775808", NumberText::kInt64RangeError},
      {"-9223372036854775809", NumberText::kInt64RangeError},
      {"99999999999999999999999", NumberText::kInt64RangeError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = NumberText::ParseInt64(c.text, Culture::Invariant());
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), c.message);
  }
}

TEST(NumberText, ReadsBackWhatItFormats) {
  const double values[] = {0.0, 1.0, -2.5, 1.0 / 3.0, 123456.789, 1e15, 1.5e-7, -9.87654321e200, 5e-324};
  // The same culture has to be used in both directions: "-2,5" written in German would be read as
  // -25 by the invariant culture.
  for (const Culture* culture : {&Culture::Invariant(), &German(), &French()}) {
    for (double value : values) {
      std::string text = NumberText::FormatGeneral(value, *culture);
      SCOPED_TRACE(text);
      auto parsed = NumberText::ParseFloat(text, *culture);
      ASSERT_TRUE(parsed.has_value()) << parsed.error();
      // Fifteen digits bring 1.0 / 3.0 back slightly changed, so the tolerance grows with the
      // value. For 0.0 it is zero, and for 5e-324 the product rounds to zero, so these two have to
      // come back exactly.
      EXPECT_NEAR(*parsed, value, std::fabs(value) * 1e-14);
    }
  }
}

}  // namespace
}  // namespace bd
