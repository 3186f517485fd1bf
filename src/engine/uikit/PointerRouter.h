#pragma once

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/EngineSystem.h"

namespace bd {

class Button;
class Engine;
class GameObject;
class Scene;
class ScrollRect;

/// Delivers the primary pointer's presses of each frame (from `Input`) to the UI and,
/// independently, to the world. Runs at the pointer-routing step of the frame.
///
/// UI: the press goes to the top-most widget that catches touches: canvases from the
/// highest sorting order down (the later created first at equal order), and in each the
/// RectTransform tree from the last-drawn widget back (children before their parent, later
/// siblings first). A widget catches touches when its object is active, it has an enabled
/// Image or Text with `raycastTarget`, the press lies on its drawn rect and every canvas
/// group above it blocks raycasts. The nearest enabled Button (or Slider) at or above that
/// widget takes the press: an interactable button shows as pressed, and releasing over the
/// same button clicks it. Moving off the button while held cancels the press. Objects
/// under a nested Canvas belong to that canvas, not to the outer one. A widget under a
/// RectMask2D catches touches only inside the mask's rect.
///
/// Scroll views: a press on a widget at or below a ScrollRect that then travels more than
/// `ScrollRect::kDragThreshold` canvas units from where it went down becomes a drag of that
/// list: the button press is cancelled (no click on release) and the list follows the
/// pointer until it is released.
///
/// World: a ray from the main camera through the press point (up to the camera's far
/// plane, on the default ray layers) finds the first collider hit; every enabled component
/// of that collider's object gets `OnPointerDown()`. Presses reach the world whether or not
/// they landed on the UI.
class PointerRouter : public EngineSystem {
 public:
  explicit PointerRouter(Engine& engine) : engine(engine) {}

  /// The engine's router, added to its systems when it has none yet. Call it at start-up,
  /// not from inside a frame (the engine may be walking its systems).
  static PointerRouter& Install(Engine& engine);

  /// Whether the world ray can hit trigger colliders.
  QueryTriggers worldTriggers = QueryTriggers::Ignore;

  void RoutePointer() override;

  /// Whether the last press landed on a widget that catches touches.
  bool IsOverUi() const { return overUi; }
  /// The button holding the current press, or null.
  Button* PressedButton() const { return pressed.Get(); }
  /// The scroll view the current press is dragging, or null.
  ScrollRect* DraggedScroll() const { return dragging ? scroll.Get() : nullptr; }

  /// The top-most widget object catching touches at `screen` (pixels, origin bottom-left),
  /// or null.
  static GameObject* FindUiTarget(Scene& scene, glm::vec2 screen);
  /// The button that would take a press on `target`, or null.
  static Button* FindButton(GameObject* target);
  /// The nearest enabled scroll view at or above `target`, or null.
  static ScrollRect* FindScroll(GameObject* target);

 private:
  void Press(Scene& scene, glm::vec2 screen);
  void Release(Scene& scene, glm::vec2 screen);
  void Hold(Scene& scene, glm::vec2 screen);
  void Cancel();
  void PressWorld(Scene& scene, glm::vec2 screen);
  // Turns the press into a drag once it has travelled far enough; true while dragging.
  bool FollowDrag(glm::vec2 screen);
  void EndDrag();

  Engine& engine;
  Ref<Button> pressed;
  Ref<ScrollRect> scroll;     // the list under the press, dragged or not yet
  glm::vec2 pressedAt{0.0f};  // screen point of the press
  bool dragging = false;
  bool overUi = false;
};

}  // namespace bd
