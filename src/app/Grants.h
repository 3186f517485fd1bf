#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace bd {

class PreferenceStore;

/// A preference value written before the scene loads (`--grant KEY=VALUE`): a whole number
/// is stored as an integer, a number with a "." or an exponent as a float, anything else as
/// text. `KEY=text:VALUE`, `KEY=int:VALUE` and `KEY=float:VALUE` force the type.
struct Grant {
  enum class Type { Int, Float, Text };
  std::string key;
  Type type;
  std::string value;
};

std::expected<Grant, std::string> ParseGrant(std::string_view text);
/// Writes every grant; the store commits at the end of the first frame.
void ApplyGrants(const std::vector<Grant>& grants, PreferenceStore& prefs);

}  // namespace bd
