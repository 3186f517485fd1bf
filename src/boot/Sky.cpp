/*
 * Copies the target's position each frame, leaving rotation and scale alone.
 */
#include "boot/Sky.h"

namespace bd {

void Sky::LateUpdate() {
  if (GameObject* followed = target.Get()) GetTransform().SetPosition(followed->GetTransform().Position());
}

}  // namespace bd
