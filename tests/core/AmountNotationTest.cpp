/*
 * Pins down how amounts are written as short text: two decimals and a suffix from a thousand up,
 * with the decimal separator taken from a culture. Tables of inputs go through the integer
 * formatter, the big-amount formatter or both, and the last two tests check the suffix function
 * alone. The current culture is shared state, so the one test that changes it sets the invariant
 * one back before checking.
 */
#include "core/AmountNotation.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace bd {
namespace {

const Culture& German() {
  // A function-local static keeps the returned reference valid after the call, including while it
  // serves as the current culture.
  static const Culture culture("de-DE", ",", ".", "-");
  return culture;
}

TEST(AmountNotation, ShowsTheWorkedExamplesInBothNotations) {
  struct Case {
    int32_t value;
    const char* integerText;
    const char* bigText;
  };
  // The columns differ only for negatives of a thousand or more: the integer form leaves -5000 in
  // full, the big form shortens it. Rounding comes after the suffix is picked, so 99999 / 1000 =
  // 99.999 shows as 100.00k.
  const Case cases[] = {
      {0, "0", "0"},
      {999, "999", "999"},
      {1000, "1.00k", "1.00k"},
      {1234, "1.23k", "1.23k"},
      {12345, "12.35k", "12.35k"},
      {99999, "100.00k", "100.00k"},
      {123456, "123.46k", "123.46k"},
      {999999, "1000.00k", "1000.00k"},  // the suffix follows the unrounded amount
      {1000000, "1.00m", "1.00m"},
      {12345678, "12.35m", "12.35m"},
      {1000000000, "1.00b", "1.00b"},
      {2147483647, "2.15b", "2.15b"},
      {-5000, "-5000", "-5.00k"},
      {-999, "-999", "-999"},
      {std::numeric_limits<int32_t>::min(), "-2147483648", "-2.15b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatAmount(c.value, Culture::Invariant()), c.integerText);
    EXPECT_EQ(FormatBigAmount(BigAmount(c.value), Culture::Invariant()), c.bigText);
  }
}

TEST(AmountNotation, UsesTheCulturesDecimalSeparator) {
  EXPECT_EQ(FormatAmount(12345, German()), "12,35k");
  EXPECT_EQ(FormatBigAmount(BigAmount(12345), German()), "12,35k");
  EXPECT_EQ(FormatAmount(999, German()), "999");
  EXPECT_EQ(FormatBigAmount(BigAmount(12.5), German()), "12,5");
  EXPECT_EQ(FormatBigAmount(BigAmount(-2.5, 6), German()), "-2,50m");
}

TEST(AmountNotation, UsesTheCurrentCultureByDefault) {
  Culture::SetCurrent(German());
  // Both texts are taken while the German culture is current. The last check, after the reset,
  // shows that the default is looked up at each call and not remembered.
  std::string integerText = FormatAmount(12345);
  std::string bigText = FormatBigAmount(BigAmount(12345));
  Culture::SetCurrent(Culture::Invariant());
  EXPECT_EQ(integerText, "12,35k");
  EXPECT_EQ(bigText, "12,35k");
  EXPECT_EQ(FormatAmount(12345), "12.35k");
}

TEST(AmountNotation, ShowsBigAmountsBelowAThousandInGeneralFormat) {
  struct Case {
    BigAmount amount;
    const char* text;
  };
  const Case cases[] = {
      {BigAmount(100), "100"},
      {BigAmount(12.5), "12.5"},
      {BigAmount(999.5), "999.5"},
      {BigAmount(0.001), "0.001"},
      {BigAmount(1.0, -7), "1E-07"},
      {BigAmount(1.05, 2), "105"},  // snapped to the whole number it stands for
      {BigAmount::NaN(), "NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatBigAmount(c.amount, Culture::Invariant()), c.text);
  }
}

TEST(AmountNotation, ShowsAmountsPastBillionsWithLetterSuffixes) {
  struct Case {
    BigAmount amount;
    const char* text;
  };
  // 10^300 is group 300 / 3 = 100; less the five groups before "aa" that is index 95 = 3 * 26 +
  // 17, giving "d" then "r".
  const Case cases[] = {
      {BigAmount(1.0, 12), "1.00t"},
      {BigAmount(9.999, 14), "999.90t"},
      {BigAmount(4.2, 15), "4.20aa"},
      {BigAmount(1.5, 16), "15.00aa"},
      {BigAmount(1.0, 18), "1.00ab"},
      {BigAmount(-2.5, 21), "-2.50ac"},
      {BigAmount(1.0, 300), "1.00dr"},
      {BigAmount::Infinity(), "Infinity"},
      {BigAmount::Infinity(true), "-Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatBigAmount(c.amount, Culture::Invariant()), c.text);
  }
}

TEST(AmountNotation, SuffixCoversEachThreePowersOfTen) {
  struct Case {
    int64_t exponent;
    const char* suffix;
  };
  // The 26 * 26 = 676 letter pairs, three powers each, cover exponents 15 to 15 + 2028 - 1 = 2042,
  // so 2043 opens the three-letter codes.
  const Case cases[] = {
      {-5, ""},   {0, ""},    {2, ""},    {3, "k"},   {5, "k"},     {6, "m"},
      {8, "m"},   {9, "b"},   {11, "b"},  {12, "t"},  {14, "t"},    {15, "aa"},
      {17, "aa"}, {18, "ab"}, {90, "az"}, {93, "ba"}, {2042, "zz"}, {2043, "aaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exponent);
    EXPECT_EQ(AmountSuffix(c.exponent), c.suffix);
  }
}

TEST(AmountNotation, SuffixesNeverRepeatAndGrowWithTheAmount) {
  // The letter codes after "t" order by length, then alphabetically, so a bigger magnitude
  // always reads as a later code.
  auto later = [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a > b;
  };
  std::set<std::string> seen;
  std::string previous;
  // These 59,999 groups run past the 676 two-letter and 17,576 three-letter codes, so both changes
  // of length are crossed.
  for (int64_t exponent = 3; exponent < 3 * 60000; exponent += 3) {
    std::string suffix = AmountSuffix(exponent);
    ASSERT_TRUE(seen.insert(suffix).second) << exponent << ": " << suffix << " repeats";
    ASSERT_EQ(AmountSuffix(exponent + 2), suffix);
    // 18 is the first exponent whose predecessor is also a letter pair; k, m, b and t do not
    // follow the alphabet.
    if (exponent >= 18) {
      ASSERT_TRUE(later(suffix, previous)) << exponent << ": " << suffix << " after " << previous;
    }
    previous = suffix;
  }
  std::string largest = AmountSuffix(std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(later(largest, AmountSuffix(std::numeric_limits<int64_t>::max() - 3)));
  EXPECT_EQ(largest.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

}  // namespace
}  // namespace bd
