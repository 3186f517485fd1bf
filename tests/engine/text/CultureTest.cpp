/*
 * Checks how a culture name turns into separators and a sign for numbers, and how the process gets
 * its current culture. FromName reports an unknown name as an error text, while FromBuiltInTable
 * answers with an empty optional. FromSystem reads the locale variables and falls back to the
 * invariant culture, so its tests run in a fixture that clears the variables first and restores
 * them afterwards. The current culture is shared by the process, and the fixture resets that too.
 */
#include "engine/text/Culture.h"

#include <cstdlib>
#include <locale>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace bd {
namespace {

TEST(Culture, InvariantUsesUsEnglishConventions) {
  const Culture& invariant = Culture::Invariant();
  EXPECT_EQ(invariant.Name(), "");
  EXPECT_EQ(invariant.DecimalSeparator(), ".");
  EXPECT_EQ(invariant.GroupSeparator(), ",");
  EXPECT_EQ(invariant.NegativeSign(), "-");
}

// Several group separators look like a blank but differ: fr-FR uses U+202F, while ru-RU, pl-PL and
// sv-SE use U+00A0. The escapes keep them apart in the source.
TEST(Culture, BuiltInTableGivesEachCulturesSeparators) {
  struct Case {
    const char* name;
    const char* decimal;
    const char* group;
  };
  const Case cases[] = {
      {"en-US", ".", ","},      {"en-GB", ".", ","},      {"en-IN", ".", ","}, {"de-DE", ",", "."},
      {"fr-FR", ",", "\u202F"}, {"es-ES", ",", "."},      {"it-IT", ",", "."}, {"pt-BR", ",", "."},
      {"ru-RU", ",", "\u00A0"}, {"nl-NL", ",", "."},      {"ja-JP", ".", ","}, {"zh-CN", ".", ","},
      {"pl-PL", ",", "\u00A0"}, {"sv-SE", ",", "\u00A0"}, {"tr-TR", ",", "."}, {"de-CH", ".", "\u2019"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Culture> culture = Culture::FromBuiltInTable(c.name);
    ASSERT_TRUE(culture.has_value());
    EXPECT_EQ(culture->Name(), c.name);
    EXPECT_EQ(culture->DecimalSeparator(), c.decimal);
    EXPECT_EQ(culture->GroupSeparator(), c.group);
    EXPECT_EQ(culture->NegativeSign(), "-");
  }
}

// An underscore counts as a hyphen, an encoding such as ".UTF-8" or a modifier such as "@euro" is
// dropped, outer blanks are trimmed and the case is corrected. What remains is the one name
// "de-DE".
TEST(Culture, AcceptsPosixAndTagSpellingsOfOneName) {
  for (const char* spelling :
       {"de-DE", "de_DE", "de_DE.UTF-8", "de_DE.utf8", "DE-de", "de_DE@euro", " de-DE "}) {
    SCOPED_TRACE(spelling);
    auto culture = Culture::FromName(spelling);
    ASSERT_TRUE(culture.has_value()) << culture.error();
    EXPECT_EQ(culture->Name(), "de-DE");
    EXPECT_EQ(culture->DecimalSeparator(), ",");
  }
}

// A fallback borrows the separators of the language but keeps the requested name, as "de-LU"
// shows. A script part is left out, so "zh-Hans-CN" becomes "zh-CN". "pt-PT" has a no-break space
// where "pt-BR" has a dot, so an exact region goes before the fallback.
TEST(Culture, FallsBackToTheFirstListedCultureOfTheLanguage) {
  struct Case {
    const char* name;
    const char* wantName;
    const char* wantGroup;
  };
  const Case cases[] = {
      {"de", "de", "."},
      {"de-LU", "de-LU", "."},
      {"fr", "fr", "\u202F"},
      {"zh-Hans-CN", "zh-CN", ","},
      {"pt_PT.UTF-8", "pt-PT", "\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Culture> culture = Culture::FromBuiltInTable(c.name);
    ASSERT_TRUE(culture.has_value());
    EXPECT_EQ(culture->Name(), c.wantName);
    EXPECT_EQ(culture->GroupSeparator(), c.wantGroup);
  }
}

TEST(Culture, TreatsCAndPosixAsInvariant) {
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "c.utf8", "invariant"}) {
    SCOPED_TRACE(name);
    auto culture = Culture::FromName(name);
    ASSERT_TRUE(culture.has_value()) << culture.error();
    EXPECT_EQ(*culture, Culture::Invariant());
  }
}

// Some names are well formed but unknown, like "xx-YY". Others break the form: a slash, too many
// parts, a single letter or a region of three letters.
TEST(Culture, RejectsUnknownAndMalformedNames) {
  for (const char* name :
       {"xx-YY", "tlh_XX.UTF-8", "d", "klingon", "de/DE", "../../etc", "de-DE-x-y", "de-DEU"}) {
    SCOPED_TRACE(name);
    auto culture = Culture::FromName(name);
    ASSERT_FALSE(culture.has_value());
    // Two characters are enough to recognise the name, and substr simply returns less for the
    // one-letter "d".
    EXPECT_NE(culture.error().find(std::string(name).substr(0, 2)), std::string::npos)
        << "the message names the culture: " << culture.error();
  }
}

TEST(Culture, ReadsTheSystemLocaleDataWhenPresent) {
  try {
    // Constructing a named std::locale throws when the platform does not have it, which tells
    // whether there is anything to read.
    std::locale probe("de_DE.UTF-8");
  } catch (const std::exception&) {
    GTEST_SKIP() << "the system has no de_DE.UTF-8 locale";
  }
  auto culture = Culture::FromName("de_DE");
  ASSERT_TRUE(culture.has_value());
  EXPECT_EQ(culture->DecimalSeparator(), ",");
  EXPECT_EQ(culture->GroupSeparator(), ".");
}

// Keeps the current culture and the locale variables of the process as they were.
class CultureEnvironmentTest : public testing::Test {
 protected:
  // The variables are cleared after they are saved, so the locale of the machine running the tests
  // cannot decide a result.
  void SetUp() override {
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      const char* value = std::getenv(kVariables[i]);
      saved[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(kVariables[i]);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved[i])
        setenv(kVariables[i], saved[i]->c_str(), 1);
      else
        unsetenv(kVariables[i]);
    }
    // This sets a fixed culture, not a remembered one. SetCurrentChangesWhatCurrentReferencesSee
    // expects to start from it.
    Culture::SetCurrent(Culture::Invariant());
  }

  // The order is also the order of precedence, and the index links each name to its place in saved
  // and in the values of a test row.
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::optional<std::string> saved[3];
};

// A null means that the variable is unset and "" that it is set but empty. Both are passed over:
// in the second row the empty LC_ALL leaves the choice to LC_NUMERIC.
TEST_F(CultureEnvironmentTest, FromSystemTakesTheFirstSetVariable) {
  struct Case {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    const char* wantName;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "de-DE"},
      {"", "fr_FR.UTF-8", "ja_JP.UTF-8", "fr-FR"},
      {nullptr, nullptr, "ja_JP.UTF-8", "ja-JP"},
      {nullptr, "", "pt_BR.UTF-8", "pt-BR"},
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "C.UTF-8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wantName);
    const char* values[] = {c.lcAll, c.lcNumeric, c.lang};
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      if (values[i] != nullptr)
        setenv(kVariables[i], values[i], 1);
      else
        unsetenv(kVariables[i]);
    }
    LogCapture log;
    Culture culture = Culture::FromSystem();
    EXPECT_EQ(culture.Name(), c.wantName);
    // Using the invariant culture because nothing is set, or because the locale is C, is normal
    // and must not warn.
    EXPECT_TRUE(log.Entries().empty());
  }
}

TEST_F(CultureEnvironmentTest, FromSystemWarnsAndUsesInvariantForAnUnknownLocale) {
  setenv("LANG", "tlh_XX.UTF-8", 1);
  LogCapture log;
  EXPECT_EQ(Culture::FromSystem(), Culture::Invariant());
  // Exactly one warning is expected, and it has to name the locale that was not understood.
  EXPECT_EQ(log.Count(LogLevel::Warning, "CULTURE:"), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "tlh_XX.UTF-8"));
}

TEST_F(CultureEnvironmentTest, SetCurrentChangesWhatCurrentReferencesSee) {
  // The reference is taken before the change and must show the new culture afterwards, so
  // SetCurrent has to assign to the same object. Code that holds such a reference need not ask
  // again.
  const Culture& current = Culture::Current();
  EXPECT_EQ(current, Culture::Invariant());
  Culture::SetCurrent(*Culture::FromBuiltInTable("de-DE"));
  EXPECT_EQ(current.DecimalSeparator(), ",");
  EXPECT_EQ(Culture::Current().Name(), "de-DE");
}

}  // namespace
}  // namespace bd
