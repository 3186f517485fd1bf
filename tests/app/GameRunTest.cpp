/*
 * Runs the whole game in this process through RunGame and judges it from outside, by its exit
 * code, JSON report, console output and log. Each run gets a CommandLine whose profile lies in a
 * fresh temporary folder, so no run sees another's progress. Output and log captures must begin
 * before RunGame, and each console capture must be collected before the next one starts.
 */
#include "app/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/LevelManager.h"
#include "engine/base/Log.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Parses with exceptions off: a missing or malformed file gives a discarded value instead of a
// throw, which callers can test with is_discarded().
nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(GameRun, HeadlessRunWritesItsReportAndKeepsTheProfile) {
  test::TempDir dir;
  CommandLine options;
  options.headless = true;
  options.seconds = 2.0;
  options.seed = 9;
  options.profile = dir / "profile";
  options.report = dir / "report.json";
  options.culture = "en-US";
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunGame(options), 0);
  std::string printed = testing::internal::GetCapturedStdout();

  nlohmann::json report = ReadJson(dir / "report.json");
  ASSERT_FALSE(report.is_discarded());
  // The same report goes to the file and to standard output. This parse does throw, so any other
  // text printed there fails the test.
  EXPECT_EQ(report, nlohmann::json::parse(printed));
  // A headless run advances by fixed steps, 60 to the second, so 2.0 s is exactly 120 frames on
  // any machine.
  EXPECT_EQ(report["frames"], 120);
  EXPECT_NEAR(report["simulatedSeconds"].get<double>(), 2.0, 1e-3);
  // Coin balances are JSON strings while coinsSpent below is a number; a comparison with the
  // number 100 would fail.
  EXPECT_EQ(report["coins"], "100");
  EXPECT_EQ(report["level"], 0);
  EXPECT_EQ(report["barFill"], 0.0);
  for (const char* key : {"wallSeconds", "frameMs"}) EXPECT_TRUE(report.contains(key)) << key;
  // Nobody played: the progress fields are there, with nothing bought and no bot counts.
  EXPECT_EQ(report["minCoins"], "100");
  EXPECT_EQ(report["coinsSpent"], 0);
  EXPECT_EQ(report["purchases"],
            nlohmann::json::parse(R"({"carLevels": 0, "carSizes": 0, "beltUpgrades": 0})"));
  EXPECT_EQ(report["carLevels"], nlohmann::json::object());
  EXPECT_EQ(report["beltLevels"], nlohmann::json::parse("[0, 0, 0, 0, 0]"));
  EXPECT_EQ(report["levelUps"], 0);
  // The level field counts from 0 but the keys here count from 1, so a run that stays at level 0
  // has the single entry "1".
  ASSERT_EQ(report["levelTimes"].size(), 1u);
  EXPECT_TRUE(report["levelTimes"].contains("1"));
  EXPECT_FALSE(report.contains("autoplay"));
  EXPECT_TRUE(std::filesystem::exists(dir / "profile" / "prefs.db"));
  EXPECT_TRUE(std::filesystem::exists(dir / "profile" / "beltdrop.log"));
}

TEST(GameRun, BadInputExitsTwoAndAFailedSaveOrReportExitsOneWithOneLine) {
  struct Case {
    const char* name;
    // Prepares the run in `dir`; options start with a 0.5 s headless run on dir/profile.
    std::function<void(const test::TempDir& dir, CommandLine& options)> prepare;
    // 2 when a file or path named in the options cannot be used, the report path included; 1 when
    // the progress could not be saved.
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"tuning with a missing field",
       [](const test::TempDir& dir, CommandLine& options) {
         std::ofstream(dir / "tuning.json") << R"({"levelBar": {}})";
         options.tuning = dir / "tuning.json";
       },
       2, "levelBar.percentIncreasePerCarPurchased: is missing"},
      {"tuning that is not JSON",
       [](const test::TempDir& dir, CommandLine& options) {
         std::ofstream(dir / "tuning.json") << "{\n  \"levelBar\": [1,,2]\n}";
         options.tuning = dir / "tuning.json";
       },
       2, "not valid JSON at line 2, column 18"},
      {"tuning that is a folder",
       [](const test::TempDir& dir, CommandLine& options) { options.tuning = dir.path(); }, 2, "is a folder"},
      {"input that is a folder",
       [](const test::TempDir& dir, CommandLine& options) { options.input = dir.path(); }, 2,
       "bad input script"},
      {"report in a missing folder",
       [](const test::TempDir& dir, CommandLine& options) { options.report = dir / "missing" / "r.json"; }, 2,
       "cannot write the report"},
      {"report that is a folder",
       [](const test::TempDir& dir, CommandLine& options) { options.report = dir.path(); }, 2,
       "cannot write the report"},
      {"save file that is a folder",
       [](const test::TempDir& dir, CommandLine&) {
         // A folder now stands where the store's database file belongs, so the store cannot be
         // written there.
         std::filesystem::create_directories(dir / "profile" / "prefs.db");
       },
       1, "could not be saved"},
      {"profile that cannot be made",
       [](const test::TempDir& dir, CommandLine& options) {
         // A plain file as the parent makes it impossible to create the profile folder.
         std::ofstream(dir / "file") << "x";
         options.profile = dir / "file" / "profile";
       },
       1, "could not be saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    CommandLine options;
    options.headless = true;
    options.seconds = 0.5;  // past the boot scene, so the game has progress to save
    options.profile = dir / "profile";
    // Runs after the defaults are set, so a case can replace any of them.
    c.prepare(dir, options);
    LogCapture log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(options), c.exitCode);
    std::string errors = testing::internal::GetCapturedStderr();
    // The text is not needed, but the call ends the capture; googletest allows one capture of a
    // stream at a time, so the next case would abort without it.
    testing::internal::GetCapturedStdout();
    // Beside the log's own console lines, one line of the program's says what went wrong.
    std::vector<std::string> said;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("beltdrop: ")) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << errors;
    EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    // "saved" is said only when it was.
    if (c.exitCode == 1) {
      // A failed save must not also log that the state was saved.
      EXPECT_FALSE(log.Contains(LogLevel::Warning, "Current state saved"));
    }
  }
}

TEST(GameRun, DamagedStoredProgressIsReadAsDamageAndTheRunEnds) {
  test::TempDir dir;
  CommandLine options;
  options.headless = true;
  options.seconds = 0.5;
  options.profile = dir / "profile";
  options.report = dir / "report.json";
  // 2147483647 is the largest 32-bit integer, so it passes the grant parser and only the game can
  // reject it. The text: prefix stores NaN as a string, the form in which coins are kept.
  options.grants = {*ParseGrant("GeneralLevel=2147483647"), *ParseGrant("Coins=text:NaN")};
  LogCapture log;
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunGame(options), 0);
  testing::internal::GetCapturedStdout();
  nlohmann::json report = ReadJson(dir / "report.json");
  EXPECT_EQ(report["level"], LevelManager::kMaxLevel);
  // Bringing the stored level down to the maximum is not counted as levelling up.
  EXPECT_EQ(report["levelUps"], 0);
  // Unreadable coins count as 0, not as the 100 a new profile starts with.
  EXPECT_EQ(report["coins"], "0");
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "SAVE: stored GeneralLevel is 2147483647, beyond the highest level"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "stored coins: \"NaN\""));
}

}  // namespace
}  // namespace bd
