#include "engine/uikit/PointerRouter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/ScrollRect.h"
#include "engine/uikit/Slider.h"
#include "engine/uikit/Text.h"

namespace bd {

namespace {

// An enabled graphic of `object` that lets it catch touches.
bool HasRaycastGraphic(const GameObject& object) {
  for (const Image* image : object.GetComponents<Image>())
    if (image->IsEnabled() && image->raycastTarget) return true;
  for (const Text* text : object.GetComponents<Text>())
    if (text->IsEnabled() && text->raycastTarget) return true;
  return false;
}

bool CatchesTouches(const GameObject& object, glm::vec2 point) {
  if (!HasRaycastGraphic(object)) return false;
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (rect == nullptr || !rect->IsEnabled() || !rect->ContainsCanvasPoint(point)) return false;
  return CanvasGroup::BlocksRaycasts(object);
}

// The last-drawn catching widget of the subtree at `node`: children are drawn after their
// parent and later siblings after earlier ones, so they are tried first.
GameObject* HitInTree(GameObject& node, glm::vec2 point, bool isCanvasRoot) {
  if (!node.ActiveSelf() || node.IsDestroyed()) return nullptr;
  if (!isCanvasRoot && node.GetComponent<Canvas>() != nullptr) return nullptr;  // walked as its own canvas
  // Nothing below a mask is touched outside it.
  for (const RectMask2D* mask : node.GetComponents<RectMask2D>())
    if (const RectTransform* rect = mask->ClipRect(); rect != nullptr && !rect->ContainsCanvasPoint(point))
      return nullptr;
  const std::vector<Transform*>& children = node.GetTransform().Children();
  for (auto child = children.rbegin(); child != children.rend(); ++child)
    if (GameObject* hit = HitInTree((*child)->Owner(), point, false)) return hit;
  return CatchesTouches(node, point) ? &node : nullptr;
}

}  // namespace

PointerRouter& PointerRouter::Install(Engine& engine) {
  if (PointerRouter* existing = engine.FindSystem<PointerRouter>()) return *existing;
  return static_cast<PointerRouter&>(engine.AddSystem(std::make_unique<PointerRouter>(engine)));
}

GameObject* PointerRouter::FindUiTarget(Scene& scene, glm::vec2 screen) {
  std::vector<Canvas*> canvases = scene.FindAll<Canvas>();
  // Highest order first; at equal order the canvas created later lies on top.
  std::reverse(canvases.begin(), canvases.end());
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  for (Canvas* canvas : canvases)
    if (GameObject* hit = HitInTree(canvas->GetGameObject(), canvas->ScreenToCanvas(screen), true))
      return hit;
  return nullptr;
}

Button* PointerRouter::FindButton(GameObject* target) {
  for (Transform* t = target != nullptr ? &target->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
    const GameObject& owner = t->Owner();
    for (Button* button : owner.GetComponents<Button>())
      if (button->IsEnabled()) return button;
    // A slider takes presses itself, so a button above it never sees them.
    for (const Slider* slider : owner.GetComponents<Slider>())
      if (slider->IsEnabled()) return nullptr;
  }
  return nullptr;
}

ScrollRect* PointerRouter::FindScroll(GameObject* target) {
  for (Transform* t = target != nullptr ? &target->GetTransform() : nullptr; t != nullptr; t = t->Parent())
    for (ScrollRect* found : t->Owner().GetComponents<ScrollRect>())
      if (found->IsEnabled()) return found;
  return nullptr;
}

void PointerRouter::RoutePointer() {
  Scene* scene = engine.ActiveScene();
  if (scene == nullptr) return;
  const Input& input = engine.GetInput();
  const glm::vec2 at = input.PointerPosition();
  const bool down = input.PointerDownThisFrame();
  const bool up = input.PointerUpThisFrame();
  if (down && up && input.PointerHeld()) {
    // Released and pressed again within one frame: the old press ends first.
    Release(*scene, at);
    Press(*scene, at);
    PressWorld(*scene, at);
    return;
  }
  if (down) {
    Press(*scene, at);
    PressWorld(*scene, at);
  }
  if (up) {
    Release(*scene, at);
  } else if (input.PointerHeld() && !down) {
    Hold(*scene, at);
  }
}

void PointerRouter::Press(Scene& scene, glm::vec2 screen) {
  Cancel();
  EndDrag();
  GameObject* target = FindUiTarget(scene, screen);
  overUi = target != nullptr;
  scroll = FindScroll(target);
  pressedAt = screen;
  Button* button = FindButton(target);
  if (button == nullptr) return;
  // A button that cannot be used still takes the press, so it never reaches what lies below.
  pressed = button;
  if (button->IsInteractable()) button->SetPressedInternal(true);
}

bool PointerRouter::FollowDrag(glm::vec2 screen) {
  ScrollRect* list = scroll.Get();
  if (list == nullptr || !list->IsActiveAndEnabled()) {
    dragging = false;
    return false;
  }
  if (!dragging) {
    // The threshold is in canvas units, so it is the same share of the screen everywhere.
    const Canvas* canvas = list->GetGameObject().GetComponentInParent<Canvas>();
    const float pixelsPerUnit = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    if (glm::length(screen - pressedAt) <= ScrollRect::kDragThreshold * pixelsPerUnit) return false;
    Cancel();  // the button under the finger will not be clicked
    dragging = true;
    list->BeginDragInternal(pressedAt);
  }
  list->DragInternal(screen);
  return true;
}

void PointerRouter::EndDrag() {
  if (ScrollRect* list = scroll.Get(); list != nullptr && dragging) list->EndDragInternal();
  scroll = nullptr;
  dragging = false;
}

void PointerRouter::Hold(Scene& scene, glm::vec2 screen) {
  if (FollowDrag(screen)) return;
  Button* button = pressed.Get();
  if (button == nullptr) return;
  if (!button->IsActiveAndEnabled() || FindButton(FindUiTarget(scene, screen)) != button) Cancel();
}

void PointerRouter::Release(Scene& scene, glm::vec2 screen) {
  // A press that travelled far enough is a drag even when it moved only in this frame.
  const bool dragged = FollowDrag(screen);
  EndDrag();
  if (dragged) return;
  Button* button = pressed.Get();
  pressed = nullptr;
  if (button == nullptr) return;
  button->SetPressedInternal(false);
  if (button->IsActiveAndEnabled() && FindButton(FindUiTarget(scene, screen)) == button) button->Click();
}

void PointerRouter::Cancel() {
  if (Button* button = pressed.Get()) button->SetPressedInternal(false);
  pressed = nullptr;
}

void PointerRouter::PressWorld(Scene& scene, glm::vec2 screen) {
  Camera* camera = Camera::Main(scene);
  // Without a physics world there is no collider to press; none is made here, since the
  // engine is walking its systems.
  PhysicsWorld* physics = engine.FindSystem<PhysicsWorld>();
  if (camera == nullptr || physics == nullptr) return;
  physics->SyncTransforms();  // the press sees the world as drawn, not as of the last step
  const Ray ray = camera->ScreenPointToRay(screen);
  const std::optional<RaycastHit> hit =
      physics->Raycast(ray.origin, ray.direction, camera->farClipPlane, kDefaultRaycastLayers, worldTriggers);
  if (!hit || hit->collider == nullptr) return;
  // A callback may deactivate or destroy the object: each call checks its target first.
  for (Component* component : hit->collider->GetGameObject().GetComponents<Component>())
    if (component->IsAlive() && component->IsActiveAndEnabled()) component->OnPointerDown();
}

}  // namespace bd
