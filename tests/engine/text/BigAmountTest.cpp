/*
 * Pins down BigAmount, a double mantissa paired with a 64-bit power of ten: how it normalizes,
 * saturates, calculates, compares and turns into stored text and back. Most tests walk a table and
 * compare with BigAmount's own ==, so OrdersByValue and LeavesNaNUnordered support the rest.
 * PrintTo stands in bd, outside the unnamed namespace, where GoogleTest finds it through the
 * argument's type. The random tests use fixed seeds, so a failure comes back on the next run with
 * the same library.
 */
#include "engine/text/BigAmount.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace bd {

// Readable failures: mantissa and exponent as held.
void PrintTo(const BigAmount& amount, std::ostream* out) {
  *out << amount.Mantissa() << "e" << amount.Exponent();
}

namespace {

// Infinity is held with this exponent, so the largest finite amounts end one below it.
constexpr int64_t kMaxExponent = std::numeric_limits<int64_t>::max();
// Unlike the upper end, this exponent still belongs to ordinary amounts.
constexpr int64_t kMinExponent = std::numeric_limits<int64_t>::min();

// The mantissa moves into the range from 1 up to but not including 10, and the exponent makes up
// for it: 0.025e23 shifts two places to 2.5e21. A zero drops whatever exponent it was given, so
// there is only one form of zero.
TEST(BigAmount, NormalizesMantissaIntoOneToTen) {
  struct Case {
    double mantissa;
    int64_t exponent;
    double wantMantissa;
    int64_t wantExponent;
  };
  const Case cases[] = {
      {0.0, 0, 0.0, 0},    {-0.0, 7, 0.0, 0},     {0.0, 123, 0.0, 0},       {1.0, 0, 1.0, 0},
      {100.0, 0, 1.0, 2},  {-5000.0, 0, -5.0, 3}, {12345.0, 0, 1.2345, 4},  {0.5, 0, 5.0, -1},
      {0.001, 0, 1.0, -3}, {250.0, 19, 2.5, 21},  {0.025, 23, 2.5, 21},     {9.99, 5, 9.99, 5},
      {10.0, -1, 1.0, 0},  {1e300, 10, 1.0, 310}, {-1e-300, 0, -1.0, -300}, {2147483647.0, 0, 2.147483647, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mantissa << "e" << c.exponent);
    BigAmount amount(c.mantissa, c.exponent);
    // Scaling by a power of ten may round, so a few units in the last place are allowed here,
    // while the exponent must match exactly.
    EXPECT_DOUBLE_EQ(amount.Mantissa(), c.wantMantissa);
    // Negative zero equals zero in a comparison, so the check above would not notice a sign that
    // stayed behind.
    EXPECT_FALSE(std::signbit(amount.Mantissa()) && amount.IsZero()) << "zero keeps no sign";
    EXPECT_EQ(amount.Exponent(), c.wantExponent);
  }
}

TEST(BigAmount, KeepsTheSmallestDoubleAndTheIntegerLimits) {
  // The smallest double is about 4.94e-324. The power 1e-324 itself rounds to zero as a double, so
  // normalizing by one division with it would not give a finite mantissa.
  BigAmount tiny = BigAmount::FromDouble(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(tiny.Exponent(), -324);
  EXPECT_GE(std::fabs(tiny.Mantissa()), 1.0);
  EXPECT_LT(std::fabs(tiny.Mantissa()), 10.0);
  // The smallest int32_t has no positive counterpart in 32 bits, so its magnitude must be taken in
  // a wider type.
  EXPECT_EQ(BigAmount(std::numeric_limits<int32_t>::min()).ToDouble(), -2147483648.0);
  EXPECT_EQ(BigAmount(std::numeric_limits<int32_t>::max()).ToDouble(), 2147483647.0);
}

TEST(BigAmount, MapsNonFiniteDoublesToNaNAndInfinity) {
  BigAmount nan = BigAmount::FromDouble(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(nan.IsNaN());
  EXPECT_TRUE(std::isnan(nan.ToDouble()));

  BigAmount up = BigAmount::FromDouble(std::numeric_limits<double>::infinity());
  BigAmount down = BigAmount::FromDouble(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(up.Exponent(), kMaxExponent);
  EXPECT_EQ(up.Mantissa(), 1.0);
  EXPECT_EQ(down.Exponent(), kMaxExponent);
  EXPECT_EQ(down.Mantissa(), -1.0);
  EXPECT_EQ(up.ToDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(down.ToDouble(), -std::numeric_limits<double>::infinity());
}

TEST(BigAmount, SaturatesExponentsAtTheEndsOfTheRange) {
  // Normalizing 50.0 gives 5.0 and raises the exponent to kMaxExponent, which already means
  // infinity. The next line reaches the same end without a shift.
  EXPECT_TRUE(BigAmount(50.0, kMaxExponent - 1).IsInfinite());
  EXPECT_TRUE(BigAmount(5.0, kMaxExponent).IsInfinite());
  // Saturating must not lose the sign.
  EXPECT_TRUE(BigAmount(-5.0, kMaxExponent).IsNegative());
  // Only a value that passes the smallest exponent becomes zero; the smallest itself is kept.
  EXPECT_TRUE(BigAmount(0.5, kMinExponent).IsZero());
  EXPECT_FALSE(BigAmount(5.0, kMinExponent).IsZero());
  EXPECT_EQ(BigAmount(5.0, kMinExponent).Exponent(), kMinExponent);
  // Here normalizing moves away from the end of the range: 50.0 becomes 5.0 and the exponent goes
  // up by one.
  EXPECT_EQ(BigAmount(50.0, kMinExponent).Exponent(), kMinExponent + 1);
  EXPECT_FALSE(BigAmount(5.0, kMinExponent + 1).IsZero());
}

// From exponent 0 up, a product within 1e-10 of a whole number becomes that number, which hides
// the rounding of the multiplication. Exponents beyond the range of a double give infinity or
// zero, as with 1e400 and 1e-400.
TEST(BigAmount, ToDoubleSnapsNearWholeNumbersOnlyFromExponentZeroUp) {
  struct Case {
    double mantissa;
    int64_t exponent;
    double want;
  };
  const Case cases[] = {
      {1.05, 2, 105.0},               // 1.05 x 100 is 105.00000000000001 in doubles
      {1.15, 2, 115.0},               // 114.99999999999999
      {1.0000000000001, 0, 1.0},      // within 1e-10
      {1.000000001, 0, 1.000000001},  // farther than 1e-10
      {1.2345, 4, 12345.0},
      {1.5, 0, 1.5},
      {5.0, -1, 0.5},
      {1.0000000000001, -1, 0.10000000000001},
      {2.5, 21, 2.5e21},
      {1.0, 400, std::numeric_limits<double>::infinity()},
      {-1.0, 400, -std::numeric_limits<double>::infinity()},
      {1.0, -400, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mantissa << "e" << c.exponent);
    EXPECT_DOUBLE_EQ(BigAmount(c.mantissa, c.exponent).ToDouble(), c.want);
  }
  // The comparison in the loop tolerates four units in the last place and would let
  // 105.00000000000001 pass, so one case is repeated with exact equality.
  EXPECT_EQ(BigAmount(1.05, 2).ToDouble(), 105.0) << "exactly whole, not merely close";
}

// The operands are brought to a common exponent and the sum is normalized again: 9.0e30 plus
// 1.0e30 makes 10.0e30, held as 1.0e31. Across a wide gap the smaller operand has no effect.
TEST(BigAmount, AddsAcrossExponents) {
  struct Case {
    BigAmount a;
    BigAmount b;
    BigAmount want;
  };
  const Case cases[] = {
      {BigAmount(100), BigAmount(5), BigAmount(105)},
      {BigAmount(999), BigAmount(1), BigAmount(1000)},
      {BigAmount(100), BigAmount(-100), BigAmount()},
      {BigAmount(100), BigAmount(-250), BigAmount(-150)},
      {BigAmount(), BigAmount(-7), BigAmount(-7)},
      {BigAmount(2.5, 21), BigAmount(2.5, 21), BigAmount(5.0, 21)},
      {BigAmount(9.0, 30), BigAmount(1.0, 30), BigAmount(1.0, 31)},
      {BigAmount(1.0, 40), BigAmount(9.0, 22), BigAmount(1.0, 40)},  // gap of 18: the larger wins
      {BigAmount(9.0, 22), BigAmount(1.0, 40), BigAmount(1.0, 40)},
      {BigAmount(1.0, 300), BigAmount(1.0, -300), BigAmount(1.0, 300)},
      {BigAmount(0.5), BigAmount(0.25), BigAmount(0.75)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.ToStoredText() << " + " << c.b.ToStoredText());
    EXPECT_EQ(c.a + c.b, c.want);
    // The swapped order makes each operand take the role of the larger one once.
    EXPECT_EQ(c.b + c.a, c.want);
  }
}

TEST(BigAmount, AddsASmallerOperandWithinTheMantissaPrecision) {
  // A gap of 15 is still inside the precision of a double: 5.0e15 adds 0.000000000000005 to the
  // mantissa, while doubles near 1 lie about 2.2e-16 apart.
  BigAmount sum = BigAmount(1.0, 30) + BigAmount(5.0, 15);
  EXPECT_EQ(sum.Exponent(), 30);
  EXPECT_NEAR(sum.Mantissa(), 1.000000000000005, 1e-15);
}

TEST(BigAmount, RenormalizesAfterCancellation) {
  // 1.5 minus 1.4 leaves about 0.1 at exponent 40, which has to become 1.0 at exponent 39. The
  // subtraction magnifies the rounding of both inputs, hence the tolerance.
  BigAmount difference = BigAmount(1.5, 40) + BigAmount(-1.4, 40);
  EXPECT_EQ(difference.Exponent(), 39);
  EXPECT_NEAR(difference.Mantissa(), 1.0, 1e-12);
}

TEST(BigAmount, KeepsSumsOfWholeAmountsExact) {
  // Coin payouts and prices: every partial sum must equal the integer it stands for, or a price
  // equal to the balance would look unaffordable.
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> payout(-5000, 200000);
  BigAmount balance(100);
  // Up to 20000 payouts of 200000 can reach 4,000,000,000, which no longer fits in 32 bits.
  // Doubles still hold whole numbers of that size exactly, so exact equality is a fair demand.
  int64_t expected = 100;
  for (int i = 0; i < 20000; ++i) {
    int32_t amount = payout(random);
    balance += BigAmount(amount);
    expected += amount;
    // One wrong sum would spoil those that follow, so the test stops at the first.
    ASSERT_EQ(balance, BigAmount::FromInt(expected)) << "after " << i + 1 << " payouts";
  }
  EXPECT_TRUE(balance >= BigAmount::FromInt(expected));
}

TEST(BigAmount, SubtractsAndNegates) {
  EXPECT_EQ(BigAmount(105) - BigAmount(5), BigAmount(100));
  EXPECT_EQ(-BigAmount(2.5, 21), BigAmount(-2.5, 21));
  // Negating a plain double zero would set its sign bit, which == cannot see.
  EXPECT_FALSE(std::signbit((-BigAmount()).Mantissa()));
}

// Mantissas multiply and exponents add, then the result is normalized: 2.5e21 times 4.0e30 gives
// 10.0e51, held as 1.0e52.
TEST(BigAmount, MultipliesByAmountsIntegersAndDoubles) {
  EXPECT_EQ(BigAmount(123456) * BigAmount(5), BigAmount(617280));
  EXPECT_EQ(BigAmount(123456) * 5, BigAmount(617280));
  EXPECT_EQ(15 * BigAmount(123456), BigAmount(1851840));
  // The product 6442450941 is beyond 32 bits, so the factor and the expected value are both
  // 64-bit.
  EXPECT_EQ(BigAmount(2147483647) * int64_t{3}, BigAmount::FromInt(int64_t{6442450941}));
  EXPECT_EQ(BigAmount(2.5, 21) * BigAmount(4.0, 30), BigAmount(1.0, 52));
  EXPECT_EQ(BigAmount(200) * 1.5, BigAmount(300));
  EXPECT_EQ(BigAmount(-3) * BigAmount(7), BigAmount(-21));
  EXPECT_EQ(BigAmount(2.0, 5) * BigAmount(5.0, -5), BigAmount(1.0, 1));
  EXPECT_TRUE((BigAmount(7) * 0).IsZero());
  // Neither factor fits in a double, so the product has to be formed from mantissas and exponents,
  // where the two exponents cancel.
  EXPECT_EQ(BigAmount(1.0, 1'000'000) * BigAmount(1.0, -1'000'000), BigAmount(1));
}

TEST(BigAmount, MultiplicationOverflowGivesInfinityAndUnderflowZero) {
  // Doubling this exponent gives kMaxExponent + 19, which a plain 64-bit addition cannot hold, so
  // the sum has to be checked before it is used.
  BigAmount huge(5.0, kMaxExponent / 2 + 10);
  EXPECT_TRUE((huge * huge).IsInfinite());
  EXPECT_TRUE((huge * -huge).IsNegative());
  // Twice this exponent is kMinExponent - 20, past the lower end, where the product becomes zero.
  BigAmount tiny(5.0, kMinExponent / 2 - 10);
  EXPECT_TRUE((tiny * tiny).IsZero());
}

// The results follow the rules for doubles: opposite infinities added, or infinity times zero,
// give NaN. Otherwise infinity absorbs a finite operand and takes its sign from the usual rule,
// and NaN passes through from either side.
TEST(BigAmount, PropagatesNaNAndInfinityThroughArithmetic) {
  BigAmount inf = BigAmount::Infinity();
  BigAmount minusInf = BigAmount::Infinity(true);
  BigAmount nan = BigAmount::NaN();
  EXPECT_TRUE((inf + minusInf).IsNaN());
  EXPECT_EQ(inf + BigAmount(-5), inf);
  EXPECT_EQ(BigAmount(3) + minusInf, minusInf);
  EXPECT_EQ(inf + inf, inf);
  EXPECT_TRUE((nan + BigAmount(1)).IsNaN());
  EXPECT_TRUE((BigAmount(1) + nan).IsNaN());
  EXPECT_TRUE((inf * BigAmount()).IsNaN());
  EXPECT_EQ(inf * BigAmount(-2), minusInf);
  EXPECT_TRUE((nan * BigAmount(2)).IsNaN());
}

TEST(BigAmount, OrdersByValue) {
  // Ascending; each entry is less than every later one.
  const BigAmount ascending[] = {
      BigAmount::Infinity(true),
      BigAmount(-1.0, 50),
      BigAmount(-5000),
      BigAmount(-999),
      BigAmount(-0.5),
      BigAmount(),
      BigAmount(1.0, -20),
      BigAmount(0.5),
      BigAmount(1),
      BigAmount(999),
      BigAmount(1000),
      BigAmount(1001),
      BigAmount(9.99, 20),
      BigAmount(1.0, 21),
      BigAmount(1.0, kMaxExponent - 1),
      BigAmount::Infinity(),
  };
  const size_t count = std::size(ascending);
  // All 256 pairs are compared, so false answers are tested as much as true ones. The entries
  // catch a comparison by exponent alone: -1.0e50 lies below -5000 despite its larger exponent,
  // and 1.0e-20 lies above zero, whose exponent is 0.
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = 0; j < count; ++j) {
      SCOPED_TRACE(testing::Message() << "entries " << i << " and " << j);
      EXPECT_EQ(ascending[i] < ascending[j], i < j);
      EXPECT_EQ(ascending[i] <= ascending[j], i <= j);
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
      EXPECT_EQ(ascending[i] >= ascending[j], i >= j);
    }
  }
}

// NaN is neither below, above nor equal to anything, itself included, so != is the one comparison
// that holds.
TEST(BigAmount, LeavesNaNUnordered) {
  BigAmount nan = BigAmount::NaN();
  for (const BigAmount& other : {BigAmount(), BigAmount(5), BigAmount::Infinity(), nan}) {
    EXPECT_FALSE(nan < other);
    EXPECT_FALSE(nan > other);
    EXPECT_FALSE(nan <= other);
    EXPECT_FALSE(other >= nan);
    EXPECT_FALSE(nan == other);
    EXPECT_TRUE(nan != other);
  }
}

// Shared by the writing and the reading test: text is the expected output in the first and the
// input in the second.
struct StoredTextCase {
  const char* name;
  BigAmount amount;
  const char* text;
};

// Exponents from -6 to 20 are written as a plain number with up to 15 digits, which itself turns
// scientific from 1E+15 up and below 0.0001. Outside that range the text is a mantissa with two
// decimals, a small "e" and the exponent. Rounding the mantissa does not carry into the exponent,
// so 9.999e25 becomes "10.00e25".
TEST(BigAmount, WritesEveryStoredForm) {
  const StoredTextCase cases[] = {
      {"zero", BigAmount(), "0"},
      {"hundred", BigAmount(100), "100"},
      {"1 234 567", BigAmount(1234567), "1234567"},
      {"10^15", BigAmount(1.0, 15), "1E+15"},
      {"19 digits", BigAmount::FromInt(int64_t{1234567890123456789}), "1.23456789012346E+18"},
      {"1.5 x 10^20", BigAmount(1.5, 20), "1.5E+20"},
      {"2.5 x 10^21", BigAmount(2.5, 21), "2.50e21"},
      {"mantissa rounds up", BigAmount(9.999, 25), "10.00e25"},
      {"negative exponent form", BigAmount(-2.5, 21), "-2.50e21"},
      {"NaN", BigAmount::NaN(), "NaN"},
      {"infinity", BigAmount::Infinity(), "Infinity"},
      {"negative infinity", BigAmount::Infinity(true), "-Infinity"},
      {"negative plain", BigAmount(-5000), "-5000"},
      {"fraction", BigAmount(12.5), "12.5"},
      {"smallest plain fixed", BigAmount(1.0, -4), "0.0001"},
      {"plain scientific small", BigAmount(1.0, -5), "1E-05"},
      {"plain at exponent -6", BigAmount(2.5, -6), "2.5E-06"},
      {"exponent form below -6", BigAmount(1.0, -7), "1.00e-7"},
      {"15 integer digits", BigAmount::FromInt(int64_t{123456789012345}), "123456789012345"},
      {"rounds to 16 digits", BigAmount(9.999999999999999, 14), "1E+15"},
      {"whole after snapping", BigAmount(1.05, 2), "105"},
      {"mantissa rounds half away", BigAmount(1.125, 30), "1.13e30"},
      {"huge exponent", BigAmount(1.0, kMaxExponent - 1), "1.00e9223372036854775806"},
      {"tiny exponent", BigAmount(1.0, kMinExponent + 2), "1.00e-9223372036854775806"},
      {"exponent -9223372036854775807 is written as zero", BigAmount(1.5, kMinExponent + 1), "0"},
      {"the smallest exponent is written as zero", BigAmount(1.5, kMinExponent), "0"},
  };
  for (const StoredTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.amount.ToStoredText(), c.text);
  }
}

// The text is split at the "e" and both pieces are read as numbers, so the mantissa need not be
// normalized: "250e19" gives 2.5e21. A group separator is dropped, which makes "1,5e3" 15 times
// 1000.
TEST(BigAmount, ReadsStoredAndNumberForms) {
  const StoredTextCase cases[] = {
      {"zero", BigAmount(), "0"},
      {"hundred", BigAmount(100), "100"},
      {"plain scientific", BigAmount(1.0, 15), "1E+15"},
      {"plain scientific small", BigAmount::FromDouble(1e-5), "1E-05"},
      {"19 digits", BigAmount::FromDouble(1.23456789012346e18), "1.23456789012346E+18"},
      {"exponent form", BigAmount(2.5, 21), "2.50e21"},
      {"rounded-up mantissa", BigAmount(1.0, 26), "10.00e25"},
      {"negative exponent form", BigAmount(-2.5, 21), "-2.50e21"},
      {"negative power", BigAmount(1.0, -7), "1.00e-7"},
      {"group separator before the point", BigAmount(1.5, 4), "1,5e3"},
      {"white space around pieces", BigAmount(2.5, 3), " 2.5e3 "},
      {"signs in both pieces", BigAmount(-2.5, -3), "-2.5e-3"},
      {"mantissa outside one to ten", BigAmount(2.5, 21), "250e19"},
      {"later pieces ignored", BigAmount(1.0, 2), "1e2e7"},
      {"infinity", BigAmount::Infinity(), "Infinity"},
      {"negative infinity", BigAmount::Infinity(true), "-Infinity"},
      {"whole with fraction", BigAmount(12.5), "12.5"},
      {"negative plain", BigAmount(-5000), "-5000"},
      // Tiny amounts that the writer stores as "0" still read as themselves, normalized.
      {"next to the smallest exponent", BigAmount(1.5, kMinExponent + 1), "1.5e-9223372036854775807"},
      {"the smallest exponent", BigAmount(1.5, kMinExponent), "1.5e-9223372036854775808"},
      {"passing the smallest", BigAmount(), "0.15e-9223372036854775808"},
  };
  for (const StoredTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = BigAmount::ParseStoredText(c.text);
    // Reading the value of a failed result is undefined, so the test has to stop here on an error.
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, c.amount);
  }
  // NaN is unequal to itself and so cannot be a row of the table.
  auto nan = BigAmount::ParseStoredText("NaN");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(nan->IsNaN());
}

// An exponent made only of digits but too long for 64 bits gets the range message instead of the
// format one. White space is allowed around numbers but not around NaN, and that message repeats
// the text with its blanks.
TEST(BigAmount, RejectsTextsThatAreNotStoredAmounts) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "Input string was not in a correct format."},
      {"abc", "Input string was not in a correct format."},
      {"5e", "Input string was not in a correct format."},
      {"1.5e2.5", "Input string was not in a correct format."},
      {"e5", "Input string was not in a correct format."},
      {"1.2.3", "Input string was not in a correct format."},
      {"1E+", "Input string was not in a correct format."},
      {"--5", "Input string was not in a correct format."},
      {"5e99999999999999999999", "Value was either too large or too small for an Int64."},
      {" NaN", "Invalid argument:  NaN"},
      {"NaN ", "Invalid argument: NaN "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = BigAmount::ParseStoredText(c.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.message);
  }
}

TEST(BigAmount, ReadsArbitraryTextWithoutFailingHard) {
  // Damaged stores hand the reader anything; it must answer with a value or a message.
  const std::string_view alphabet = "0123456789eE.,+- \tNaInfity\xE2\x80\xAF";
  std::mt19937 random(3);
  std::uniform_int_distribution<size_t> length(0, 24);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text(length(random), ' ');
    // The last three bytes of the alphabet are picked one at a time, so many texts are not valid
    // UTF-8.
    for (char& c : text) c = alphabet[pick(random)];
    auto read = BigAmount::ParseStoredText(text);
    // A successful read is just as acceptable; only a failure without a message is wrong.
    if (!read) {
      EXPECT_FALSE(read.error().empty()) << text;
    }
  }
}

TEST(BigAmount, ReadsBackEveryTextItWrites) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // The range reaches past both ends of the plain form, -6 and 20, so both written forms are read
  // back.
  std::uniform_int_distribution<int64_t> exponent(-30, 40);
  std::uniform_int_distribution<int32_t> whole(std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
  for (int i = 0; i < 5000; ++i) {
    // Even rounds take a fractional mantissa with a random exponent, odd rounds a whole 32-bit
    // number.
    BigAmount amount = i % 2 == 0
                           ? BigAmount(random() % 2 ? mantissa(random) : -mantissa(random), exponent(random))
                           : BigAmount(whole(random));
    std::string text = amount.ToStoredText();
    SCOPED_TRACE(text);
    auto read = BigAmount::ParseStoredText(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    // This repeats the writer's choice of form and has to change together with it.
    bool plain = amount.Exponent() >= -6 && amount.Exponent() <= 20;
    if (plain) {
      // Fifteen digits leave a relative error of at most 5e-15, so the ratio is compared and not
      // the difference.
      EXPECT_NEAR(read->ToDouble() / amount.ToDouble(), 1.0, 1e-14);
    } else {
      // Two decimals put the mantissa off by up to 0.005. The power of ten brings both to one
      // exponent: 9.999e25 is written "10.00e25" and read as 1.0e26, so 1.0 times 10 is compared
      // with 9.999.
      EXPECT_NEAR(
          read->Mantissa() * std::pow(10.0, static_cast<double>(read->Exponent() - amount.Exponent())),
          amount.Mantissa(), 0.005 + 1e-12);
    }
    if (i % 2 == 1) {
      // A 32-bit number has at most ten digits, fewer than the fifteen that the text keeps, so
      // nothing is lost.
      EXPECT_EQ(*read, amount) << "whole amounts read back exactly";
    }
  }
}

}  // namespace
}  // namespace bd
