/*
 * Records each impact while enabled, then passes it to the device if there is one.
 */
#include "engine/haptics/Haptics.h"

#include <utility>

namespace bd {

Haptics::Haptics(std::unique_ptr<HapticsDevice> device) : device(std::move(device)) {}

Haptics::~Haptics() = default;

void Haptics::ClearFired() {
  fired.clear();
  firedCount = 0;
}

void Haptics::Fire(HapticImpact impact) {
  if (!enabled) return;
  // At 8192 records the oldest 4096 go at once, so erasing stays rare.
  if (fired.size() >= 2 * kRecordKeep) fired.erase(fired.begin(), fired.begin() + kRecordKeep);
  fired.push_back(impact);
  ++firedCount;
  if (device) device->Impact(impact);
}

}  // namespace bd
