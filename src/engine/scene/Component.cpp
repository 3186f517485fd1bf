/*
 * Connects a component to its object, scene and engine services. Scene and engine are reached
 * through the owning object, so a component must be attached before these calls. Routines and
 * delayed calls are registered with the engine's runner under this component as owner, which lets
 * StopAllRoutines find them.
 */
#include "engine/scene/Component.h"

#include <cassert>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {

Component::~Component() = default;

Transform& Component::GetTransform() const { return gameObject->GetTransform(); }

Scene& Component::GetScene() const { return gameObject->GetScene(); }

Engine& Component::GetEngine() const { return gameObject->GetScene().GetEngine(); }

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  // Stored before the scene is told, so code reached from that call already sees the new state.
  enabled = value;
  GetScene().SetComponentEnabledInternal(*this, value);
}

bool Component::IsActiveAndEnabled() const { return enabled && gameObject->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
  assert(IsAlive() && "Component: StartRoutine on a destroyed component");
  // An inactive or destroyed object runs no routines: the routine is dropped, as the runner would.
  if (!IsAlive() || !gameObject->ActiveInHierarchy()) return 0;
  return GetEngine().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { GetEngine().Routines().Stop(handle); }

void Component::StopAllRoutines() { GetEngine().Routines().StopAll(*this); }

RoutineHandle Component::Invoke(std::function<void()> action, float delay) {
  // Handle 0 means nothing was scheduled; the action is dropped, not kept until the object becomes
  // active.
  if (!IsAlive() || !gameObject->ActiveInHierarchy()) return 0;
  return GetEngine().Routines().Call(*this, std::move(action), delay);
}

RoutineHandle Component::InvokeRepeating(std::function<void()> action, float delay, float period) {
  assert(period > 0.0f && "Component: InvokeRepeating needs a positive period");
  if (!IsAlive() || !gameObject->ActiveInHierarchy()) return 0;
  // With asserts compiled out, a zero or negative period falls back to the runner's minimum.
  return GetEngine().Routines().Call(*this, std::move(action), delay,
                                     period > 0.0f ? period : RoutineRunner::kMinPeriod);
}

}  // namespace bd
