#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace bd {

class Scene;

/// A node of the scene tree: a name, a tag, a layer, an active flag, a transform and the
/// components that give it behaviour. Created only through `Scene::CreateObject`; owned by
/// its scene and freed at the end of the frame in which it is destroyed.
class alignas(64) GameObject : public Object {
  // Laid out for the frame's walks (the fields first, so they come first in memory): the
  // first cache line holds the flags, the scene and the component list, the second the
  // transform's pose and links (a world pose read walks one line per ancestor), the names
  // come last.
  bool activeSelf = true;
  bool destroyed = false;
  Scene* scene;  // owner; outlives the object
  std::vector<std::unique_ptr<Component>> components;
  Transform transform{*this};

 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& GetTransform() { return transform; }
  const Transform& GetTransform() const { return transform; }
  Scene& GetScene() const { return *scene; }

  bool ActiveSelf() const { return activeSelf; }
  /// Own flag and every ancestor's.
  bool ActiveInHierarchy() const;
  /// Activation reaches every component below: OnEnable (after Awake when first activated)
  /// or OnDisable, and deactivation stops their routines.
  void SetActive(bool active);
  bool CompareTag(std::string_view other) const { return tag == other; }
  /// Marked as destroyed; handles to it and its components read as empty.
  bool IsDestroyed() const { return destroyed; }

  /// Adds a component built from `args`. On an active object outside a build scope it wakes
  /// at once (Awake, then OnEnable); inside one it wakes when the scope closes; on an inactive
  /// object it wakes when the object is first activated. Adding to a destroyed object is a
  /// programming error (the component is born destroyed).
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *owned;
    owned->StateInternal().callbacks = Component::CallbacksOf<T>();
    AddComponentInternal(std::move(owned));
    return added;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components)
      if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && c->IsAlive()) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components)
      if (auto* match = dynamic_cast<T*>(c.get()); match != nullptr && c->IsAlive()) found.push_back(match);
    return found;
  }
  /// Depth first, this object included; inactive objects only with `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transform.Children())
      if (T* found = child->Owner().GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform; t != nullptr; t = t->Parent())
      if (T* found = t->Owner().GetComponent<T>()) return found;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& ComponentsInternal() const { return components; }
  /// Engine only: flags used by the scene.
  void MarkDestroyedInternal() { destroyed = true; }
  void SetSceneInternal(Scene& owner) { scene = &owner; }

 private:
  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (T* c : GetComponents<T>()) found.push_back(c);
    for (Transform* child : transform.Children()) child->Owner().CollectInChildren(found, includeInactive);
  }
  void AddComponentInternal(std::unique_ptr<Component> component);
};

static_assert(sizeof(void*) != 8 || sizeof(GameObject) <= 256,
              "GameObject: four cache lines, laid out as above");

}  // namespace bd
