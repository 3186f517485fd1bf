/*
 * Turns changes to an object's flag and component list into calls on its scene. Whether the object
 * is effectively active is worked out by walking the parent chain on each query.
 */
#include "engine/scene/GameObject.h"

#include <cassert>

#include "engine/scene/Scene.h"

namespace bd {

GameObject::GameObject(Scene& scene, std::string name) : scene(&scene), name(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
  for (const Transform* t = &transform; t != nullptr; t = t->Parent())
    if (!t->Owner().activeSelf || t->Owner().destroyed) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf == active || destroyed) return;
  bool wasActive = ActiveInHierarchy();
  activeSelf = active;
  bool nowActive = ActiveInHierarchy();
  // Under an inactive parent both readings are false, so only the flag changes and the scene is
  // not called.
  if (wasActive != nowActive) scene->PropagateActivationInternal(*this, nowActive);
}

void GameObject::AddComponentInternal(std::unique_ptr<Component> component) {
  assert(!destroyed && "GameObject: adding a component to a destroyed object");
  Component& added = *component;
  added.AttachInternal(*this);
  components.push_back(std::move(component));
  if (destroyed) {
    // Born dead: it reads as destroyed, gets no callbacks and goes with its object.
    added.KillHandlesInternal();
    return;
  }
  // Registered after the push, so a component woken here is already found by GetComponent.
  scene->RegisterComponentInternal(added);
}

}  // namespace bd
