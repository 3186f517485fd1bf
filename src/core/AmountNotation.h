#pragma once

#include <cstdint>
#include <string>

#include "engine/text/BigAmount.h"
#include "engine/text/Culture.h"

namespace bd {

/// Short idle-game text of an integer amount: up to 999 (and every negative value) the plain
/// number, else two decimals and a suffix ("12.35k", "2.50m", "1000.00k" for 999 999).
/// Uses the current culture.
std::string FormatAmount(int32_t value);
/// FormatAmount in the given culture.
std::string FormatAmount(int32_t value, const Culture& culture);

/// Text of a big amount: below 1000 in magnitude the general 15-digit text ("12.5"), else two
/// decimals and a suffix ("-5.00k", "4.20aa"); "NaN", "Infinity", "-Infinity" for those.
/// Uses the current culture.
std::string FormatBigAmount(const BigAmount& amount);
/// FormatBigAmount in the given culture.
std::string FormatBigAmount(const BigAmount& amount, const Culture& culture);

/// Suffix of an amount whose leading digit has the power of ten `exponent`: "" below 3, then
/// "k", "m", "b", "t" for each three powers, then "aa", "ab", ..., "zz", "aaa", ... so that no
/// two magnitudes share one.
std::string AmountSuffix(int64_t exponent);

}  // namespace bd
