#pragma once

namespace bd {

class Canvas;
class GameObject;

/// The canvas a widget is drawn on (the nearest one at or above it), or null.
const Canvas* CanvasAbove(const GameObject& object);
/// Whether a player can see the widget now: active, no canvas group above it faded out, and
/// its centre inside every scroll list's mask above it.
bool IsInSight(const GameObject& object);

}  // namespace bd
