/*
 * Checks how the profile folder is chosen, where the store and log sit inside it, and how the
 * folder is made on disk. The fixture copies three environment variables in its constructor and
 * writes them back in its destructor, so a test may change them through Set. The environment
 * belongs to the whole process, so a test whose answer depends on a variable sets or clears it
 * before it calls ResolveProfileDir.
 */
#include "engine/store/ProfilePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/TestEngine.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

// Sets the profile variables for one test and puts the originals back afterwards.
class ProfilePaths : public ::testing::Test {
 protected:
  // The index ties a name to its value: saved[i] belongs to kVariables[i], so both loops pick up a
  // name added here.
  static constexpr const char* kVariables[] = {"BELTDROP_PROFILE", "XDG_DATA_HOME", "HOME"};

  ProfilePaths() {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The text is copied because a later setenv or unsetenv may invalidate the pointer from
      // getenv. A null becomes nullopt, which keeps "unset" apart from "set to an empty text".
      saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~ProfilePaths() override {
    for (size_t i = 0; i < saved.size(); ++i) Set(kVariables[i], saved[i]);
  }
  // No value removes the variable, while an empty string leaves it set but empty. The table below
  // needs both states.
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::vector<std::optional<std::string>> saved;
};

// In the first four rows each row drops the source that won the row before, so the next one down
// has to answer.
TEST_F(ProfilePaths, ResolvesTheFolderInOrderOfPrecedence) {
  struct Case {
    const char* name;
    std::optional<fs::path> commandLine;
    std::optional<std::string> profile, dataHome, home;
    fs::path expected;
  };
  const Case cases[] = {
      {"command line wins", fs::path("/cli/dir"), "/env/profile", "/xdg", "/home/u", "/cli/dir"},
      {"then BELTDROP_PROFILE", std::nullopt, "/env/profile", "/xdg", "/home/u", "/env/profile"},
      {"then XDG_DATA_HOME", std::nullopt, std::nullopt, "/xdg", "/home/u", "/xdg/beltdrop"},
      {"then HOME", std::nullopt, std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/beltdrop"},
      {"empty values count as unset", fs::path(), "", "", "/home/u", "/home/u/.local/share/beltdrop"},
      {"relative XDG_DATA_HOME is ignored", std::nullopt, std::nullopt, "rel/xdg", "/home/u",
       "/home/u/.local/share/beltdrop"},
      {"trailing slash dropped", std::nullopt, "/env/profile/", std::nullopt, "/home/u", "/env/profile"},
      {"dots resolved", fs::path("/cli/./a/../dir"), std::nullopt, std::nullopt, "/home/u", "/cli/dir"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Set("BELTDROP_PROFILE", test.profile);
    Set("XDG_DATA_HOME", test.dataHome);
    Set("HOME", test.home);
    // Paths compare element by element, and "/env/profile/" has an empty last element, so this
    // fails unless the trailing slash is really gone.
    EXPECT_EQ(ResolveProfileDir(test.commandLine), test.expected);
  }
}

TEST_F(ProfilePaths, MakesARelativeCommandLineFolderAbsolute) {
  fs::path resolved = ResolveProfileDir(fs::path("some/profile"));
  EXPECT_TRUE(resolved.is_absolute());
  EXPECT_EQ(resolved, fs::current_path() / "some" / "profile");
}

TEST_F(ProfilePaths, FindsTheAccountHomeWhenHomeIsUnset) {
  Set("BELTDROP_PROFILE", std::nullopt);
  Set("XDG_DATA_HOME", std::nullopt);
  Set("HOME", std::nullopt);
  // The account's home differs between machines, so only its being absolute and the fixed ending
  // can be checked.
  fs::path resolved = ResolveProfileDir(std::nullopt);
  EXPECT_TRUE(resolved.is_absolute());
  EXPECT_TRUE(resolved.string().ends_with("/.local/share/beltdrop")) << resolved;
}

TEST_F(ProfilePaths, PlacesTheStoreAndLogInsideTheFolder) {
  EXPECT_EQ(StoreFile("/p"), fs::path("/p/prefs.db"));
  EXPECT_EQ(LogFile("/p"), fs::path("/p/beltdrop.log"));
}

TEST_F(ProfilePaths, EnsureProfileDirCreatesMissingFoldersOrSaysWhyNot) {
  test::TempDir dir;
  // None of the three levels exists yet, so the parents have to be created as well.
  const fs::path nested = dir / "a" / "b" / "profile";
  ASSERT_TRUE(EnsureProfileDir(nested).has_value());
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(EnsureProfileDir(nested).has_value());  // already there

  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // next call.
  std::ofstream(dir / "plain-file") << "not a folder";
  auto blockedBelow = EnsureProfileDir(dir / "plain-file" / "profile");
  ASSERT_FALSE(blockedBelow.has_value());
  // The message has to name the folder that was asked for, not just the file that blocks it.
  EXPECT_NE(blockedBelow.error().find((dir / "plain-file" / "profile").string()), std::string::npos);

  auto isAFile = EnsureProfileDir(dir / "plain-file");
  ASSERT_FALSE(isAFile.has_value());
  EXPECT_NE(isAFile.error().find("not a folder"), std::string::npos) << isAFile.error();

  EXPECT_FALSE(EnsureProfileDir({}).has_value());
}

}  // namespace
}  // namespace bd
