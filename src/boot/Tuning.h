#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "boot/CarTemplates.h"
#include "core/CarData.h"

namespace bd {

/// One car model as written in the tuning file.
struct CarModelTuning {
  std::string name;
  int32_t basePrice = 0;
  float priceGrowthRate = 1.0f;
  int32_t baseEarnings = 0;
  float earningsMultiplier = 1.0f;
  glm::vec2 minMaxSpawnRate{1.0f, 1.0f};
  int32_t maxLevelsForSpawning = 1;
  std::vector<SizeSettings> sizeSettings;
  std::string carUiSprite;
  std::string carTemplate;
  glm::vec3 color{0.8f, 0.3f, 0.3f};  // body colour of the car's template (from "#RRGGBB")
};

/// One treadmill: the models its shop offers (catalogue names, in card order) and its belt.
struct TreadmillTuning {
  std::vector<std::string> cars;
  std::vector<int32_t> upgradePrices;  // entry i: price from belt level i to i + 1
  std::vector<float> speeds;           // entry i: belt drive speed at level i
};

/// The treadmill world: its geometry, the earnings tick, the tap and the coin effects.
struct WorldTuning {
  float treadmillSpacing = 14.0f;  // world X between belt centres
  float beltLength = 36.0f;        // along Z; cars drop off the +Z end
  float beltWidth = 7.0f;
  int spawnPoints = 3;              // per belt, across its far end
  float beltStartSpeed = 14.0f;     // drive speed before any belt level applies
  float beltTextureScroll = 0.05f;  // texture offset per unit of speed per second
  float earningsFrequency = 1.0f;   // seconds between earnings ticks
  float pushForce = 3000.0f;        // force of a tap blast on each shoved collider
  int coinEffects = 6;              // coin effect objects in the pool
  float coinFlightSeconds = 0.9f;
  CarBuild car;
};

/// The Main scene's design-time values, from assets/tuning.json.
struct Tuning {
  float percentIncreasePerCarPurchased = 0.1f;
  float percentIncreasePerCarSizePurchased = 0.05f;
  int soundVoices = 8;
  std::vector<CarModelTuning> cars;
  std::vector<TreadmillTuning> treadmills;
  WorldTuning world;
};

/// Number of treadmills standing side by side.
inline constexpr int kTreadmillCount = 5;
/// Upgrade levels a belt can buy, so it needs this many prices and one speed more.
inline constexpr int kBeltUpgradeLevels = 4;

/// Reads and checks tuning text. A bad value fails with a message naming the field and the
/// reason, such as `cars[2].priceGrowthRate: must be a finite number above 0`.
std::expected<Tuning, std::string> ParseTuning(std::string_view jsonText);
/// Reads and checks the tuning file; the message starts with the file's path.
std::expected<Tuning, std::string> LoadTuning(const std::filesystem::path& file);

/// The model named `name`, or null.
const CarModelTuning* FindCarModel(const Tuning& tuning, std::string_view name);

/// Copies a model's values into a catalogue asset.
void ApplyCarModel(const CarModelTuning& model, CarData& carData);

}  // namespace bd
