/*
 * While enabled, records each impact before forwarding it, so the record fills without a device.
 */
#include "platform/Haptics.h"

namespace bd {

Haptics::Haptics(std::unique_ptr<HapticsDevice> device) : device(std::move(device)) {}

Haptics::~Haptics() = default;

void Haptics::Fire(HapticImpact impact) {
  if (!enabled) return;
  fired.push_back(impact);
  if (device) device->Impact(impact);
}

}  // namespace bd
