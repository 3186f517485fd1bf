#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/base/Ref.h"

namespace bd {

class Random;

/// Price of the next size level and the scale of a car drawn at one size level.
struct SizeSettings {
  int32_t sizePrice = 0;
  float size = 1.0f;
};

/// Converts a float price or earning to a 32-bit integer: truncation toward zero, saturated
/// at both ends. +infinity and not-a-number give the largest value, so a price can never
/// turn negative or free.
int32_t PriceFromFloat(float value);

/// One car model of the catalogue: its tuning values and the formulas that turn a level
/// into prices, earnings, spawn intervals and sizes. A design-time asset, read-only at run
/// time; owned by the application's assets.
class CarData : public Object {
 public:
  /// Number of size levels the shop sells (0 to 3), so every model has this many entries.
  static constexpr int kSizeLevels = 4;

  std::string name;  // display name and the suffix of the model's stored progress keys
  int32_t basePrice = 0;
  float priceGrowthRate = 1.0f;
  int32_t baseEarnings = 0;
  float earningsMultiplier = 1.0f;
  glm::vec2 minMaxSpawnRate{1.0f, 1.0f};   // x: seconds at maxLevelsForSpawning, y: at level 0
  int32_t maxLevelsForSpawning = 1;        // also the model's highest level; at least 1
  std::vector<SizeSettings> sizeSettings;  // index = size level
  std::string carUiSprite;                 // picture on the car card
  std::string carTemplate;                 // object pool template of the spawned car

  /// Price of the next level when the model is at `level`.
  int32_t GetCarUpgradePrice(int32_t level) const;
  /// Coins per earnings tick of one car at `level` (a wrapped integer product stays wrapped).
  int32_t GetCarEarnings(int32_t level) const;
  /// Seconds between spawns at `level`: from `y` at level 0 linearly to `x` at the maximum.
  float GetSpawningRate(int32_t level) const;
  /// Price of the next size level when the model is at `sizeLevel` (0..3).
  int32_t GetCarSizePrice(int32_t sizeLevel) const;
  /// A random car scale for `sizeLevel` (0..3): the base size half the time, else one of
  /// sizes 1..sizeLevel. Always draws once from `random`, twice when it picks a larger size.
  float GetCarSize(int32_t sizeLevel, Random& random) const;
};

}  // namespace bd
