#pragma once

#include "boot/MainSceneParts.h"

namespace bd {

/// Seconds one coins powerup lasts.
inline constexpr int kPowerupSeconds = 60;

/// Builds the rewarded actions: the nuke bubble and drop point, and the coins powerup button into the Main
/// scene, with their event wiring.
void BuildRewards(MainSceneParts& parts);

}  // namespace bd
