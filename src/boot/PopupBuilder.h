#pragma once

#include "boot/MainSceneParts.h"

namespace bd {

/// Builds the reward popups and the settings popup with the button that opens it into the Main scene, with
/// their event wiring.
void BuildPopups(MainSceneParts& parts);

}  // namespace bd
