#pragma once

#include "boot/MainSceneParts.h"

namespace bd {

/// Builds what answers the player's first steps and every payout on the Main scene's canvas,
/// above the game screen and the shop, under the popups: the "+N" of each payout with the
/// counter's punch, the ring under each tap and, with `hints`, the one-time hints.
void BuildFeedback(MainSceneParts& parts, bool hints);

}  // namespace bd
