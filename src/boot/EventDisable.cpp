#include "boot/EventDisable.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace bd {

void EventDisable::Awake() {
  if (GetScene().FindAll<UiEventSystem>().size() >= 2) GetScene().Destroy(GetGameObject());
}

}  // namespace bd
