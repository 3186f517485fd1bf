/*
 * Does arithmetic, ordering and text conversion on amounts held as a decimal mantissa and a 64-bit
 * exponent. Finite results of sums and products pass through `FromParts`, which restores the
 * normalized form that comparison and the zero and infinity tests depend on. Addition and
 * multiplication first try `ExactWhole`, working on plain integers where both operands are small
 * whole numbers, and otherwise combine mantissas and exponents. Special values are settled before
 * that, because their exponents say nothing about their size.
 */
#include "engine/text/BigAmount.h"

#include <array>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/text/Culture.h"
#include "engine/text/NumberText.h"

namespace bd {
namespace {

// Powers of ten that a double holds exactly.
constexpr std::array<double, 23> kPow10{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Also the last index of `kPow10`: 5^22 still fits a double's 53-bit mantissa, 5^23 does not.
constexpr int64_t kMaxExactPower = 22;
// Past this many powers of ten the smaller operand vanishes in the larger one's mantissa.
constexpr uint64_t kMaxAddGap = 17;
// This is the same value as `kInfiniteExponent`, so a finite amount's exponent stops one below it.
constexpr int64_t kMaxExponent = std::numeric_limits<int64_t>::max();
// The smallest exponent a non-zero amount keeps; only a value that would pass it becomes zero.
constexpr int64_t kMinExponent = std::numeric_limits<int64_t>::min();
// Whole amounts below this are held exactly and recovered exactly from mantissa and exponent.
constexpr double kExactWholeLimit = 2251799813685248.0;    // 2^51
constexpr double kExactProductLimit = 9007199254740992.0;  // 2^53
// A whole number this close to the product of mantissa and power is what the amount means.
constexpr double kWholeSnap = 1e-10;

// mantissa / 10^shift with each step an exact power of ten.
double ScaleDown(double mantissa, int64_t shift) {
  // Larger shifts go in steps of 22, so a shift of 30 divides by 1e22 and then by 1e8. Both loops
  // leave a shift within -22..22, which keeps the table index valid.
  while (shift > kMaxExactPower) {
    mantissa /= kPow10[kMaxExactPower];
    shift -= kMaxExactPower;
  }
  while (shift < -kMaxExactPower) {
    mantissa *= kPow10[kMaxExactPower];
    shift += kMaxExactPower;
  }
  return shift >= 0 ? mantissa / kPow10[shift] : mantissa * kPow10[-shift];
}

// Power of ten of the leading digit of a finite positive value.
int64_t LeadingPower(double magnitude) {
  // Comparing with exact powers avoids the rounding of log10, which gives 3 for 999.9999999999999
  // where the leading power is 2. The upper bound also keeps `power + 1` inside the table.
  if (magnitude >= 1.0 && magnitude < kPow10[kMaxExactPower]) {
    int64_t power = 0;
    while (magnitude >= kPow10[power + 1]) ++power;
    return power;
  }
  // The logarithm may be off by one next to a power of ten; `FromParts` corrects the mantissa
  // afterwards.
  return static_cast<int64_t>(std::floor(std::log10(magnitude)));
}

// The integer a finite amount holds, when it is exactly the normalized form of a whole number
// below 2^51; such amounts add and multiply as integers so that sums of coins stay exact.
std::optional<double> ExactWhole(const BigAmount& amount) {
  if (amount.IsZero()) return 0.0;
  // Exponents above 15 mean at least 10^16, past the 2^51 limit, and negative ones would index
  // before the table.
  if (amount.Exponent() < 0 || amount.Exponent() > 15) return std::nullopt;
  double whole = std::round(amount.Mantissa() * kPow10[amount.Exponent()]);
  if (std::fabs(whole) >= kExactWholeLimit) return std::nullopt;
  // The round trip tells a whole number from one that merely rounds to it. 435 is held as 4.35 and
  // 2; the product 434.99999999999994 rounds to 435, which normalizes to the same parts. 1.5
  // rounds to 2, whose mantissa differs, so it is refused.
  BigAmount normalized = BigAmount::FromDouble(whole);
  if (normalized.Mantissa() != amount.Mantissa() || normalized.Exponent() != amount.Exponent())
    return std::nullopt;
  return whole;
}

}  // namespace

BigAmount BigAmount::FromInt(int64_t value) { return FromParts(static_cast<double>(value), 0); }

BigAmount BigAmount::FromDouble(double value) { return FromParts(value, 0); }

BigAmount BigAmount::Infinity(bool negative) {
  return BigAmount(Raw{}, negative ? -1.0 : 1.0, kInfiniteExponent);
}

BigAmount BigAmount::NaN() { return BigAmount(Raw{}, std::numeric_limits<double>::quiet_NaN(), 0); }

BigAmount BigAmount::FromParts(double mantissa, int64_t exponent) {
  // NaN goes first because it fails every comparison below, and zero before the infinity test, so
  // that zero with an infinite exponent stays zero.
  if (std::isnan(mantissa)) return NaN();
  if (mantissa == 0.0) return BigAmount();
  if (std::isinf(mantissa) || exponent == kInfiniteExponent) return Infinity(mantissa < 0.0);
  double magnitude = std::fabs(mantissa);
  int64_t shift = 0;
  // One step is enough for the product of two mantissas, which is below 100: 25 becomes 2.5 with a
  // shift of 1.
  if (magnitude >= 10.0 && magnitude < 100.0) {
    mantissa /= 10.0;
    shift = 1;
  } else if (magnitude >= 0.1 && magnitude < 1.0) {
    mantissa *= 10.0;
    shift = -1;
  } else if (magnitude < 1.0 || magnitude >= 10.0) {
    shift = LeadingPower(magnitude);
    mantissa = ScaleDown(mantissa, shift);
  }
  // Rounding of the scaling can leave the mantissa just outside [1, 10).
  magnitude = std::fabs(mantissa);
  if (magnitude >= 10.0) {
    mantissa /= 10.0;
    ++shift;
  } else if (magnitude < 1.0) {
    mantissa *= 10.0;
    --shift;
  }
  if (shift >= 0) {
    // Tested before adding, since signed overflow is undefined. The extra 1 keeps a finite result
    // from landing on `kInfiniteExponent`.
    if (exponent > kMaxExponent - 1 - shift) return Infinity(mantissa < 0.0);
  } else if (exponent < kMinExponent - shift) {
    return BigAmount();
  }
  exponent += shift;
  if (exponent < kMinExponent) return BigAmount();
  return BigAmount(Raw{}, mantissa, exponent);
}

double BigAmount::ToDouble() const {
  if (IsNaN() || IsZero()) return mantissa;
  if (IsInfinite())
    return mantissa > 0.0 ? std::numeric_limits<double>::infinity()
                          : -std::numeric_limits<double>::infinity();
  if (exponent > 308)
    return mantissa > 0.0 ? std::numeric_limits<double>::infinity()
                          : -std::numeric_limits<double>::infinity();
  // Even 9.99e-344 is far below the smallest double, about 4.9e-324.
  if (exponent < -343) return 0.0;
  if (exponent < 0) return ScaleDown(mantissa, -exponent);
  double value =
      exponent <= kMaxExactPower ? mantissa * kPow10[exponent] : mantissa * std::pow(10.0, exponent);
  // From 10^16 on every double is whole already.
  if (exponent <= 15) {
    // Undoes the rounding of the product: 4.35 x 100 gives 434.99999999999994, which comes back as
    // 435.
    double whole = std::round(value);
    if (std::fabs(value - whole) <= kWholeSnap) return whole;
  }
  return value;
}

std::string BigAmount::ToStoredText() const {
  if (IsNaN()) return "NaN";
  if (exponent == kInfiniteExponent) return mantissa > 0.0 ? "Infinity" : "-Infinity";
  if (mantissa == 0.0 || exponent <= -kInfiniteExponent) return "0";
  const Culture& invariant = Culture::Invariant();
  // Inside this range the whole value is written; outside it only two decimals of the mantissa
  // survive, so 1.23456e30 reads back as 1.23e30.
  if (exponent >= -6 && exponent <= 20) return NumberText::FormatGeneral(ToDouble(), invariant);
  std::string text = NumberText::FormatFixed(mantissa, 2, invariant);
  text.push_back('e');
  text += NumberText::FormatInteger(exponent, invariant);
  return text;
}

std::expected<BigAmount, std::string> BigAmount::ParseStoredText(std::string_view text) {
  const Culture& invariant = Culture::Invariant();
  // Only a lower-case 'e' splits the text. The general form's "1E+15" has an upper-case one and is
  // parsed whole further down.
  if (size_t cut = text.find('e'); cut != std::string_view::npos) {
    std::string_view mantissaText = text.substr(0, cut);
    std::string_view rest = text.substr(cut + 1);
    std::string_view exponentText = rest.substr(0, rest.find('e'));  // later pieces are ignored
    auto mantissa = NumberText::ParseFloat(mantissaText, invariant);
    if (!mantissa) return std::unexpected(mantissa.error());
    auto exponent = NumberText::ParseInt64(exponentText, invariant);
    if (!exponent) return std::unexpected(exponent.error());
    return FromParts(*mantissa, *exponent);
  }
  if (text == "NaN") return NaN();
  auto value = NumberText::ParseFloat(text, invariant);
  if (!value) return std::unexpected(value.error());
  // The spelling "NaN" has already returned, so a not-a-number result here comes from some other
  // text and is an error.
  if (std::isnan(*value)) return std::unexpected(fmt::format("Invalid argument: {}", text));
  return FromDouble(*value);
}

BigAmount BigAmount::operator-() const {
  // Leaving zero alone avoids a negative zero in the mantissa.
  if (IsNaN() || IsZero()) return *this;
  return BigAmount(Raw{}, -mantissa, exponent);
}

BigAmount& BigAmount::operator+=(const BigAmount& other) {
  if (IsNaN() || other.IsNaN()) return *this = NaN();
  if (IsInfinite() || other.IsInfinite()) {
    if (IsInfinite() && other.IsInfinite() && IsNegative() != other.IsNegative()) return *this = NaN();
    if (!IsInfinite()) *this = other;
    return *this;
  }
  // Zero has exponent 0, so without these two returns 0 + 5e-20 would take zero as the larger
  // operand, find a gap of 20 and lose the other.
  if (other.IsZero()) return *this;
  if (IsZero()) return *this = other;
  if (auto a = ExactWhole(*this)) {
    if (auto b = ExactWhole(other)) return *this = FromDouble(*a + *b);  // below 2^52: exact
  }
  const BigAmount& larger = exponent >= other.exponent ? *this : other;
  const BigAmount& smaller = exponent >= other.exponent ? other : *this;
  // Both exponents are finite, so their difference fits an unsigned 64-bit value.
  uint64_t gap = static_cast<uint64_t>(larger.exponent) - static_cast<uint64_t>(smaller.exponent);
  if (gap > kMaxAddGap) return *this = larger;
  // For 5000 + 2.5 the gap is 3: 5 + 2.5 / 1000 gives 5.0025 with exponent 3. A sum of 10 or more,
  // or one shrunk by opposite signs, is normalized again.
  return *this = FromParts(larger.mantissa + smaller.mantissa / kPow10[gap], larger.exponent);
}

BigAmount& BigAmount::operator-=(const BigAmount& other) { return *this += -other; }

BigAmount& BigAmount::operator*=(const BigAmount& other) {
  if (IsNaN() || other.IsNaN()) return *this = NaN();
  bool negative = IsNegative() != other.IsNegative();
  if (IsInfinite() || other.IsInfinite()) {
    // Must come before the zero test below, which would turn infinity x 0 into zero.
    if (IsZero() || other.IsZero()) return *this = NaN();
    return *this = Infinity(negative);
  }
  if (IsZero() || other.IsZero()) return *this = BigAmount();
  if (auto a = ExactWhole(*this)) {
    if (auto b = ExactWhole(other)) {
      double product = *a * *b;
      // Below 2^53 the product of two whole numbers is exact; a larger one goes through the
      // mantissas.
      if (std::fabs(product) < kExactProductLimit) return *this = FromDouble(product);
    }
  }
  // A sum of exponents that exactly reaches `kMaxExponent` passes this test, and `FromParts` makes
  // it infinity.
  if (other.exponent > 0 && exponent > kMaxExponent - other.exponent) return *this = Infinity(negative);
  if (other.exponent < 0 && exponent < kMinExponent - other.exponent) return *this = BigAmount();
  return *this = FromParts(mantissa * other.mantissa, exponent + other.exponent);
}

std::partial_ordering operator<=>(const BigAmount& a, const BigAmount& b) {
  if (a.IsNaN() || b.IsNaN()) return std::partial_ordering::unordered;
  auto sign = [](const BigAmount& x) { return x.Mantissa() > 0.0 ? 1 : (x.Mantissa() < 0.0 ? -1 : 0); };
  int signA = sign(a);
  int signB = sign(b);
  // Signs decide before exponents: zero's exponent 0 would otherwise rank it above 5e-3.
  if (signA != signB) return signA <=> signB;
  if (signA == 0) return std::partial_ordering::equivalent;
  std::partial_ordering magnitude =
      a.exponent != b.exponent ? a.exponent <=> b.exponent : std::fabs(a.mantissa) <=> std::fabs(b.mantissa);
  // Among negative amounts the larger magnitude is the smaller number, so the order is reversed:
  // -2e5 sorts below -3e4.
  return signA > 0 ? magnitude : 0 <=> magnitude;
}

}  // namespace bd
