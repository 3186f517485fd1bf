#pragma once

namespace bd {

class GameObject;

/// Whether a player can see the widget now: active, no canvas group above it faded out, and
/// its centre inside every scroll list's mask above it.
bool IsInSight(const GameObject& object);

}  // namespace bd
