/*
 * Turns a culture name into the separators used for writing and reading numbers. `FromName` lets
 * `SplitName` take the name apart, then asks the system's locale data and, failing that, a fixed
 * table; `FromBuiltInTable` skips the system step, and `FromSystem` feeds `FromName` from
 * environment variables. Names of the invariant culture leave early, so both lookups can count on
 * a language that is present and in lower case. The current culture sits in one function-local
 * static, which `SetCurrent` assigns over.
 */
#include "engine/text/Culture.h"

#include <array>
#include <cassert>
#include <cstdlib>
#include <exception>
#include <locale>

#include <fmt/format.h>

#include "engine/base/Log.h"

namespace bd {
namespace {

// Separators as the common runtimes show them (CLDR data). The negative sign is "-" for every
// culture: POSIX locale data has no numeric minus sign, so the system path and this table agree.
struct BuiltInCulture {
  // Compared exactly with `CultureName::Tag`, so an entry needs a lower-case language, a hyphen
  // and an upper-case region.
  std::string_view name;
  std::string_view decimalSeparator;
  std::string_view groupSeparator;
};

constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kNarrowNoBreakSpace = "\u202F";

// The first entry of a language is the one a bare language name ("de") or an unlisted region
// ("de-LU") falls back to.
constexpr std::array kBuiltInCultures{
    BuiltInCulture{"en-US", ".", ","},
    BuiltInCulture{"en-GB", ".", ","},
    BuiltInCulture{"en-AU", ".", ","},
    BuiltInCulture{"en-CA", ".", ","},
    BuiltInCulture{"en-IN", ".", ","},
    BuiltInCulture{"de-DE", ",", "."},
    BuiltInCulture{"de-AT", ",", kNoBreakSpace},
    BuiltInCulture{"de-CH", ".", "\u2019"},
    BuiltInCulture{"fr-FR", ",", kNarrowNoBreakSpace},
    BuiltInCulture{"fr-BE", ",", kNarrowNoBreakSpace},
    BuiltInCulture{"fr-CA", ",", kNoBreakSpace},
    BuiltInCulture{"es-ES", ",", "."},
    BuiltInCulture{"es-MX", ".", ","},
    BuiltInCulture{"it-IT", ",", "."},
    BuiltInCulture{"pt-BR", ",", "."},
    BuiltInCulture{"pt-PT", ",", kNoBreakSpace},
    BuiltInCulture{"nl-NL", ",", "."},
    BuiltInCulture{"ru-RU", ",", kNoBreakSpace},
    BuiltInCulture{"uk-UA", ",", kNoBreakSpace},
    BuiltInCulture{"pl-PL", ",", kNoBreakSpace},
    BuiltInCulture{"cs-CZ", ",", kNoBreakSpace},
    BuiltInCulture{"sv-SE", ",", kNoBreakSpace},
    BuiltInCulture{"nb-NO", ",", kNoBreakSpace},
    BuiltInCulture{"fi-FI", ",", kNoBreakSpace},
    BuiltInCulture{"da-DK", ",", "."},
    BuiltInCulture{"tr-TR", ",", "."},
    BuiltInCulture{"id-ID", ",", "."},
    BuiltInCulture{"vi-VN", ",", "."},
    BuiltInCulture{"ja-JP", ".", ","},
    BuiltInCulture{"zh-CN", ".", ","},
    BuiltInCulture{"zh-TW", ".", ","},
    BuiltInCulture{"ko-KR", ".", ","},
    BuiltInCulture{"th-TH", ".", ","},
    BuiltInCulture{"hi-IN", ".", ","},
};

// A culture name taken apart: "de_DE.UTF-8@euro" -> language "de", region "DE".
struct CultureName {
  bool invariant = false;
  std::string language;  // lower case, 2 or 3 letters
  std::string region;    // upper case, may be empty
  // Becomes the name of the resulting culture, so "DE_de.UTF-8" ends up as "de-DE".
  std::string Tag() const { return region.empty() ? language : language + "-" + region; }
  std::string Posix() const { return (region.empty() ? language : language + "_" + region) + ".UTF-8"; }
};

// Changes ASCII letters only and does not depend on the C locale; the bytes of multi-byte UTF-8
// characters pass through unchanged.
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  return true;
}

std::string_view TrimAscii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Accepts both "-" and "_" between the pieces and normalizes the case, which the exact comparisons
// in `FromTable` rely on. An invariant result leaves `language` and `region` empty, so callers
// must test `invariant` before using them.
std::expected<CultureName, std::string> SplitName(std::string_view text) {
  text = TrimAscii(text);
  CultureName parsed;
  // Drops the encoding and modifier, so "C.UTF-8" is compared as "C". Without "." or "@" the
  // search gives npos and the whole text is kept.
  std::string_view base = text.substr(0, text.find_first_of(".@"));
  if (text.empty() || EqualsIgnoringCase(base, "C") || EqualsIgnoringCase(base, "POSIX") ||
      EqualsIgnoringCase(text, "invariant")) {
    parsed.invariant = true;
    return parsed;
  }
  // Pieces of the base: language, an optional four-letter script (skipped), an optional region.
  std::array<std::string_view, 3> pieces;
  size_t count = 0;
  while (true) {
    size_t cut = base.find_first_of("-_");
    // A fourth piece is refused before it is stored, because `pieces` has room for three.
    if (count == pieces.size()) return std::unexpected(fmt::format("'{}' is not a culture name", text));
    pieces[count++] = base.substr(0, cut);
    if (cut == std::string_view::npos) break;
    base.remove_prefix(cut + 1);
  }
  auto allLetters = [](std::string_view piece) {
    for (char c : piece)
      if (!IsAsciiLetter(c)) return false;
    return true;
  };
  std::string_view language = pieces[0];
  // The region is the last piece: "zh-Hant-TW" gives "TW". With two pieces the second must itself
  // be a region, so "zh-Hant" is refused.
  std::string_view region = count >= 2 ? pieces[count - 1] : std::string_view{};
  bool scriptOk = count < 3 || (pieces[1].size() == 4 && allLetters(pieces[1]));
  // Two letters, or three digits as in "es-419". A trailing hyphen as in "de-" counts as a second,
  // empty piece and fails here.
  bool regionOk =
      count < 2 || (region.size() == 2 && allLetters(region)) ||
      (region.size() == 3 && IsAsciiDigit(region[0]) && IsAsciiDigit(region[1]) && IsAsciiDigit(region[2]));
  if (language.size() < 2 || language.size() > 3 || !allLetters(language) || !scriptOk || !regionOk)
    return std::unexpected(fmt::format("'{}' is not a culture name", text));
  for (char c : language) parsed.language.push_back(ToLower(c));
  for (char c : region) parsed.region.push_back(ToUpper(c));
  return parsed;
}

// Encodes one code point as one to four bytes: U+00A0 becomes C2 A0 and U+202F becomes E2 80 AF.
// Zero, surrogates and values past U+10FFFF give an empty text, which the caller reads as "no
// separator".
std::string Utf8(wchar_t wide) {
  auto code = static_cast<uint32_t>(wide);
  std::string out;
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return out;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return out;
}

// The system's own conventions for the culture, through the C++ locale facets. The wide facet
// gives separators outside ASCII (U+202F) whole, where the narrow one can only give a byte.
std::optional<Culture> FromSystemLocale(const CultureName& name, std::string_view original) {
  // The normalized spelling goes first, then the caller's own, which may carry a modifier such as
  // "@euro". The second cannot be empty, since `SplitName` has already reported an empty name as
  // invariant; `std::locale("")` would select the environment's locale instead.
  std::array<std::string, 2> candidates{name.Posix(), std::string(TrimAscii(original))};
  for (const std::string& candidate : candidates) {
    try {
      std::locale locale(candidate);
      // The facet belongs to `locale`, so its values are turned into strings while that object is
      // still in scope.
      const auto& punct = std::use_facet<std::numpunct<wchar_t>>(locale);
      std::string decimal = Utf8(punct.decimal_point());
      std::string group = Utf8(punct.thousands_sep());
      // These are the conditions the `Culture` constructor asserts, so locale data that breaks
      // them is passed over before an object is built. An empty group separator is accepted.
      if (decimal.empty() || decimal == group) continue;
      return Culture(name.Tag(), std::move(decimal), std::move(group), "-");
    } catch (const std::exception&) {
      // The system lacks this locale; try the next spelling, then the built-in table.
    }
  }
  return std::nullopt;
}

// Looks for an exact tag and remembers the first entry of the same language on the way. The result
// keeps the requested tag even when the separators are borrowed: "de-LU" takes those of "de-DE"
// but is still named "de-LU".
std::optional<Culture> FromTable(const CultureName& name) {
  const BuiltInCulture* sameLanguage = nullptr;
  std::string tag = name.Tag();
  for (const BuiltInCulture& entry : kBuiltInCultures) {
    if (entry.name == tag)
      return Culture(tag, std::string(entry.decimalSeparator), std::string(entry.groupSeparator), "-");
    // The search goes on after this match, because an exact entry may come later: "de-CH" passes
    // "de-DE" first and must not take its separators.
    if (sameLanguage == nullptr && entry.name.substr(0, entry.name.find('-')) == name.language)
      sameLanguage = &entry;
  }
  if (sameLanguage == nullptr) return std::nullopt;
  return Culture(tag, std::string(sameLanguage->decimalSeparator), std::string(sameLanguage->groupSeparator),
                 "-");
}

// Initialized on first use, so code running during static initialization can already ask for the
// current culture.
Culture& CurrentStorage() {
  static Culture current = Culture::Invariant();
  return current;
}

}  // namespace

Culture::Culture(std::string name, std::string decimalSeparator, std::string groupSeparator,
                 std::string negativeSign)
    : name(std::move(name)),
      decimalSeparator(std::move(decimalSeparator)),
      groupSeparator(std::move(groupSeparator)),
      negativeSign(std::move(negativeSign)) {
  // `this->` is needed here: the plain names mean the parameters, which have been moved from by
  // now.
  assert(!this->decimalSeparator.empty() && "a culture needs a decimal separator");
  assert(this->decimalSeparator != this->groupSeparator && "decimal and group separators must differ");
  assert(!this->negativeSign.empty() && "a culture needs a negative sign");
}

const Culture& Culture::Invariant() {
  static const Culture invariant("", ".", ",", "-");
  return invariant;
}

const Culture& Culture::Current() { return CurrentStorage(); }

void Culture::SetCurrent(Culture culture) { CurrentStorage() = std::move(culture); }

// A malformed name fails with the message of `SplitName`; a well-formed one that neither source
// knows gets the "unknown culture" message.
std::expected<Culture, std::string> Culture::FromName(std::string_view name) {
  auto parsed = SplitName(name);
  if (!parsed) return std::unexpected(parsed.error());
  if (parsed->invariant) return Invariant();
  if (auto system = FromSystemLocale(*parsed, name)) return *system;
  if (auto builtIn = FromTable(*parsed)) return *builtIn;
  return std::unexpected(fmt::format("unknown culture '{}'", TrimAscii(name)));
}

std::optional<Culture> Culture::FromBuiltInTable(std::string_view name) {
  auto parsed = SplitName(name);
  if (!parsed) return std::nullopt;
  if (parsed->invariant) return Invariant();
  return FromTable(*parsed);
}

// The first variable with a value decides alone. If its name is unknown, the later variables are
// not tried: a bad LC_ALL gives the invariant culture even when LANG holds a good name.
Culture Culture::FromSystem() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    auto culture = FromName(value);
    if (culture) return *culture;
    Log::Warning("CULTURE: {} (from {}); numbers use the invariant culture", culture.error(), variable);
    return Invariant();
  }
  return Invariant();
}

}  // namespace bd
