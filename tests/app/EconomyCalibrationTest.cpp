#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/EconomyModel.h"
#include "app/GameRun.h"
#include "support/GameTuning.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Seconds of play both runs cover: long enough for a few level-ups, short enough for a
// Debug or sanitizer build (the README gives the 30-minute comparison of a Release build).
constexpr double kSeconds = 240.0;
// How far the model may be from the physics game.
constexpr double kTolerance = 0.20;

struct Figures {
  double coinsEarned = 0.0;  // paid out by falling cars and by rewards
  double purchases = 0.0;
  double level = 0.0;  // shown
};

Figures PhysicsRun(const test::TempDir& dir, AdsMode ads) {
  CommandLine options;
  options.headless = true;
  options.autoplay = true;
  options.seconds = kSeconds;
  options.seed = 1;
  options.ads = ads;
  options.profile = dir / "profile";
  options.report = dir / "report.json";
  options.culture = "en-US";
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGame(options), 0);
  testing::internal::GetCapturedStdout();
  std::ifstream in(dir / "report.json");
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  Figures figures;
  if (report.is_discarded()) {
    ADD_FAILURE() << "no report";
    return figures;
  }
  figures.coinsEarned = report["coinsPaidOut"].get<double>() + report["coinsRewarded"].get<double>();
  const nlohmann::json& bought = report["purchases"];
  figures.purchases = bought["carLevels"].get<double>() + bought["carSizes"].get<double>() +
                      bought["beltUpgrades"].get<double>();
  figures.level = report["levelShown"].get<double>();
  return figures;
}

Figures ModelRun(bool kit) {
  EconomyOptions options;
  options.hours = kSeconds / 3600.0;
  options.kit = kit;
  const EconomyRun run = RunEconomy(test::LoadGameTuning(), options);
  return {run.coinsPaidOut + run.coinsRewarded, static_cast<double>(run.purchases.size()),
          static_cast<double>(run.level + 1)};
}

void ExpectClose(const char* what, double model, double physics) {
  EXPECT_LE(std::abs(model - physics), kTolerance * physics)
      << what << ": the model gives " << model << ", the physics game " << physics;
}

TEST(EconomyCalibration, TheModelAgreesWithThePhysicsAutoplay) {
  for (AdsMode ads : {AdsMode::None, AdsMode::Demo}) {
    SCOPED_TRACE(ads == AdsMode::None ? "no kit" : "demo kit");
    test::TempDir dir;
    const Figures physics = PhysicsRun(dir, ads);
    const Figures model = ModelRun(ads != AdsMode::None);
    ExpectClose("coins earned", model.coinsEarned, physics.coinsEarned);
    ExpectClose("purchases", model.purchases, physics.purchases);
    ExpectClose("level reached", model.level, physics.level);
  }
}

}  // namespace
}  // namespace bd
