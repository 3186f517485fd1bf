#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"

namespace bd {

class Engine;

/// Owns the game objects of one loaded scene and drives their callbacks. Components are
/// called in creation order; changes to the tree during a pass are safe (new components
/// wait for the next pass, destroyed ones are skipped and freed at the end of the frame).
class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name; }
  Engine& GetEngine() const { return engine; }

  /// A new active object, a root or a child of `parent` (local pose identity). A child made
  /// under a destroyed parent is born destroyed and goes with it.
  GameObject& CreateObject(std::string objectName, GameObject* parent = nullptr);
  /// Destroys `object` and everything below it: OnDisable and OnDestroy now, handles empty
  /// now, memory freed at the end of the frame. Destroying twice does nothing.
  void Destroy(GameObject& object);
  /// Keeps the root object and its children alive across scene loads. An object that is no
  /// longer a root when the load happens goes with its parent.
  void DontDestroyOnLoad(GameObject& object);

  /// While a build scope is open, added components wait; closing the last scope wakes them
  /// (Awake, then OnEnable, in the order they were added). Scene builders and templates use it.
  void BeginBuild() { ++buildDepth; }
  void EndBuild();
  struct BuildScope {
    explicit BuildScope(Scene& scene) : scene(scene) { scene.BeginBuild(); }
    ~BuildScope() { scene.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    Scene& scene;
  };

  /// First active object with this name or tag, or null.
  GameObject* Find(std::string_view objectName) const;
  GameObject* FindWithTag(std::string_view objectTag) const;
  /// Every live component of type T on active objects, in creation order.
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> found;
    for (Component* c : components)
      if (auto* match = dynamic_cast<T*>(c); match != nullptr && c->IsAlive() && match->IsActiveAndEnabled())
        found.push_back(match);
    return found;
  }
  template <class T>
  T* FindFirst() const {
    for (Component* c : components)
      if (auto* match = dynamic_cast<T*>(c); match != nullptr && c->IsAlive() && match->IsActiveAndEnabled())
        return match;
    return nullptr;
  }
  /// Root objects in sibling order; both lists still hold objects destroyed this frame.
  const std::vector<Transform*>& Roots() const { return roots; }
  /// Objects of the scene, counting those destroyed this frame until it ends.
  size_t ObjectCount() const { return objects.size(); }

  // Frame passes, called by the engine in frame order.
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  /// Calls `callback` on every live component of an active object (application events).
  void ForEachLiveComponent(const std::function<void(Component&)>& callback);
  /// Frees destroyed objects, in creation order (end of frame).
  void FlushDestroyed();

  /// Engine only: component bookkeeping and activation.
  void RegisterComponentInternal(Component& component);
  void WakeInternal(Component& component);
  void PropagateActivationInternal(GameObject& root, bool nowActive);
  void SetComponentEnabledInternal(Component& component, bool enabled);
  /// Engine only: the objects kept across a load, with their components in creation order.
  struct SurvivorsInternal {
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> components;
  };
  /// Engine only: takes the objects kept across a load out of this scene.
  SurvivorsInternal TakeSurvivorsInternal();
  void AdoptInternal(SurvivorsInternal survivors);
  /// Engine only: destroys every object, also those made by callbacks on the way (unloading).
  void DestroyAllInternal();

 private:
  // One component of a per-frame walk, with the flag the walk checks kept beside it so the
  // walk reads no component it will not call.
  struct WalkEntry {
    Component* component;
    uint32_t slot;  // the component's row of `walkPlaces`
    bool runs;      // alive, live and started
  };
  enum Walk { kFixedWalk, kUpdateWalk, kLateWalk, kWalkCount };

  template <class Call>
  void ForEachLive(const std::vector<WalkEntry>& list, Call&& call);
  // Adds `component` to the per-frame lists its type overrides.
  void ListCallbacks(Component& component);
  // Brings the walk flags of `component` up to date after its state changed.
  void SyncWalks(Component& component);
  void EraseFromLists(const std::function<bool(Component*)>& gone, bool goneNeverRun = false);
  void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);
  void Disable(Component& component);

  Engine& engine;
  std::string name;
  std::vector<std::unique_ptr<GameObject>> objects;  // creation order
  std::vector<Component*> components;                // creation order; owned by their objects
  // The components whose type overrides each per-frame callback (kFixedWalk...), in
  // creation order.
  std::vector<WalkEntry> walks[kWalkCount];
  // By a listed component's slot (Component::WalkIndexInternal): where it stands in each walk.
  std::vector<std::array<uint32_t, kWalkCount>> walkPlaces;
  std::vector<uint32_t> freeWalkSlots;
  std::vector<Component*> pendingStart;  // went live and have not started yet
  std::vector<Transform*> roots;         // sibling order of root objects
  std::vector<Component*> pendingWake;
  std::vector<GameObject*> survivors;
  int buildDepth = 0;
  bool hasDestroyed = false;
};

}  // namespace bd
