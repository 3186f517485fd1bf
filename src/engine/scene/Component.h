#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/base/Ref.h"
#include "engine/scene/Routine.h"

namespace bd {

class Collider;
class Collision;
class Engine;
class GameObject;
class Scene;
class Transform;

/// A behaviour attached to a game object. Override only the callbacks you need; the engine
/// calls them in the documented frame order, and never for a component whose object is
/// inactive or destroyed. Created only through `GameObject::AddComponent`.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& GetGameObject() const { return *gameObject; }
  Transform& GetTransform() const;
  Scene& GetScene() const;
  Engine& GetEngine() const;

  /// Enabled components of active objects receive callbacks.
  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool value);
  bool IsActiveAndEnabled() const;

  // Lifecycle callbacks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics and input callbacks.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(Collision& /*collision*/) {}
  virtual void OnPointerDown() {}
  // Application callbacks.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  // Object pool callbacks.
  virtual void OnSpawned() {}
  virtual void OnDespawned() {}

  /// Runs `routine` at once up to its first wait; it lives until it ends, the component is
  /// destroyed or its object is deactivated (disabling the component alone does not stop it).
  /// Returns 0 and drops the routine when the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  /// Stops a routine or delayed call of this component; safe from inside it, and for 0.
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  /// Calls `action` once at the first routine pass `delay` scaled seconds from now (0: this
  /// frame's pass when it is still to come). Stops like a routine; 0 when the object is inactive.
  RoutineHandle Invoke(std::function<void()> action, float delay);
  /// Calls `action` after `delay`, then every `period` scaled seconds (period > 0) on that
  /// schedule, making up calls a long frame spanned. Stops like a routine.
  RoutineHandle InvokeRepeating(std::function<void()> action, float delay, float period);

  /// Engine only: lifecycle state.
  struct LifecycleInternal {
    bool awoken : 1 = false;
    bool started : 1 = false;
    bool live : 1 = false;  // OnEnable delivered without a matching OnDisable
    // Which per-frame callbacks the component's type overrides (kRunsFixedUpdate...): the
    // scene calls only those, so the many components without one cost nothing per frame.
    uint8_t callbacks : 3 = kRunsFixedUpdate | kRunsUpdate | kRunsLateUpdate;
  };
  static constexpr uint8_t kRunsFixedUpdate = 1;
  static constexpr uint8_t kRunsUpdate = 2;
  static constexpr uint8_t kRunsLateUpdate = 4;
  /// The per-frame callbacks type T overrides, found at compile time.
  template <class T>
  static constexpr uint8_t CallbacksOf() {
    uint8_t bits = 0;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) bits |= kRunsFixedUpdate;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) bits |= kRunsUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) bits |= kRunsLateUpdate;
    return bits;
  }
  LifecycleInternal& StateInternal() { return state; }
  /// Engine only: the component's slot in its scene's per-frame walks (when its type overrides
  /// a per-frame callback), so a change of its state reaches the flags the walks read.
  uint32_t& WalkIndexInternal() { return walkIndex; }
  void AttachInternal(GameObject& owner) { gameObject = &owner; }

 protected:
  Component() = default;

 private:
  // The small fields first: they fill the end of Object's last word, so the base of every
  // component takes 40 bytes and a subclass's own fields start on its first cache line.
  bool enabled = true;
  LifecycleInternal state;
  uint32_t walkIndex = 0;
  GameObject* gameObject = nullptr;  // owner; outlives the component
};

static_assert(sizeof(void*) != 8 || sizeof(Component) <= 40,
              "Component: keep the base of every component to 40 bytes");

}  // namespace bd
