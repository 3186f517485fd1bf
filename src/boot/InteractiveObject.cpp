#include "boot/InteractiveObject.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace bd {

void InteractiveObject::Update() {
  if (GetEngine().GetInput().PointerDownThisFrame() && !pendingAnim) Interact();
}

void InteractiveObject::Interact() {
  if (interactionType != InteractionType::flipper) return;
  pendingAnim = true;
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
