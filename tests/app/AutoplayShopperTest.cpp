// The autoplay bot playing the shop of a fresh profile through the real headless run: it
// buys through the cards' buttons, levels up, takes the popup rewards and never overspends,
// and the report counts all of it.
#include "app/AutoplayShopper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameRun.h"
#include "engine/text/BigAmount.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

nlohmann::json Autoplay(const std::filesystem::path& profile, const std::filesystem::path& report,
                        double seconds, AdsMode ads) {
  CommandLine options;
  options.headless = true;
  options.autoplay = true;
  options.seconds = seconds;
  options.seed = 3;
  options.ads = ads;
  options.culture = "en-US";
  options.profile = profile;
  options.report = report;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGame(options), 0);
  testing::internal::GetCapturedStdout();
  std::ifstream in(report);
  return nlohmann::json::parse(in, nullptr, false);
}

BigAmount Coins(const nlohmann::json& text) {
  return BigAmount::ParseStoredText(text.get<std::string>()).value();
}

TEST(AutoplayShopper, BuysLevelsUpAndTakesTheRewardThroughTaps) {
  struct Case {
    AdsMode ads;
    bool video;  // a kit that answers success: the video reward is worth it
  };
  for (Case c : {Case{AdsMode::None, false}, Case{AdsMode::Success, true}}) {
    SCOPED_TRACE(static_cast<int>(c.ads));
    test::TempDir dir;
    // Long enough for the first level-up of a fresh profile (at about 170-190 s).
    nlohmann::json report = Autoplay(dir / "profile", dir / "report.json", 240.0, c.ads);
    ASSERT_FALSE(report.is_discarded());

    // Every car level the store holds was bought in this run, through the shop's buttons.
    int64_t stored = 0;
    for (const auto& [model, level] : report["carLevels"].items()) stored += level.get<int64_t>();
    EXPECT_GE(stored, 5);
    EXPECT_EQ(report["purchases"]["carLevels"].get<int64_t>(), stored);
    EXPECT_GT(report["autoplay"]["shopPresses"].get<int>(), stored);
    EXPECT_GT(report["coinsSpent"].get<int64_t>(), 0);

    EXPECT_GE(report["level"].get<int>(), 1);
    EXPECT_EQ(report["levelUps"], report["level"]);
    // One entry per level reached, from the first, at rising scene seconds.
    ASSERT_EQ(report["levelTimes"].size(), report["level"].get<size_t>() + 1);
    double previous = -1.0;
    for (int shown = 1; shown <= report["levelShown"].get<int>(); ++shown) {
      const nlohmann::json& second = report["levelTimes"][std::to_string(shown)];
      ASSERT_TRUE(second.is_number()) << shown;
      EXPECT_GT(second.get<double>(), previous);
      previous = second.get<double>();
    }

    // Each level-up popup was answered (the last may still be open at the end), with the
    // video when the kit pays it out.
    const int claims = report["rewards"]["claims"].get<int>();
    const int videos = report["rewards"]["videos"].get<int>();
    EXPECT_LE(claims + videos, report["levelUps"].get<int>());
    EXPECT_GE(claims + videos, report["levelUps"].get<int>() - 1);
    EXPECT_EQ(videos > 0, c.video);
    EXPECT_GT(report["coinsRewarded"].get<int64_t>(), 0);

    EXPECT_GE(Coins(report["minCoins"]), BigAmount(0));
    EXPECT_LE(Coins(report["minCoins"]), Coins(report["coins"]));
    // The tracker saw every change of the balance.
    EXPECT_EQ(Coins(report["coins"]),
              BigAmount(100 + report["coinsPaidOut"].get<int64_t>() + report["coinsRewarded"].get<int64_t>() -
                        report["coinsSpent"].get<int64_t>()));
    ASSERT_EQ(report["beltLevels"].size(), 5u);
    EXPECT_EQ(report["beltLevels"][0].get<int64_t>(), report["purchases"]["beltUpgrades"].get<int64_t>());
  }
}

TEST(AutoplayShopper, TakesTheWelcomeBackRewardOfTheNextLaunch) {
  test::TempDir dir;
  nlohmann::json first = Autoplay(dir / "profile", dir / "first.json", 3.0, AdsMode::None);
  ASSERT_FALSE(first.is_discarded());
  EXPECT_EQ(first["rewards"]["claims"], 0);  // no welcome back at the first launch

  nlohmann::json next = Autoplay(dir / "profile", dir / "next.json", 4.0, AdsMode::None);
  ASSERT_FALSE(next.is_discarded());
  EXPECT_EQ(next["rewards"]["claims"], 1);
  EXPECT_EQ(next["levelUps"], 0);
}

}  // namespace
}  // namespace bd
