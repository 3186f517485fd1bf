/*
 * Turns KEY=VALUE arguments into typed preference writes in two stages. ParseGrant settles the
 * type, from a prefix or from the form of the value, and checks that the text fits it, but keeps
 * the value as text. ApplyGrants converts that text again and stores it without checking the
 * conversion, so it relies on grants that passed ParseGrant.
 */
#include "app/Grants.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/store/PreferenceStore.h"
#include "engine/text/Culture.h"
#include "engine/text/NumberText.h"

namespace bd {
namespace {

// The number must use up the whole text, so 12abc fails, and so does 3000000000, which overflows.
bool IsInt32(std::string_view text) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Digits with an optional sign: meant as an integer, whether or not it fits.
bool LooksWhole(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A finite number that a single-precision float holds without becoming infinite.
bool IsFloat(std::string_view text) {
  // 1e39 is finite but above the float limit of about 3.4e38, so it is refused here and the cast
  // in ApplyGrants stays in range.
  auto value = NumberText::ParseFloat(text, Culture::Invariant());
  return value && std::isfinite(*value) && std::fabs(*value) <= std::numeric_limits<float>::max();
}

}  // namespace

std::expected<Grant, std::string> ParseGrant(std::string_view text) {
  // Only the first equals sign splits: a=b=c gives key a and value b=c.
  size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0)
    return std::unexpected("--grant needs KEY=VALUE, got '" + std::string(text) + "'");
  std::string key(text.substr(0, equals));
  std::string_view value = text.substr(equals + 1);
  auto rejected = [&](const char* what) {
    return std::unexpected("--grant " + key + ": '" + std::string(value) + "' is not " + what);
  };
  if (value.starts_with("text:")) return Grant{key, Grant::Type::Text, std::string(value.substr(5))};
  if (value.starts_with("int:")) {
    value.remove_prefix(4);
    if (!IsInt32(value)) return rejected("a 32-bit integer");
    return Grant{key, Grant::Type::Int, std::string(value)};
  }
  if (value.starts_with("float:")) {
    value.remove_prefix(6);
    if (!IsFloat(value)) return rejected("a finite single-precision number");
    return Grant{key, Grant::Type::Float, std::string(value)};
  }
  if (IsInt32(value)) return Grant{key, Grant::Type::Int, std::string(value)};
  // Must come before the float test, or an overflowing integer such as 3000000000 would silently
  // be stored as a float.
  if (LooksWhole(value)) return rejected("a 32-bit integer");
  if (IsFloat(value)) return Grant{key, Grant::Type::Float, std::string(value)};
  return Grant{key, Grant::Type::Text, std::string(value)};
}

void ApplyGrants(const std::vector<Grant>& grants, PreferenceStore& prefs) {
  for (const Grant& grant : grants) {
    switch (grant.type) {
      case Grant::Type::Int: {
        int32_t value = 0;
        std::from_chars(grant.value.data(), grant.value.data() + grant.value.size(), value);
        prefs.SetInt(grant.key, value);
        break;
      }
      case Grant::Type::Float:
        prefs.SetFloat(grant.key,
                       static_cast<float>(*NumberText::ParseFloat(grant.value, Culture::Invariant())));
        break;
      case Grant::Type::Text:
        prefs.SetString(grant.key, grant.value);
        break;
    }
  }
}

}  // namespace bd
