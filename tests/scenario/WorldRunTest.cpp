// The treadmill world as a headless player meets it: a fresh profile with the first car
// granted, the autoplay bot tapping cars off the belt, payouts in the wallet and the store,
// the cars saved at quit and back at the next launch, and the same run for the same seed.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/GameRun.h"
#include "engine/store/PreferenceStore.h"
#include "engine/store/ProfilePaths.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

nlohmann::json PlayHeadless(const std::filesystem::path& profile, const std::filesystem::path& report,
                            double seconds, std::vector<std::string> grants, bool autoplay) {
  CommandLine options;
  options.headless = true;
  options.seconds = seconds;
  options.seed = 11;
  options.culture = "en-US";
  options.profile = profile;
  options.report = report;
  options.autoplay = autoplay;
  for (const std::string& grant : grants) options.grants.push_back(*ParseGrant(grant));
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGame(options), 0);
  testing::internal::GetCapturedStdout();
  std::ifstream in(report);
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(WorldRun, AutoplayFromAFreshProfileSpawnsBlastsAndPaysAndTheCarsComeBack) {
  test::TempDir dir;
  nlohmann::json report = PlayHeadless(dir / "profile", dir / "first.json", 90.0, {"CarLevelBuggy=1"}, true);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_GT(report["carsSpawned"].get<int>(), 20);
  EXPECT_GT(report["taps"].get<int>(), 10);
  EXPECT_GT(report["blasts"].get<int>(), 10);
  EXPECT_GT(report["carsFallen"].get<int>(), 5);
  EXPECT_GT(report["coinsPaidOut"].get<int64_t>(), 0);
  int onBelt0 = report["carsOnBelts"][0].get<int>();
  EXPECT_GT(onBelt0, 0);
  for (int t = 1; t < 5; ++t)
    EXPECT_EQ(report["carsOnBelts"][t], 0) << "treadmill " << t << " is still locked";
  const int64_t coins = std::stoll(report["coins"].get<std::string>());
  // The bot also shops and takes the level-up rewards.
  EXPECT_EQ(coins, 100 + report["coinsPaidOut"].get<int64_t>() + report["coinsRewarded"].get<int64_t>() -
                       report["coinsSpent"].get<int64_t>());

  {
    auto store = PreferenceStore::Open(StoreFile(dir / "profile"));
    EXPECT_EQ(store->GetString("Coins"), report["coins"].get<std::string>());
    EXPECT_EQ(store->GetInt("LastCarsAmount_CarsParent0"), onBelt0);
  }

  // The next launch starts with the saved cars on the belt.
  // The boot scene hands over to the game after a tenth of a second.
  // A car saved at the edge of the drop may fall in that moment; it is paid, not lost.
  nlohmann::json next = PlayHeadless(dir / "profile", dir / "second.json", 0.5, {}, false);
  EXPECT_EQ(next["carsOnBelts"][0].get<int>() + next["carsFallen"].get<int>(), onBelt0);
  EXPECT_EQ(std::stoll(next["coins"].get<std::string>()), coins + next["coinsPaidOut"].get<int64_t>());
}

TEST(WorldRun, SameSeedAndInputGiveTheSameWorld) {
  test::TempDir dir;
  nlohmann::json a = PlayHeadless(dir / "a", dir / "a.json", 30.0, {"CarLevelBuggy=3"}, true);
  nlohmann::json b = PlayHeadless(dir / "b", dir / "b.json", 30.0, {"CarLevelBuggy=3"}, true);
  EXPECT_EQ(a["stateHash"], b["stateHash"]);
  EXPECT_EQ(a["coins"], b["coins"]);
  EXPECT_EQ(a["taps"], b["taps"]);
}

}  // namespace
}  // namespace bd
