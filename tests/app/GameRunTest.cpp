#include "app/GameRun.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/TestEngine.h"

namespace bd {
namespace {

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
  EXPECT_EQ(report, nlohmann::json::parse(printed));
  EXPECT_EQ(report["frames"], 120);
  EXPECT_NEAR(report["simulatedSeconds"].get<double>(), 2.0, 1e-3);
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
  ASSERT_EQ(report["levelTimes"].size(), 1u);
  EXPECT_TRUE(report["levelTimes"].contains("1"));
  EXPECT_FALSE(report.contains("autoplay"));
  EXPECT_TRUE(std::filesystem::exists(dir / "profile" / "prefs.db"));
  EXPECT_TRUE(std::filesystem::exists(dir / "profile" / "beltdrop.log"));
}

TEST(GameRun, BadTuningFileStopsWithExitCodeOne) {
  test::TempDir dir;
  std::ofstream(dir / "tuning.json") << R"({"levelBar": {}})";
  CommandLine options;
  options.seconds = 0.1;
  options.profile = dir / "profile";
  options.tuning = dir / "tuning.json";
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunGame(options), 1);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("levelBar.percentIncreasePerCarPurchased: is missing"), std::string::npos) << errors;
}

}  // namespace
}  // namespace bd
