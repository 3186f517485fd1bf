#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Tween.h"

namespace bd {

class GameObject;

/// Owns every running tween and advances them: once per frame on scaled time (time scale 0
/// freezes them), or once per fixed physics step for tweens set to use it.
///
/// Each factory returns the new tween for its builder calls (`SetEase`, `SetLoops`, ...).
/// That reference is valid until the next Advance or AdvanceFixed; keep `UniqueId()` to
/// reach the tween later. A tween reads its start value when it starts, after its delay, and
/// first advances in the next pass. Targets are weak: a tween whose target is destroyed ends
/// silently. Creating or cancelling tweens from an OnComplete or update callback is safe.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  /// The object's local scale to `to` over `duration` seconds.
  Tween& Scale(GameObject& target, glm::vec3 to, float duration);
  /// The object's world position to `to`.
  Tween& Move(GameObject& target, glm::vec3 to, float duration);
  /// The object's local position to `to`.
  Tween& MoveLocal(GameObject& target, glm::vec3 to, float duration);
  /// Only the world X of the object's position; Y and Z stay free for others to change.
  Tween& MoveX(GameObject& target, float to, float duration);
  /// The local Euler angles (degrees) to `to`, each axis the short way round (at most 180).
  Tween& Rotate(GameObject& target, glm::vec3 to, float duration);
  /// The local rotation to `to` along the shortest arc (spherical interpolation).
  Tween& RotateQuaternion(GameObject& target, glm::quat to, float duration);
  /// A float from `from` to `to`; `onUpdate` receives every new value. With `owner`, the
  /// tween ends silently when the owner is destroyed and `CancelTarget(*owner)` reaches it.
  Tween& Value(float from, float to, float duration, std::function<void(float)> onUpdate,
               const Object* owner = nullptr);
  /// A tween of `track` over `duration` seconds, reached by `CancelTarget(*target)` (null: no
  /// target); the factories above and other subsystems' tweens (`UiTweens`) are built on it.
  Tween& Add(const Object* target, std::unique_ptr<TweenTrack> track, float duration);

  /// Cancels every tween with this id, leaving values where they are (no OnComplete).
  /// Returns how many were cancelled; id 0 cancels nothing.
  int Cancel(uint64_t id);
  /// Cancels every tween whose target is exactly `target` (not its children or components).
  int CancelTarget(const Object& target);
  /// Cancels one tween by its unique id; false when it is not running.
  bool CancelUnique(uint64_t uniqueId);
  /// Cancels every tween.
  void CancelAll();

  /// True while a tween with this id runs (or waits out its delay).
  bool IsTweening(uint64_t id) const;
  bool IsTweeningTarget(const Object& target) const;
  bool IsTweeningUnique(uint64_t uniqueId) const;
  /// Running tweens, waiting ones included.
  size_t Count() const;

  /// Advances the per-frame tweens by `scaledSeconds` (frame step 7).
  void Advance(float scaledSeconds);
  /// Advances the fixed-step tweens by one physics step of `step` seconds.
  void AdvanceFixed(float step);

 private:
  void Pass(float seconds, bool fixedStep);
  // Frees ended tweens; only outside a pass, so references and indices stay valid in it.
  void Sweep();

  std::vector<std::unique_ptr<Tween>> tweens;  // creation order; stable addresses
  uint64_t lastUniqueId = 0;
  int passDepth = 0;
};

}  // namespace bd
