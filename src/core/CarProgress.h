#pragma once

#include <cstdint>
#include <string>

namespace bd {

class CarData;
class PreferenceStore;

/// A model's stored progress: its car level (0 = not owned) and size level (0..3), under
/// keys formed from the model's name, so models sharing a name share their progress.
namespace CarProgress {

/// The highest size level a model can be bought up to.
inline constexpr int32_t kMaxSizeLevel = 3;

std::string CarLevelKey(const CarData& carData);
std::string CarSizeLevelKey(const CarData& carData);
/// Stored car level, 0 when absent, within 0..`maxLevelsForSpawning` (damage is logged).
int32_t GetCarLevel(const PreferenceStore& prefs, const CarData& carData);
/// Stored size level, 0 when absent, within 0..`kMaxSizeLevel` (damage is logged).
int32_t GetCarSizeLevel(const PreferenceStore& prefs, const CarData& carData);
void SetCarLevel(PreferenceStore& prefs, const CarData& carData, int32_t level);
void SetCarSizeLevel(PreferenceStore& prefs, const CarData& carData, int32_t sizeLevel);

}  // namespace CarProgress
}  // namespace bd
