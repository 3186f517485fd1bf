#pragma once

#include "boot/MainSceneParts.h"

namespace bd {

/// Builds the bottom panel: the tabs, each treadmill's car shop and belt upgrades list into the Main scene,
/// with their event wiring.
void BuildShops(MainSceneParts& parts);

}  // namespace bd
