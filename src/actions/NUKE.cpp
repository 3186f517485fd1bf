/*
 * Creates nukes from a named template at the drop point and keeps one dropper published. Awake
 * settles which dropper that is, and DoDrop builds, places and counts each nuke.
 */
#include "actions/NUKE.h"

#include <cassert>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"

namespace bd {

void NUKE::Awake() {
  if (!instance) {
    instance = this;
    return;
  }
  GetScene().Destroy(GetGameObject());
}

void NUKE::OnDestroy() {
  // A rejected duplicate also passes through here, and the check keeps it from clearing the first
  // dropper's entry.
  if (instance == this) instance = nullptr;
}

void NUKE::DropNuke() { DoDrop(); }

GameObject* NUKE::DoDrop() {
  assert(nukeDropPosition && "NUKE: nukeDropPosition is not set");
  const TemplateFactory* factory = ObjectTemplates::Of(GetEngine()).Find(nuke);
  if (!nukeDropPosition || factory == nullptr) {
    Log::Error("NUKE: cannot drop a nuke (template \"{}\"{})", nuke,
               nukeDropPosition ? " is not registered" : ", no drop point");
    return nullptr;
  }
  const glm::vec3 at = nukeDropPosition->GetTransform().Position();
  Scene& scene = GetScene();
  GameObject* created = nullptr;
  {
    // The copy wakes when the scope closes, already in place.
    Scene::BuildScope scope(scene);
    created = &(*factory)(scene);
    Transform& transform = created->GetTransform();
    transform.SetParent(&GetTransform(), false);
    // Set after parenting, so position and rotation end up as world values whatever the dropper's
    // own transform is.
    transform.SetPosition(at);
    transform.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  ++nukesDropped;
  return created;
}

}  // namespace bd
