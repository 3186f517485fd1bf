/*
 * Shows one ring at the latest press on the world and animates it by age, where a negative age
 * means hidden. Update first takes a new press, then sizes and fades the ring, and adds the frame
 * time last.
 */
#include "actions/TapRing.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/PointerRouter.h"

namespace bd {

void TapRing::Start() {
  // The picture's own alpha is the starting point of every fade, so it is read before Update
  // changes it.
  if (const Image* image = picture.Get()) alpha = image->color.a;
  if (RectTransform* rect = ring.Get()) rect->GetGameObject().SetActive(false);
}

void TapRing::Update() {
  Engine& engine = GetEngine();
  RectTransform* rect = ring.Get();
  if (rect == nullptr) return;
  const Input& input = engine.GetInput();
  // The router has handled this frame's press already: it knows whether a widget took it.
  const PointerRouter* router = engine.FindSystem<PointerRouter>();
  if (input.PointerDownThisFrame() && (router == nullptr || !router->IsOverUi())) {
    const Canvas* canvas = Canvas::Above(rect->GetGameObject());
    rect->anchoredPosition =
        canvas != nullptr ? canvas->ScreenToCanvas(input.PointerPosition()) : input.PointerPosition();
    rect->GetGameObject().SetActive(true);
    // A press during a running animation moves the same ring and starts it over.
    age = 0.0f;
    ++shown;
  }
  if (age < 0.0f) return;
  const float t = age / kSeconds;
  if (t >= 1.0f) {
    age = -1.0f;
    rect->GetGameObject().SetActive(false);
    return;
  }
  const float eased = 1.0f - (1.0f - t) * (1.0f - t);
  // At half time eased is 0.75 and the share 0.8375, so a size of 170 gives about 142 units, at
  // half the starting alpha.
  rect->sizeDelta = glm::vec2(size * (kStartShare + (kEndShare - kStartShare) * eased));
  if (Image* image = picture.Get()) image->color.a = alpha * (1.0f - t);
  age += engine.GetTime().DeltaTime();
}

}  // namespace bd
