#include "core/CarProgress.h"

#include "core/CarData.h"
#include "engine/store/PreferenceStore.h"

namespace bd::CarProgress {

std::string CarLevelKey(const CarData& carData) { return "CarLevel" + carData.name; }

std::string CarSizeLevelKey(const CarData& carData) { return "CarSizeLevel" + carData.name; }

int32_t GetCarLevel(const PreferenceStore& prefs, const CarData& carData) {
  return prefs.GetInt(CarLevelKey(carData), 0);
}

int32_t GetCarSizeLevel(const PreferenceStore& prefs, const CarData& carData) {
  return prefs.GetInt(CarSizeLevelKey(carData), 0);
}

void SetCarLevel(PreferenceStore& prefs, const CarData& carData, int32_t level) {
  prefs.SetInt(CarLevelKey(carData), level);
}

void SetCarSizeLevel(PreferenceStore& prefs, const CarData& carData, int32_t sizeLevel) {
  prefs.SetInt(CarSizeLevelKey(carData), sizeLevel);
}

}  // namespace bd::CarProgress
