/*
 * Counts the scene's event systems on waking and, from two up, destroys its own object.
 */
#include "boot/EventDisable.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {

void EventDisable::Awake() {
  if (GetScene().FindAll<UiEventSystem>().size() >= 2) GetScene().Destroy(GetGameObject());
}

}  // namespace bd
