#include "core/AmountNotation.h"

#include <cmath>
#include <limits>

#include "engine/text/NumberText.h"

namespace bd {

std::string FormatAmount(int32_t value) { return FormatAmount(value, Culture::Current()); }

std::string FormatAmount(int32_t value, const Culture& culture) {
  if (value <= 999) return NumberText::FormatInteger(value, culture);
  // Leading digit by repeated division, so the mantissa carries the same rounding the shown
  // text has always had.
  double rest = value;
  double mantissa = rest;
  int64_t exponent = -1;
  do {
    mantissa = rest;
    rest /= 10.0;
    ++exponent;
  } while (rest >= 1.0);
  float power = std::pow(10.0f, static_cast<float>(exponent % 3));
  double shown = mantissa * static_cast<double>(power);
  return NumberText::FormatFixed(shown, 2, culture) + AmountSuffix(exponent);
}

std::string FormatBigAmount(const BigAmount& amount) { return FormatBigAmount(amount, Culture::Current()); }

std::string FormatBigAmount(const BigAmount& amount, const Culture& culture) {
  if (amount.IsInfinite()) {
    double infinity = std::numeric_limits<double>::infinity();
    return NumberText::FormatGeneral(amount.IsNegative() ? -infinity : infinity, culture);
  }
  int64_t exponent = amount.Exponent();
  if (exponent <= 2) return NumberText::FormatGeneral(amount.ToDouble(), culture);
  constexpr double kPowers[3] = {1.0, 10.0, 100.0};
  double shown = amount.Mantissa() * kPowers[exponent % 3];
  return NumberText::FormatFixed(shown, 2, culture) + AmountSuffix(exponent);
}

std::string AmountSuffix(int64_t exponent) {
  if (exponent < 3) return {};
  int64_t group = exponent / 3;
  switch (group) {
    case 1:
      return "k";
    case 2:
      return "m";
    case 3:
      return "b";
    case 4:
      return "t";
    default:
      break;
  }
  // Letter codes after "t": all two-letter codes "aa".."zz" in order, then all three-letter
  // ones, and so on; `index` counts groups of three powers from 10^15.
  auto index = static_cast<uint64_t>(group - 5);
  size_t letters = 2;
  uint64_t count = 26 * 26;
  while (index >= count) {
    index -= count;
    ++letters;
    if (count > std::numeric_limits<uint64_t>::max() / 26) break;  // the rest fits in `letters`
    count *= 26;
  }
  std::string suffix(letters, 'a');
  for (size_t i = letters; i-- > 0;) {
    suffix[i] = static_cast<char>('a' + index % 26);
    index /= 26;
  }
  return suffix;
}

}  // namespace bd
