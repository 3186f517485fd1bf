#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace bd {

/// The number conventions of one culture: the decimal separator, the group separator and the
/// negative sign, each a UTF-8 text. Stored texts always use the invariant culture; every number
/// shown to the player (and the saved car vectors) uses the current one.
class Culture {
 public:
  /// A culture with these separators; `decimalSeparator` must be non-empty and differ from
  /// `groupSeparator` (an empty group separator means "none"), `negativeSign` must be non-empty.
  Culture(std::string name, std::string decimalSeparator, std::string groupSeparator,
          std::string negativeSign);

  /// BCP-47 style name ("de-DE"); empty for the invariant culture.
  const std::string& Name() const { return name; }
  const std::string& DecimalSeparator() const { return decimalSeparator; }
  /// May be empty: such a culture has no group separator.
  const std::string& GroupSeparator() const { return groupSeparator; }
  const std::string& NegativeSign() const { return negativeSign; }

  /// US-English conventions: "." decimal, "," group, "-" negative.
  static const Culture& Invariant();
  /// The culture used for display; the invariant one until SetCurrent is called. Main thread only.
  static const Culture& Current();
  /// Replaces the display culture; references from Current() see the new one. Main thread only.
  static void SetCurrent(Culture culture);

  /// The culture named "de-DE", "de_DE", "de_DE.UTF-8" or "de" (case does not matter): the
  /// system's locale data when it has that locale, else the built-in table. "", "C", "POSIX",
  /// "C.UTF-8" and "invariant" give the invariant culture. Unknown names return a message.
  static std::expected<Culture, std::string> FromName(std::string_view name);
  /// The built-in conventions of a common culture (same name forms as FromName), ignoring the
  /// system's locale data; nullopt when the table does not list it.
  static std::optional<Culture> FromBuiltInTable(std::string_view name);
  /// The culture of the first non-empty of LC_ALL, LC_NUMERIC and LANG; the invariant culture
  /// when none is set, or (with a "CULTURE:" warning) when the name is unknown.
  static Culture FromSystem();

  friend bool operator==(const Culture&, const Culture&) = default;

 private:
  std::string name;
  std::string decimalSeparator;
  std::string groupSeparator;
  std::string negativeSign;
};

}  // namespace bd
