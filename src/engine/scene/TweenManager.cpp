/*
 * Turns each animation request into a `Tween` with a `TweenTrack` and steps them all from one
 * list, per frame or per physics step. The factories only describe how to read and write the
 * target; `StepInternal` later calls the track's `Begin` once the delay is over and `Apply` on
 * each step that plays. Cancelling and completing just change a tween's state. The memory is freed
 * in `Sweep`, at the start and end of an outermost `Pass`, so callbacks can add, cancel or query
 * tweens in the middle of one.
 */
#include "engine/scene/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/scene/PropertyTrack.h"

namespace bd {

namespace {

// Euler angles that start from the current ones and turn each axis by at most 180 degrees.
class EulerTrack final : public TweenTrack {
 public:
  EulerTrack(Ref<GameObject> object, glm::vec3 to) : object(object), to(to) {}
  void Begin() override {
    // These angles are recovered from the quaternion, not the ones last set: a pitch set to 100
    // reads back as 80 with yaw and roll at 180.
    from = object->GetTransform().LocalEulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      // From 350 to 10 the difference is -340, the remainder is 20 and the end becomes 370, so the
      // axis turns 20 degrees forwards through 360. Ends outside [0, 360) are fine, as
      // `QuatFromEuler` takes any range.
      float turn = std::remainder(to[axis] - from[axis], 360.0f);  // in [-180, 180]
      end[axis] = from[axis] + turn;
    }
  }
  // No null check is needed: `StepInternal` ends a tween whose target is gone before it reaches
  // `Begin` or `Apply`.
  void Apply(float k) override { object->GetTransform().SetLocalEulerAngles(TweenMix(from, end, k)); }

 private:
  Ref<GameObject> object;
  glm::vec3 to;
  glm::vec3 from{0.0f};
  glm::vec3 end{0.0f};
};

// The caller supplies the start value, so `Begin` has nothing to read. With an empty `onUpdate`
// the tween still runs its time and completes, which makes it a plain timer.
class ValueTrack final : public TweenTrack {
 public:
  ValueTrack(float from, float to, std::function<void(float)> onUpdate)
      : from(from), to(to), onUpdate(std::move(onUpdate)) {}
  void Begin() override {}
  void Apply(float k) override {
    if (onUpdate) onUpdate(TweenMix(from, to, k));
  }

 private:
  float from;
  float to;
  std::function<void(float)> onUpdate;
};

}  // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() = default;

Tween& TweenManager::Add(const Object* target, std::unique_ptr<TweenTrack> track, float duration) {
  // The id is incremented before use, so the first is 1 and 0 stays free. Each tween has its own
  // allocation, which keeps the returned reference valid when the vector grows.
  tweens.push_back(std::make_unique<Tween>(++lastUniqueId, target, std::move(track), duration));
  return *tweens.back();
}

Tween& TweenManager::Scale(GameObject& target, glm::vec3 to, float duration) {
  Ref<GameObject> object(target);
  return Add(&target,
             MakePropertyTrack(
                 to, [object] { return object->GetTransform().localScale; },
                 [object](glm::vec3 v) { object->GetTransform().localScale = v; }),
             duration);
}

Tween& TweenManager::Move(GameObject& target, glm::vec3 to, float duration) {
  Ref<GameObject> object(target);
  return Add(&target,
             MakePropertyTrack(
                 to, [object] { return object->GetTransform().Position(); },
                 [object](glm::vec3 v) { object->GetTransform().SetPosition(v); }),
             duration);
}

Tween& TweenManager::MoveLocal(GameObject& target, glm::vec3 to, float duration) {
  Ref<GameObject> object(target);
  return Add(&target,
             MakePropertyTrack(
                 to, [object] { return object->GetTransform().localPosition; },
                 [object](glm::vec3 v) { object->GetTransform().localPosition = v; }),
             duration);
}

Tween& TweenManager::MoveX(GameObject& target, float to, float duration) {
  Ref<GameObject> object(target);
  return Add(&target,
             MakePropertyTrack(
                 to, [object] { return object->GetTransform().Position().x; },
                 [object](float x) {
                   // The position is read afresh on every write; one stored at the start would
                   // undo changes others make to Y and Z.
                   glm::vec3 p = object->GetTransform().Position();
                   p.x = x;
                   object->GetTransform().SetPosition(p);
                 }),
             duration);
}

Tween& TweenManager::Rotate(GameObject& target, glm::vec3 to, float duration) {
  return Add(&target, std::make_unique<EulerTrack>(Ref<GameObject>(target), to), duration);
}

Tween& TweenManager::RotateQuaternion(GameObject& target, glm::quat to, float duration) {
  Ref<GameObject> object(target);
  return Add(&target,
             MakePropertyTrack(
                 glm::normalize(to), [object] { return object->GetTransform().localRotation; },
                 [object](glm::quat q) { object->GetTransform().localRotation = q; }),
             duration);
}

Tween& TweenManager::Value(float from, float to, float duration, std::function<void(float)> onUpdate,
                           const Object* owner) {
  // Without an owner the tween counts as having a living target throughout, and `CancelTarget`
  // cannot match it.
  return Add(owner, std::make_unique<ValueTrack>(from, to, std::move(onUpdate)), duration);
}

int TweenManager::Cancel(uint64_t id) {
  // 0 is the id of every tween that was given none, so matching it would cancel unrelated ones.
  if (id == 0) return 0;
  int cancelled = 0;
  for (auto& tween : tweens)
    if (tween->Id() == id && tween->IsActive()) {
      tween->CancelInternal();
      ++cancelled;
    }
  return cancelled;
}

int TweenManager::CancelTarget(const Object& target) {
  int cancelled = 0;
  for (auto& tween : tweens)
    if (tween->HasTarget(target) && tween->IsActive()) {
      tween->CancelInternal();
      ++cancelled;
    }
  return cancelled;
}

bool TweenManager::CancelUnique(uint64_t uniqueId) {
  for (auto& tween : tweens)
    if (tween->UniqueId() == uniqueId && tween->IsActive()) {
      tween->CancelInternal();
      return true;
    }
  return false;
}

void TweenManager::CancelAll() {
  for (auto& tween : tweens) tween->CancelInternal();
}

bool TweenManager::IsTweening(uint64_t id) const {
  return id != 0 && std::any_of(tweens.begin(), tweens.end(),
                                [&](const auto& t) { return t->Id() == id && t->IsActive(); });
}

bool TweenManager::IsTweeningTarget(const Object& target) const {
  return std::any_of(tweens.begin(), tweens.end(),
                     [&](const auto& t) { return t->HasTarget(target) && t->IsActive(); });
}

bool TweenManager::IsTweeningUnique(uint64_t uniqueId) const {
  return std::any_of(tweens.begin(), tweens.end(),
                     [&](const auto& t) { return t->UniqueId() == uniqueId && t->IsActive(); });
}

size_t TweenManager::Count() const {
  // Ended tweens stay in the list until the next sweep, so its size can exceed this count.
  return static_cast<size_t>(
      std::count_if(tweens.begin(), tweens.end(), [](const auto& t) { return t->IsActive(); }));
}

void TweenManager::Advance(float scaledSeconds) { Pass(scaledSeconds, false); }

void TweenManager::AdvanceFixed(float step) { Pass(step, true); }

void TweenManager::Pass(float seconds, bool fixedStep) {
  // A callback may start a nested pass. Only the outermost one sweeps, as erasing in a nested one
  // would shift the outer loop's indices and free the tween whose callback is running.
  if (passDepth == 0) Sweep();
  ++passDepth;
  // Tweens added by callbacks during the pass sit past `count` and wait for the next one.
  const size_t count = tweens.size();
  for (size_t i = 0; i < count; ++i) {
    Tween& tween = *tweens[i];  // the vector may grow below us; the tween does not move
    if (tween.UsesFixedStep() != fixedStep) continue;
    if (tween.StepInternal(seconds) == Tween::StepResult::Completed) {
      // The tween is already marked completed, so its action sees it as inactive and can start a
      // successor with the same id. The action is moved to a local first, so it runs once.
      if (auto action = tween.TakeOnCompleteInternal()) action();
    }
  }
  --passDepth;
  if (passDepth == 0) Sweep();
}

void TweenManager::Sweep() {
  // This also drops tweens whose target died without another step.
  std::erase_if(tweens, [](const auto& t) { return !t->IsActive(); });
}

}  // namespace bd
