/*
 * Maps a car model to two integer entries in the preference store, keyed by a prefix plus the
 * model's name. Reads go through the checked level reader, while writes store the number as given,
 * so the limits apply on reading.
 */
#include "core/CarProgress.h"

#include "core/CarData.h"
#include "core/StoredValues.h"
#include "engine/store/PreferenceStore.h"

namespace bd::CarProgress {

// A model named "Taxi" gives "CarLevelTaxi"; renaming a model detaches it from its stored
// progress.
std::string CarLevelKey(const CarData& carData) { return "CarLevel" + carData.name; }

std::string CarSizeLevelKey(const CarData& carData) { return "CarSizeLevel" + carData.name; }

int32_t GetCarLevel(const PreferenceStore& prefs, const CarData& carData) {
  return StoredValues::ReadLevel(prefs, CarLevelKey(carData), carData.maxLevelsForSpawning);
}

int32_t GetCarSizeLevel(const PreferenceStore& prefs, const CarData& carData) {
  return StoredValues::ReadLevel(prefs, CarSizeLevelKey(carData), kMaxSizeLevel);
}

void SetCarLevel(PreferenceStore& prefs, const CarData& carData, int32_t level) {
  prefs.SetInt(CarLevelKey(carData), level);
}

void SetCarSizeLevel(PreferenceStore& prefs, const CarData& carData, int32_t sizeLevel) {
  prefs.SetInt(CarSizeLevelKey(carData), sizeLevel);
}

}  // namespace bd::CarProgress
