/*
 * Checks a car model's derived numbers (upgrade price, earnings, spawn interval, size) and the
 * saved levels kept under the model's name. The car tests start from one sample car and override
 * fields where an edge case needs it; size draws use seeded generators, so their results repeat
 * between runs. The conversion from float to price is tested separately at the limits of 32 bits.
 */
#include "core/CarData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/CarProgress.h"
#include "engine/base/Random.h"
#include "engine/store/PreferenceStore.h"

namespace bd {
namespace {

std::unique_ptr<CarData> MakeCar() {
  auto owned = std::make_unique<CarData>();
  CarData& car = *owned;
  car.name = "Buggy";
  car.basePrice = 100;
  car.priceGrowthRate = 1.15f;
  car.baseEarnings = 5;
  car.earningsMultiplier = 1.5f;
  car.minMaxSpawnRate = {0.5f, 3.0f};
  car.maxLevelsForSpawning = 20;
  // Each entry pairs a price with a size. The four sizes differ, so a draw can be matched to its
  // entry by exact comparison.
  car.sizeSettings = {{10, 1.0f}, {20, 1.2f}, {30, 1.4f}, {0, 1.6f}};
  return owned;
}

TEST(PriceFromFloat, SaturatesTruncatesAndNeverTurnsNegativeOrFree) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // 2147483648 is 2^31, one past the largest value, so it saturates; -2^31 still fits and gives
  // kMin exactly.
  struct Case {
    float value;
    int32_t expected;
  } cases[] = {
      {7.9f, 7},
      {-7.9f, -7},
      {2147483648.0f, kMax},
      {3.0e38f, kMax},
      {-2147483648.0f, kMin},
      {-std::numeric_limits<float>::infinity(), kMin},
      // Mended: these would otherwise turn a price negative or free.
      {std::numeric_limits<float>::infinity(), kMax},
      {std::numeric_limits<float>::quiet_NaN(), kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PriceFromFloat(c.value), c.expected);
  }
}

TEST(CarData, UpgradePriceFollowsGrowthInSinglePrecision) {
  auto owned = MakeCar();
  CarData& car = *owned;
  EXPECT_EQ(car.GetCarUpgradePrice(0), 100);
  EXPECT_EQ(car.GetCarUpgradePrice(1), 115);
  // 100 * 1.15^10 is about 404.56, and the fraction is cut off.
  EXPECT_EQ(car.GetCarUpgradePrice(10), 404);
  // 2^24 is where single precision stops holding every whole number. At level 0 the growth factor
  // is 1 whatever the rate, so the price must come back unchanged.
  car.basePrice = 16777216;
  car.priceGrowthRate = 7.3f;
  EXPECT_EQ(car.GetCarUpgradePrice(0), 16777216);
  car.priceGrowthRate = 2.0f;
  car.basePrice = 100;
  EXPECT_EQ(car.GetCarUpgradePrice(6), 6400);
  EXPECT_EQ(car.GetCarUpgradePrice(30), std::numeric_limits<int32_t>::max());  // finite, past 2^31
  car.priceGrowthRate = 1.0e30f;
  EXPECT_EQ(car.GetCarUpgradePrice(5), std::numeric_limits<int32_t>::max());  // +infinity
}

TEST(CarData, EarningsTruncateAndWrapLikeThirtyTwoBitIntegers) {
  auto owned = MakeCar();
  CarData& car = *owned;
  EXPECT_EQ(car.GetCarEarnings(0), 0);
  EXPECT_EQ(car.GetCarEarnings(1), 7);
  // 3 * 5 * 1.5 = 22.5 gives 22; truncating per level would give 3 * 7 = 21, so the cut comes
  // once, at the end.
  EXPECT_EQ(car.GetCarEarnings(3), 22);
  car.baseEarnings = 1 << 30;
  car.earningsMultiplier = 1.0f;
  EXPECT_EQ(car.GetCarEarnings(2), std::numeric_limits<int32_t>::min());  // 2^31 wraps negative
}

TEST(CarData, SpawnIntervalMovesLinearlyAndClamps) {
  auto owned = MakeCar();
  CarData& car = *owned;
  EXPECT_FLOAT_EQ(car.GetSpawningRate(0), 3.0f);
  // Halfway to level 20: 3.0 + (0.5 - 3.0) * 10 / 20 = 1.75.
  EXPECT_FLOAT_EQ(car.GetSpawningRate(10), 1.75f);
  EXPECT_FLOAT_EQ(car.GetSpawningRate(20), 0.5f);
  EXPECT_FLOAT_EQ(car.GetSpawningRate(25), 0.5f);
  EXPECT_FLOAT_EQ(car.GetSpawningRate(-3), 3.0f);
}

TEST(CarData, SizeZeroAlwaysGivesBaseSizeButStillDraws) {
  auto owned = MakeCar();
  CarData& car = *owned;
  Random used(42);
  Random reference(42);
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(car.GetCarSize(0, used), 1.0f);
  // Mirrors the twenty calls above; the next values agree when each call takes one draw.
  for (int i = 0; i < 20; ++i) reference.Value();
  EXPECT_EQ(used.Value(), reference.Value());
}

TEST(CarData, SizeDrawKeepsBaseHalfTheTimeAndSpreadsTheRest) {
  auto owned = MakeCar();
  CarData& car = *owned;
  Random random(7);
  int counts[4] = {};
  constexpr int kDraws = 40000;
  for (int i = 0; i < kDraws; ++i) {
    float size = car.GetCarSize(3, random);
    for (int s = 0; s < 4; ++s)
      if (size == car.sizeSettings[static_cast<size_t>(s)].size) ++counts[s];
  }
  // The first size keeps half and the other three share the rest, 0.5 / 3 = 1/6 each. The
  // tolerance of 0.02 is 800 draws, far more than chance spread at this count.
  EXPECT_NEAR(counts[0] / double(kDraws), 0.5, 0.02);
  for (int s = 1; s < 4; ++s) EXPECT_NEAR(counts[s] / double(kDraws), 1.0 / 6.0, 0.02);
  EXPECT_EQ(car.GetCarSizePrice(2), 30);
}

TEST(CarProgress, LevelsAreStoredUnderTheModelNameAndDefaultToZero) {
  auto prefs = PreferenceStore::CreateInMemory();
  auto owned = MakeCar();
  CarData& car = *owned;
  EXPECT_EQ(CarProgress::GetCarLevel(*prefs, car), 0);
  EXPECT_EQ(CarProgress::GetCarSizeLevel(*prefs, car), 0);
  CarProgress::SetCarLevel(*prefs, car, 4);
  CarProgress::SetCarSizeLevel(*prefs, car, 2);
  // Reading the raw keys fixes their format, prefix plus model name, so renaming a model would cut
  // it off from its saved levels.
  EXPECT_EQ(prefs->GetInt("CarLevelBuggy"), 4);
  EXPECT_EQ(prefs->GetInt("CarSizeLevelBuggy"), 2);
  auto twin = MakeCar();  // same name, same progress
  EXPECT_EQ(CarProgress::GetCarLevel(*prefs, *twin), 4);
}

}  // namespace
}  // namespace bd
