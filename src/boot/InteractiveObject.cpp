/*
 * On a press, swings a flipper out and back with a two-way tween, and ignores presses until it
 * ends.
 */
#include "boot/InteractiveObject.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

void InteractiveObject::Update() {
  if (GetEngine().GetInput().PointerDownThisFrame() && !pendingAnim) Interact();
}

void InteractiveObject::Interact() {
  if (interactionType != InteractionType::flipper) return;
  pendingAnim = true;
  // The tween can outlive this object, so its callback holds a checked reference.
  Ref<InteractiveObject> self(this);
  GetEngine()
      .Tweens()
      .Rotate(GetGameObject(), aV3, TimeA)
      .SetLoops(LoopType::Yoyo, 1)
      .SetUseFixedStep(true)
      .OnComplete([self] {
        if (InteractiveObject* object = self.Get()) object->pendingAnim = false;
      });
}

}  // namespace bd
