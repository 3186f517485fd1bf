#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>

namespace bd {

/// A number of unbounded magnitude: mantissa x 10^exponent with 1 <= |mantissa| < 10, or zero
/// (mantissa 0, exponent 0). Infinity has mantissa +1 or -1 and exponent kInfiniteExponent;
/// not-a-number has a NaN mantissa and exponent 0. An exponent that would pass the largest
/// 64-bit value saturates to infinity; one that would pass the smallest gives zero.
/// Whole amounts below 2^51 are held exactly, and add and multiply exactly.
class BigAmount {
 public:
  static constexpr int64_t kInfiniteExponent = std::numeric_limits<int64_t>::max();

  /// Zero.
  constexpr BigAmount() = default;
  /// The integer `value` (same as FromInt).
  explicit BigAmount(int32_t value) : BigAmount(FromInt(value)) {}
  /// The integer `value` (same as FromInt).
  explicit BigAmount(int64_t value) : BigAmount(FromInt(value)) {}
  /// The double `value` (same as FromDouble).
  explicit BigAmount(double value) : BigAmount(FromDouble(value)) {}
  /// mantissa x 10^exponent, normalized (same as FromParts).
  BigAmount(double mantissa, int64_t exponent) : BigAmount(FromParts(mantissa, exponent)) {}

  /// The integer `value` (exact below 2^53 in magnitude).
  static BigAmount FromInt(int64_t value);
  /// The double `value`; infinities and NaN map to the infinite and not-a-number amounts.
  static BigAmount FromDouble(double value);
  /// mantissa x 10^exponent for any mantissa, normalized.
  static BigAmount FromParts(double mantissa, int64_t exponent);
  /// Positive or negative infinity.
  static BigAmount Infinity(bool negative = false);
  /// Not a number.
  static BigAmount NaN();

  /// 1 <= |m| < 10, 0 for zero, +-1 for infinity, NaN for not-a-number.
  double Mantissa() const { return mantissa; }
  /// Power of ten; 0 for zero and not-a-number, kInfiniteExponent for infinity.
  int64_t Exponent() const { return exponent; }

  /// True for zero only.
  bool IsZero() const { return mantissa == 0.0; }
  /// True for not-a-number.
  bool IsNaN() const { return mantissa != mantissa; }
  /// True for positive and negative infinity.
  bool IsInfinite() const { return exponent == kInfiniteExponent; }
  /// True below zero, including negative infinity; false for zero and NaN.
  bool IsNegative() const { return mantissa < 0.0; }

  /// mantissa x 10^exponent as a double (infinity past its range, 0 below it). When the exponent
  /// is 0 or more and the product lies within 1e-10 of a whole number, that whole number.
  double ToDouble() const;

  /// The stored text: "NaN", "Infinity", "-Infinity", "0", the general 15-digit form for
  /// exponents -6..20 ("1234567", "1E+15"), else the mantissa with two decimals and a lower-case
  /// exponent ("2.50e21"). Always US-English conventions.
  std::string ToStoredText() const;
  /// Reads a stored text (and the plain and scientific number forms, "Infinity", "NaN").
  /// Returns a number-format message for a text that is not one, or "Invalid argument: <text>"
  /// for a whole text that reads as not-a-number.
  static std::expected<BigAmount, std::string> ParseStoredText(std::string_view text);

  /// The negated amount; zero and NaN stay as they are.
  BigAmount operator-() const;
  /// Adds in place, as operator+.
  BigAmount& operator+=(const BigAmount& other);
  /// Subtracts in place: adds the negated amount.
  BigAmount& operator-=(const BigAmount& other);
  /// Multiplies in place, as operator*; exponents past the 64-bit range give infinity or zero.
  BigAmount& operator*=(const BigAmount& other);

  /// Infinity + -infinity and NaN operands give NaN; a sum where one operand is more than 10^17
  /// times the other is the larger operand.
  friend BigAmount operator+(BigAmount a, const BigAmount& b) { return a += b; }
  friend BigAmount operator-(BigAmount a, const BigAmount& b) { return a -= b; }
  /// Infinity x 0 and NaN operands give NaN.
  friend BigAmount operator*(BigAmount a, const BigAmount& b) { return a *= b; }
  friend BigAmount operator*(const BigAmount& a, double b) { return a * FromDouble(b); }
  friend BigAmount operator*(const BigAmount& a, int32_t b) { return a * FromInt(b); }
  friend BigAmount operator*(const BigAmount& a, int64_t b) { return a * FromInt(b); }
  friend BigAmount operator*(double a, const BigAmount& b) { return FromDouble(a) * b; }
  friend BigAmount operator*(int32_t a, const BigAmount& b) { return FromInt(a) * b; }
  friend BigAmount operator*(int64_t a, const BigAmount& b) { return FromInt(a) * b; }

  /// Numeric order; NaN is unordered (every comparison with it is false, != is true).
  friend std::partial_ordering operator<=>(const BigAmount& a, const BigAmount& b);
  friend bool operator==(const BigAmount& a, const BigAmount& b) { return (a <=> b) == 0; }

 private:
  struct Raw {};
  // Already normalized parts.
  constexpr BigAmount(Raw, double mantissa, int64_t exponent) : mantissa(mantissa), exponent(exponent) {}

  double mantissa = 0.0;
  int64_t exponent = 0;
};

}  // namespace bd
