#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "engine/text/Culture.h"

namespace bd {

/// Number texts in the conventions players know from the common runtime: the default text of a
/// double (15 significant digits) and of a float (7), fixed-point with N decimals, and parsing
/// that follows a culture's separators. Not-a-number and infinities read and write as "NaN",
/// "Infinity" and "-Infinity". Negative zero is written without its sign.
namespace NumberText {

/// Message of every text that is not a number in the expected form.
inline constexpr std::string_view kFormatError = "Input string was not in a correct format.";
/// Message of an integer text outside the 64-bit range.
inline constexpr std::string_view kInt64RangeError = "Value was either too large or too small for an Int64.";

/// General format, 15 significant digits without trailing zeros; scientific ("1E+15", "1E-05")
/// when the rounded value has more than 15 integer digits or is below 0.0001 in magnitude.
std::string FormatGeneral(double value, const Culture& culture);
/// The same with 7 significant digits ("1E+07" for ten million).
std::string FormatGeneral(float value, const Culture& culture);

/// Fixed point with `decimals` digits (0..99) after the separator and no group separators: the
/// value is reduced to 15 significant digits, then rounded half away from zero (2.675 -> "2.68").
/// A result that rounds to zero carries no negative sign (-0.001 -> "0.00").
std::string FormatFixed(double value, int decimals, const Culture& culture);
/// The same, reduced to 7 significant digits first.
std::string FormatFixed(float value, int decimals, const Culture& culture);

/// Plain decimal integer with the culture's negative sign and no group separators.
std::string FormatInteger(int64_t value, const Culture& culture);

/// Reads a floating-point text: surrounding white space, a leading sign, digits in which group
/// separators are skipped before the decimal separator, an optional exponent ("e5", "E-05");
/// also "Infinity", "-Infinity" and "NaN". Out-of-range values give an infinity or zero.
/// Failure returns kFormatError.
std::expected<double, std::string> ParseFloat(std::string_view text, const Culture& culture);

/// Reads an integer text: surrounding white space, a leading sign, decimal digits only.
/// Returns kFormatError, or kInt64RangeError when the value does not fit.
std::expected<int64_t, std::string> ParseInt64(std::string_view text, const Culture& culture);

}  // namespace NumberText
}  // namespace bd
