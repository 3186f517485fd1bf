#pragma once

#include "boot/MainSceneParts.h"

namespace bd {

/// Builds what answers the player's first steps and every payout, above the game screen and
/// the shop, under the popups: on the game's canvas the "+N" of each payout with the counter's
/// punch and the ring under each tap; with `hints`, the one-time hints on a canvas of their own.
void BuildFeedback(MainSceneParts& parts, bool hints);

/// Sorting order of the hints' canvas: above the game's canvas, under the popups'.
inline constexpr int kHintSortingOrder = 1;

}  // namespace bd
