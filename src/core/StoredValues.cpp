/*
 * Reads stored progress defensively: a reader checks whether the key exists, then which type it
 * holds, then whether the value is usable. The getters return a default on a type mismatch, so the
 * type is found by probing with two different defaults. Damage found by the readers is reported
 * through one helper and a usable substitute returned, with the stored value left as it is.
 */
#include "core/StoredValues.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/store/PreferenceStore.h"

namespace bd::StoredValues {
namespace {

// A present key whose value is of another type reads as the default whatever the default is.
bool HoldsInt(const PreferenceStore& prefs, std::string_view key) {
  // Two defaults are needed because a stored 0 looks like the first default: it fails the first
  // test but passes the second, since 0 differs from 1. A value of another type echoes both
  // defaults and gives false.
  return prefs.GetInt(key, 0) != 0 || prefs.GetInt(key, 1) != 1;
}

bool HoldsFloat(const PreferenceStore& prefs, std::string_view key) {
  return prefs.GetFloat(key, 0.0f) != 0.0f || prefs.GetFloat(key, 1.0f) != 1.0f;
}

bool HoldsText(const PreferenceStore& prefs, std::string_view key) {
  return prefs.GetString(key, "a") != "a" || prefs.GetString(key, "b") != "b";
}

const char* KindOf(const PreferenceStore& prefs, std::string_view key) {
  if (HoldsInt(prefs, key)) return "an integer";
  if (HoldsFloat(prefs, key)) return "a float";
  if (HoldsText(prefs, key)) return "a text";
  return "a value";
}

template <class... Args>
void ReportOnce(const PreferenceStore& prefs, std::string_view key, fmt::format_string<Args...> format,
                Args&&... args) {
  std::string message = fmt::format(format, std::forward<Args>(args)...);
  // The message is part of the report key, so the same key with a different bad value counts as a
  // new report.
  if (prefs.FirstReport(fmt::format("{}\n{}", key, message))) Log::Error("SAVE: {}", message);
}

}  // namespace

std::string Shortened(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  return fmt::format("{}... ({} characters)", text.substr(0, kShown), text.size());
}

// With a highest level of 3, a stored 7 reads as 3 and a stored -2 as 0.
int32_t ReadLevel(const PreferenceStore& prefs, std::string_view key, int32_t maxLevel) {
  if (!prefs.HasKey(key)) return 0;
  if (!HoldsInt(prefs, key)) {
    ReportOnce(prefs, key, "stored {} is {}, not a whole number; read as 0", key, KindOf(prefs, key));
    return 0;
  }
  const int32_t level = prefs.GetInt(key, 0);
  if (level < 0) {
    ReportOnce(prefs, key, "stored {} is {}, below 0; read as 0", key, level);
    return 0;
  }
  if (level > maxLevel) {
    ReportOnce(prefs, key, "stored {} is {}, beyond the highest level {}; read as {}", key, level, maxLevel,
               maxLevel);
    return maxLevel;
  }
  return level;
}

float ReadFraction(const PreferenceStore& prefs, std::string_view key) {
  if (!prefs.HasKey(key)) return 0.0f;
  if (!HoldsFloat(prefs, key)) {
    // An integer 0 or 1 means the same fraction.
    if (HoldsInt(prefs, key) && (prefs.GetInt(key, -1) == 0 || prefs.GetInt(key, -1) == 1))
      return static_cast<float>(prefs.GetInt(key, 0));
    ReportOnce(prefs, key, "stored {} is {}, not a fraction; read as 0", key, KindOf(prefs, key));
    return 0.0f;
  }
  const float value = prefs.GetFloat(key, 0.0f);
  // Tested before the range, because not-a-number fails both comparisons below and would be
  // returned as it is.
  if (std::isnan(value)) {
    ReportOnce(prefs, key, "stored {} is not a number; read as 0", key);
    return 0.0f;
  }
  if (value < 0.0f || value > 1.0f) {
    ReportOnce(prefs, key, "stored {} is {}, outside 0 to 1; held within it", key, value);
    return std::clamp(value, 0.0f, 1.0f);
  }
  return value;
}

std::string ReadNumberText(const PreferenceStore& prefs, std::string_view key,
                           std::string_view defaultValue) {
  // An absent key takes this path too, and the getter then supplies the default.
  if (!prefs.HasKey(key) || HoldsText(prefs, key)) return prefs.GetString(key, defaultValue);
  if (HoldsInt(prefs, key)) return std::to_string(prefs.GetInt(key, 0));
  ReportOnce(prefs, key, "stored {} is {}, not a number text; read as \"{}\"", key, KindOf(prefs, key),
             defaultValue);
  return std::string(defaultValue);
}

std::expected<BigAmount, std::string> ParseFiniteAmount(std::string_view text) {
  auto parsed = BigAmount::ParseStoredText(text);
  // The parser's own error text is passed on, so callers can log it.
  if (!parsed) return parsed;
  if (parsed->IsNaN() || parsed->IsInfinite()) return std::unexpected("not a finite amount");
  return parsed;
}

}  // namespace bd::StoredValues
