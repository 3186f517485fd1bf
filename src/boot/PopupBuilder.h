#pragma once

#include "boot/MainSceneParts.h"

namespace bd {

/// Seconds of the reward popups' backdrop fade and of each of their five scale steps.
inline constexpr float kPopupBackdropAppearSeconds = 0.25f;
inline constexpr float kPopupStepAppearSeconds = 0.22f;

/// Builds the reward popups and the settings popup with the button that opens it into the Main scene, with
/// their event wiring.
void BuildPopups(MainSceneParts& parts);

/// Sorting order of the popups' canvas: above the game's canvas and the screen-space coins drawn
/// over it, under the developer overlay.
inline constexpr int kPopupSortingOrder = 2;

}  // namespace bd
