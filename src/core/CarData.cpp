/*
 * Turns a car level into prices, earnings, spawn intervals and sizes from one model's tuning
 * values. Upgrade prices and earnings are computed in single precision and leave through one
 * saturating conversion, while the size functions index a table and need a level inside it.
 */
#include "core/CarData.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "engine/base/Random.h"

namespace bd {

int32_t PriceFromFloat(float value) {
  constexpr float kTwoPow31 = 2147483648.0f;
  // Tested before the cast, because casting a float outside the integer range is undefined;
  // not-a-number fails both comparisons, so it needs its own test.
  if (std::isnan(value) || value >= kTwoPow31) return std::numeric_limits<int32_t>::max();
  if (value <= -kTwoPow31) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);  // truncates toward zero
}

int32_t CarData::GetCarUpgradePrice(int32_t level) const {
  float growth = std::pow(priceGrowthRate, static_cast<float>(level));
  float price = growth * static_cast<float>(basePrice);  // single precision, as the catalogue expects
  return PriceFromFloat(price);
}

int32_t CarData::GetCarEarnings(int32_t level) const {
  // Unsigned multiplication wraps on overflow, where signed multiplication would be undefined.
  auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(baseEarnings) * static_cast<uint32_t>(level));
  return PriceFromFloat(earningsMultiplier * static_cast<float>(wrapped));
}

float CarData::GetSpawningRate(int32_t level) const {
  float fraction = static_cast<float>(level) / static_cast<float>(maxLevelsForSpawning);
  float t = std::clamp(fraction, 0.0f, 1.0f);
  // With y 5, x 1 and half the maximum level, 5 + (1 - 5) * 0.5 gives 3 seconds.
  return minMaxSpawnRate.y + (minMaxSpawnRate.x - minMaxSpawnRate.y) * t;
}

int32_t CarData::GetCarSizePrice(int32_t sizeLevel) const {
  assert(sizeLevel >= 0 && static_cast<size_t>(sizeLevel) < sizeSettings.size() &&
         "CarData: size level out of range");
  return sizeSettings[static_cast<size_t>(sizeLevel)].sizePrice;
}

float CarData::GetCarSize(int32_t sizeLevel, Random& random) const {
  assert(sizeLevel >= 0 && static_cast<size_t>(sizeLevel) < sizeSettings.size() &&
         "CarData: size level out of range");
  // Drawn before the level is tested, so level 0 uses up a draw too.
  float roll = random.Range(0.0f, 1.0f);
  if (sizeLevel == 0 || roll <= 0.5f) return sizeSettings[0].size;
  int32_t pick = random.Range(1, sizeLevel + 1);
  return sizeSettings[static_cast<size_t>(pick)].size;
}

}  // namespace bd
