/*
 * Fills gaps in namespace std itself, so call sites compile unchanged. The version header comes
 * before the guard because it defines the library's version macro; without Emscripten, or with
 * libc++ 15 and later, the rest drops out. Number conversion goes through two shared templates
 * that lean on printf and strtod, with thin double and float overloads on top. The range
 * algorithms are loops or calls to the iterator versions, and they pass each element through a
 * projection before the predicate or comparison sees it.
 */
#pragma once

// The browser build compiles with Debian's emscripten 3.1.6, whose C++ library (libc++ 13)
// predates some of the C++20/23 library the game uses. This header, included first into
// every file of that build only, adds what is missing with the same names and meaning, so
// the game's code stays one code for both builds. The desktop build never sees it.
#include <version>
#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace std {

#if _LIBCPP_VERSION < 14000
// Has its own, lower version limit because libc++ 14 already brings bit_cast, and a second
// definition would clash.
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  // The compiler built-in also works in constant expressions, where a memcpy could not. Float 1.0f
  // cast to a 32-bit integer gives 0x3F800000.
  return __builtin_bit_cast(To, from);
}
#endif

namespace beltdrop_compat {

// printf's %e gives what to_chars gives in scientific format with a precision.
template <class T>
to_chars_result FloatToChars(char* first, char* last, T value, chars_format format, int precision) {
  // Also caps the result: a fixed value with 300 decimals and 300 digits before the point is
  // refused, however much room the caller has.
  char buffer[512];
  int written = 0;
  if (format == chars_format::scientific)
    written = snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
  else if (format == chars_format::fixed)
    written = snprintf(buffer, sizeof buffer, "%.*f", precision, static_cast<double>(value));
  else
    written = snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
  // snprintf returns the length it wanted, so a cut-off text shows up here. Exactly filling the
  // caller's range is allowed, since the closing zero is not copied. On failure nothing is written
  // to the range.
  if (written < 0 || written >= static_cast<int>(sizeof buffer) || written > last - first)
    return {last, errc::value_too_large};
  memcpy(first, buffer, static_cast<size_t>(written));
  return {first + written, errc{}};
}

// strtod reads more forms than from_chars: no leading space, no '+', no hexadecimal.
template <class T>
from_chars_result FloatFromChars(const char* first, const char* last, T& value) {
  if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n') {
    return {first, errc::invalid_argument};
  }
  // The caller's range need not end in a zero, which strtod requires, hence the copy.
  string text(first, last);
  for (char c : text)
    if (c == 'x' || c == 'X') text.resize(static_cast<size_t>(&c - text.data()));
  // strtod sets errno on a range error but never clears it, so an old ERANGE would fail a good
  // number.
  errno = 0;
  char* end = nullptr;
  const double parsed = strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  // Carries the offset in the copy back to the caller's range: for "12.5kg" it is 4, so the result
  // points at the k. Both failure returns leave value untouched.
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = static_cast<T>(parsed);
  return {stop, errc{}};
}

}  // namespace beltdrop_compat

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  return beltdrop_compat::FloatToChars(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
  return beltdrop_compat::FloatToChars(first, last, value, format, precision);
}
// The format argument is unnamed and has no effect on parsing.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return beltdrop_compat::FloatFromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return beltdrop_compat::FloatFromChars(first, last, value);
}

namespace ranges {

namespace beltdrop_compat {
// Default projection: an lvalue comes back as a reference to the same object, so elements are not
// copied.
struct Identity {
  template <class T>
  constexpr T&& operator()(T&& value) const noexcept {
    return std::forward<T>(value);
  }
};
template <class I>
struct Subrange {
  I first, last;
  I begin() const { return first; }
  I end() const { return last; }
};
}  // namespace beltdrop_compat

// False for an empty range, while all_of below is true for one.
template <class R, class Pred, class Proj = beltdrop_compat::Identity>
bool any_of(R&& range, Pred pred, Proj proj = {}) {
  for (auto&& item : range)
    if (std::invoke(pred, std::invoke(proj, item))) return true;
  return false;
}
template <class R, class Pred, class Proj = beltdrop_compat::Identity>
bool all_of(R&& range, Pred pred, Proj proj = {}) {
  for (auto&& item : range)
    if (!std::invoke(pred, std::invoke(proj, item))) return false;
  return true;
}
// Returns the end iterator when nothing matches. The iterator points into the caller's range,
// which must outlive it.
template <class R, class Pred, class Proj = beltdrop_compat::Identity>
auto find_if(R&& range, Pred pred, Proj proj = {}) {
  auto it = std::begin(range);
  for (; it != std::end(range); ++it)
    if (std::invoke(pred, std::invoke(proj, *it))) break;
  return it;
}
template <class R, class Pred, class Proj = beltdrop_compat::Identity>
auto count_if(R&& range, Pred pred, Proj proj = {}) {
  typename std::iterator_traits<decltype(std::begin(range))>::difference_type n = 0;
  for (auto&& item : range)
    if (std::invoke(pred, std::invoke(proj, item))) ++n;
  return n;
}
template <class R, class T, class Proj = beltdrop_compat::Identity>
auto count(R&& range, const T& value, Proj proj = {}) {
  // count_if applies the projection first, so the lambda compares the projected item with value.
  return ranges::count_if(range, [&](const auto& item) { return item == value; }, proj);
}
// Both sides are projected before comparing, and std::invoke lets the projection be a member
// pointer. The default order is ascending.
template <class R, class Comp = std::less<>, class Proj = beltdrop_compat::Identity>
void sort(R&& range, Comp comp = {}, Proj proj = {}) {
  std::sort(std::begin(range), std::end(range), [&](const auto& a, const auto& b) {
    return std::invoke(comp, std::invoke(proj, a), std::invoke(proj, b));
  });
}
// Items whose projected keys are equal keep their earlier order.
template <class R, class Comp = std::less<>, class Proj = beltdrop_compat::Identity>
void stable_sort(R&& range, Comp comp = {}, Proj proj = {}) {
  std::stable_sort(std::begin(range), std::end(range), [&](const auto& a, const auto& b) {
    return std::invoke(comp, std::invoke(proj, a), std::invoke(proj, b));
  });
}
template <class R>
auto unique(R&& range) {
  auto last = std::unique(std::begin(range), std::end(range));
  // The result is the leftover tail, not the kept part, ready to pass to erase: 1 1 2 becomes 1 2
  // plus a tail of one element. Only neighbouring duplicates go, so the input is usually sorted
  // first.
  return beltdrop_compat::Subrange<decltype(last)>{last, std::end(range)};
}
// The predicate sees the projected value, but the whole item is overwritten.
template <class R, class Pred, class T, class Proj = beltdrop_compat::Identity>
void replace_if(R&& range, Pred pred, const T& value, Proj proj = {}) {
  for (auto& item : range)
    if (std::invoke(pred, std::invoke(proj, item))) item = value;
}

}  // namespace ranges
}  // namespace std

#endif
