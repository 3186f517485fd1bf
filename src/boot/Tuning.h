#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
};

/// The Main scene's design-time values, from assets/tuning.json.
struct Tuning {
  float percentIncreasePerCarPurchased = 0.1f;
  float percentIncreasePerCarSizePurchased = 0.05f;
  int soundVoices = 8;
  std::vector<CarModelTuning> cars;
};

/// Reads and checks tuning text. A bad value fails with a message naming the field and the
/// reason, such as `cars[2].priceGrowthRate: must be a finite number above 0`.
std::expected<Tuning, std::string> ParseTuning(std::string_view jsonText);
/// Reads and checks the tuning file; the message starts with the file's path.
std::expected<Tuning, std::string> LoadTuning(const std::filesystem::path& file);

/// Copies a model's values into a catalogue asset.
void ApplyCarModel(const CarModelTuning& model, CarData& carData);

}  // namespace bd
