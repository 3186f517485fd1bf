/*
 * Writes numbers as text and reads them back, with the separators and negative sign taken from a
 * `Culture`. Floating-point output first goes through `ToDigits`, which rounds to 15 or 7
 * significant digits, and `General` or `Fixed` then lays out those digits. Input runs the other
 * way: `ParseFloat` strips sign and separators, collects bare digits plus a power of ten, and
 * `ConvertDigits` produces the double. The standard `to_chars` and `from_chars` do the
 * conversions, so the global locale has no influence. No state is kept between calls.
 */
#include "engine/text/NumberText.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace bd::NumberText {
namespace {

constexpr std::string_view kNaNSymbol = "NaN";
constexpr std::string_view kInfinitySymbol = "Infinity";
constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;
constexpr int kMaxDecimals = 99;

// A finite value rounded to `count` significant digits: d[0].d[1]d[2]... x 10^exponent.
// Zero has only zero digits.
struct Digits {
  // Has to hold the largest precision in use, 15, plus the extra digit that a carry in `Fixed` can
  // add.
  std::array<char, 24> d{};
  int count = 0;
  int exponent = 0;
  bool negative = false;
};

// Takes the digits out of scientific text: 1234.5 at precision 7 prints as "1.234500e+03" and
// gives the digits 1234500 with exponent 3. The value must be finite, because "inf" and "nan" have
// no exponent part to read.
template <class T>
Digits ToDigits(T value, int precision) {
  std::array<char, 64> buffer;
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, precision - 1);
  assert(error == std::errc{} && "scientific text of a finite value fits the buffer");
  Digits out;
  const char* p = buffer.data();
  if (*p == '-') {
    out.negative = true;
    ++p;
  }
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') out.d[out.count++] = *p;
  ++p;  // 'e'
  bool negativeExponent = *p++ == '-';
  int exponent = 0;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  out.exponent = negativeExponent ? -exponent : exponent;
  return out;
}

void AppendInt(std::string& out, int64_t value) {
  std::array<char, 24> buffer;
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

std::string NonFinite(bool isNaN, bool negative, const Culture& culture) {
  if (isNaN) return std::string(kNaNSymbol);
  std::string text = negative ? culture.NegativeSign() : std::string();
  text += kInfinitySymbol;
  return text;
}

// Works on the already rounded exponent, so a value just below 1E+15 that rounds up to it is
// written in scientific form. Zero returns before the sign is added, which is how negative zero
// loses it.
std::string General(const Digits& digits, int precision, const Culture& culture) {
  int count = digits.count;
  while (count > 1 && digits.d[count - 1] == '0') --count;
  if (count == 1 && digits.d[0] == '0') return "0";
  std::string out;
  if (digits.negative) out += culture.NegativeSign();
  const char* d = digits.d.data();
  int exponent = digits.exponent;
  if (exponent >= precision || exponent < -4) {
    out.push_back(d[0]);
    if (count > 1) {
      out += culture.DecimalSeparator();
      out.append(d + 1, count - 1);
    }
    out.push_back('E');
    if (exponent < 0)
      out += culture.NegativeSign();
    else
      out.push_back('+');
    // Pads the exponent to at least two digits: "1E-05", but "1E+100".
    if (std::abs(exponent) < 10) out.push_back('0');
    AppendInt(out, std::abs(exponent));
  } else if (exponent >= 0) {
    // Puts back zeros that were stripped above: 1200 is held as "12" with exponent 3 and gets two
    // zeros here.
    for (int i = 0; i <= exponent; ++i) out.push_back(i < count ? d[i] : '0');
    if (count > exponent + 1) {
      out += culture.DecimalSeparator();
      out.append(d + exponent + 1, count - exponent - 1);
    }
  } else {
    out.push_back('0');
    out += culture.DecimalSeparator();
    // For 0.0001 the exponent is -4, so three zeros go between the separator and the first digit.
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(d, count);
  }
  return out;
}

// Rounds the decimal digits rather than the binary value. For 2.675 with two decimals, `point` is
// 1 and `keep` is 3; the digit at index 3 is 5, so 267 becomes 268 and the text is "2.68".
// `digits` is a copy, since the rounding edits it in place.
std::string Fixed(Digits digits, int decimals, const Culture& culture) {
  assert(decimals >= 0 && decimals <= kMaxDecimals && "decimals must lie in 0..99");
  // Keeps the range in builds where the assert is compiled out.
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  char* d = digits.d.data();
  int count = digits.count;
  int point = digits.exponent + 1;  // digits before the decimal separator
  int keep = point + decimals;      // significant digits that survive the rounding
  if (keep < count) {
    if (keep < 0) {
      // The first digit lies more than one place past the last decimal, so nothing can round up:
      // 0.0004 with two decimals is "0.00".
      count = 0;
    } else {
      bool roundUp = d[keep] >= '5';
      count = keep;
      if (roundUp) {
        int i = count - 1;
        while (i >= 0 && d[i] == '9') d[i--] = '0';
        if (i >= 0) {
          ++d[i];
        } else {
          // All kept digits were 9, so the number grows by one digit: 999.96 with one decimal
          // turns 9999 into 10000, and `point` moves from 3 to 4 for "1000.0". With `keep` at 0
          // nothing is copied and a lone 1 remains, so 0.006 with two decimals becomes "0.01".
          std::copy_backward(d, d + count, d + count + 1);
          d[0] = '1';
          ++count;
          ++point;
        }
      }
    }
  }
  // Tested after rounding, so a negative value whose kept digits are all zero gets no sign.
  bool anyNonZero = std::any_of(d, d + count, [](char c) { return c != '0'; });
  std::string out;
  if (digits.negative && anyNonZero) out += culture.NegativeSign();
  if (point <= 0) {
    out.push_back('0');
  } else {
    for (int i = 0; i < point; ++i) out.push_back(i < count ? d[i] : '0');
  }
  if (decimals > 0) {
    out += culture.DecimalSeparator();
    for (int j = 0; j < decimals; ++j) {
      // Negative while still in the zeros before the first significant digit, and past `count`
      // once the digits run out; both cases print 0.
      int index = point + j;
      out.push_back(index >= 0 && index < count ? d[index] : '0');
    }
  }
  return out;
}

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

// Removes `token` from the front of `text` when it starts there.
bool Consume(std::string_view& text, std::string_view token) {
  // An empty token must not count as found: the digit loop in `ParseFloat` would otherwise never
  // advance for a culture without a group separator.
  if (token.empty() || !text.starts_with(token)) return false;
  text.remove_prefix(token.size());
  return true;
}

// A leading sign: the culture's negative sign, the ASCII "-" or "+". Returns true for negative.
bool ConsumeSign(std::string_view& text, const Culture& culture) {
  // Takes at most one sign, so a second one stays in the text and makes the parse fail.
  if (Consume(text, culture.NegativeSign()) || Consume(text, "-")) return true;
  Consume(text, "+");
  return false;
}

// Cultures that group with a no-break space also accept the plain space people type.
bool ConsumeGroup(std::string_view& text, const Culture& culture) {
  const std::string& group = culture.GroupSeparator();
  if (Consume(text, group)) return true;
  return (group == "\u00A0" || group == "\u202F") && Consume(text, " ");
}

std::unexpected<std::string> FormatError() { return std::unexpected(std::string(kFormatError)); }

// Builds "digits" + "e" + exponent in `buffer` and converts it; `digits` has no leading sign.
double ConvertDigits(std::string_view digits, int64_t exponent) {
  // Without leading zeros, the number of digits gives the true size of the value, which the range
  // decision below needs. A text of zeros only is 0 whatever its exponent.
  size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0.0;
  digits.remove_prefix(first);
  std::array<char, 96> small;
  std::string large;
  char* buffer = small.data();
  size_t capacity = small.size();
  // The 32 spare characters hold the "e" and the longest 64-bit exponent, which takes 20 with its
  // sign.
  if (digits.size() + 32 > capacity) {
    large.resize(digits.size() + 32);
    buffer = large.data();
    capacity = large.size();
  }
  std::copy(digits.begin(), digits.end(), buffer);
  char* p = buffer + digits.size();
  *p++ = 'e';
  p = std::to_chars(p, buffer + capacity, exponent).ptr;
  double value = 0.0;
  auto [end, error] = std::from_chars(buffer, p, value);
  // `from_chars` leaves `value` unchanged in this case, so the result has to be chosen here:
  // "1e400" becomes infinity and "1e-400" becomes 0.
  if (error == std::errc::result_out_of_range) {
    // Power of ten of the leading digit decides between overflow and underflow.
    int64_t magnitude = static_cast<int64_t>(digits.size()) - 1 + exponent;
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

}  // namespace

std::string FormatGeneral(double value, const Culture& culture) {
  if (!std::isfinite(value)) return NonFinite(std::isnan(value), value < 0, culture);
  return General(ToDigits(value, kDoubleDigits), kDoubleDigits, culture);
}

std::string FormatGeneral(float value, const Culture& culture) {
  if (!std::isfinite(value)) return NonFinite(std::isnan(value), value < 0, culture);
  return General(ToDigits(value, kFloatDigits), kFloatDigits, culture);
}

std::string FormatFixed(double value, int decimals, const Culture& culture) {
  if (!std::isfinite(value)) return NonFinite(std::isnan(value), value < 0, culture);
  return Fixed(ToDigits(value, kDoubleDigits), decimals, culture);
}

std::string FormatFixed(float value, int decimals, const Culture& culture) {
  if (!std::isfinite(value)) return NonFinite(std::isnan(value), value < 0, culture);
  return Fixed(ToDigits(value, kFloatDigits), decimals, culture);
}

std::string FormatInteger(int64_t value, const Culture& culture) {
  std::string out;
  if (value < 0) out += culture.NegativeSign();
  std::array<char, 24> buffer;
  // The magnitude as unsigned, so the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
  out.append(buffer.data(), result.ptr);
  return out;
}

std::expected<double, std::string> ParseFloat(std::string_view text, const Culture& culture) {
  std::string_view rest = Trim(text);
  // Compared before a sign is taken, so "-NaN" is refused, while "Infinity" below may carry either
  // sign.
  if (rest == kNaNSymbol) return std::numeric_limits<double>::quiet_NaN();
  bool negative = ConsumeSign(rest, culture);
  if (rest == kInfinitySymbol)
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

  // Digits of the integer and fraction parts, without separators.
  std::array<char, 64> small;
  std::string large;
  char* digits = small.data();
  // Each stored digit uses up at least one character of `rest`, so a buffer of that size cannot
  // overflow.
  if (rest.size() > small.size()) {
    large.resize(rest.size());
    digits = large.data();
  }
  size_t digitCount = 0;
  size_t fractionCount = 0;
  while (!rest.empty()) {
    if (IsDigit(rest.front())) {
      digits[digitCount++] = rest.front();
      // The decimal separator ends the integer part, and a group separator is skipped only after a
      // digit. The width of groups is not checked, so with "," as separator "1,2,3" reads as 123.
      rest.remove_prefix(1);
    } else if (rest.starts_with(culture.DecimalSeparator()) || digitCount == 0 ||
               !ConsumeGroup(rest, culture)) {
      break;
    }
  }
  if (Consume(rest, culture.DecimalSeparator())) {
    while (!rest.empty() && IsDigit(rest.front())) {
      digits[digitCount++] = rest.front();
      ++fractionCount;
      rest.remove_prefix(1);
    }
  }
  if (digitCount == 0) return FormatError();

  int64_t exponent = 0;
  if (!rest.empty() && (rest.front() == 'e' || rest.front() == 'E')) {
    // An "e" without digits after it is not an exponent; it stays and fails the parse below.
    std::string_view look = rest.substr(1);
    bool negativeExponent = ConsumeSign(look, culture);
    if (!look.empty() && IsDigit(look.front())) {
      constexpr int64_t kExponentCap = 1'000'000;  // far past any double, small enough to add
      while (!look.empty() && IsDigit(look.front())) {
        // Capped at every step, so a long run of exponent digits cannot overflow.
        exponent = std::min(exponent * 10 + (look.front() - '0'), kExponentCap);
        look.remove_prefix(1);
      }
      if (negativeExponent) exponent = -exponent;
      rest = look;
    }
  }
  if (!rest.empty()) return FormatError();

  double value =
      ConvertDigits(std::string_view(digits, digitCount), exponent - static_cast<int64_t>(fractionCount));
  return negative ? -value : value;
}

std::expected<int64_t, std::string> ParseInt64(std::string_view text, const Culture& culture) {
  std::string_view rest = Trim(text);
  bool negative = ConsumeSign(rest, culture);
  if (rest.empty()) return FormatError();
  // The negative side reaches one further, to 2^63, so the smallest 64-bit value can be read.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  bool overflow = false;
  for (char c : rest) {
    if (!IsDigit(c)) return FormatError();
    auto digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so `magnitude` itself cannot wrap. The loop runs on after an
    // overflow, so a later character that is not a digit still gives the format error.
    if (magnitude > (limit - digit) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
  }
  if (overflow) return std::unexpected(std::string(kInt64RangeError));
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

}  // namespace bd::NumberText
