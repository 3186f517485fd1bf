#pragma once

#include "engine/scene/Component.h"

namespace bd {

/// Marks an object the blasts shove: a collider counts when its object or an ancestor
/// carries one. The world's `Car` is the only kind; the marker keeps the player actions
/// below the world in the layering.
class BlastTarget : public Component {};

}  // namespace bd
