#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/base/Ease.h"
#include "engine/base/Ref.h"

namespace bd {

/// How a tween repeats. Restart jumps back to the start value and plays again; Yoyo plays
/// each loop forwards, then backwards, so a Yoyo loop lasts twice the duration.
enum class LoopType { None, Restart, Yoyo };

/// Engine only: reads the start value of one kind of tween and writes its eased values.
class TweenTrack {
 public:
  virtual ~TweenTrack() = default;
  /// Reads the start value; called once, when the tween starts (after its delay).
  virtual void Begin() = 0;
  /// Writes the value at eased fraction `k` (0 start, 1 end; overshooting curves leave [0, 1]).
  virtual void Apply(float k) = 0;
};

/// One running tween: a value of a target driven from its start to its end over a duration.
/// Made by `TweenManager`, which owns it; the builder calls below are meant for right after
/// creation (before the next Advance). Defaults: linear easing, no loops, no delay, no id,
/// advanced once per frame on scaled time.
class Tween {
 public:
  /// Engine only: built by `TweenManager`. `target` null means none (value tweens).
  Tween(uint64_t uniqueId, const Object* target, std::unique_ptr<TweenTrack> track, float duration);
  ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  /// The curve every loop (and each half of a Yoyo loop) follows.
  Tween& SetEase(Ease curve);
  /// `count` loops of `type`; -1 is endless (OnComplete never runs). A counted Yoyo of N
  /// plays N forward-and-back cycles; a counted Restart of N plays N times in all.
  /// Counts of 0 or below -1 are a programming error and play once.
  Tween& SetLoops(LoopType type, int count = -1);
  /// A caller's id for `TweenManager::Cancel`; several tweens may share one; 0 is none.
  Tween& SetId(uint64_t value);
  /// Scaled seconds before the tween starts and reads its start value (negative reads as 0).
  Tween& SetDelay(float seconds);
  /// When true the tween advances on fixed physics steps instead of once per frame.
  Tween& SetUseFixedStep(bool fixedStep);
  /// Runs once, when the last loop ends, after the final value has been set exactly.
  /// Never runs for endless tweens, cancelled tweens or tweens whose target was destroyed.
  Tween& OnComplete(std::function<void()> action);

  /// Unique for the run, never 0; `TweenManager::CancelUnique` takes it.
  uint64_t UniqueId() const { return uniqueId; }
  /// The caller's id; 0 when none was set.
  uint64_t Id() const { return id; }
  /// Seconds of one pass from start to end.
  float Duration() const { return duration; }
  /// Scaled seconds waited before the start.
  float Delay() const { return delay; }
  /// The curve; Linear unless set.
  Ease GetEase() const { return ease; }
  /// None unless set.
  LoopType GetLoopType() const { return loopType; }
  /// Loops in all; -1 endless.
  int LoopCount() const { return loopCount; }
  /// True when it advances on fixed physics steps.
  bool UsesFixedStep() const { return fixedStep; }
  /// True once the delay is over and the start value has been read.
  bool HasStarted() const { return state != State::Waiting; }
  /// False once completed, cancelled or its target is gone.
  bool IsActive() const;
  /// True when `target` is the object this tween drives (or is linked to).
  bool HasTarget(const Object& target) const { return targetKey == &target; }

  /// Engine only: what one advance did.
  enum class StepResult { Running, Completed, Ended };
  /// Engine only: advances by `seconds`; on Completed the caller runs the OnComplete action.
  StepResult StepInternal(float seconds);
  /// Engine only: ends the tween where it is, without completing it.
  void CancelInternal() { state = State::Cancelled; }
  /// Engine only: takes the completion action out (run it once).
  std::function<void()> TakeOnCompleteInternal() { return std::exchange(onComplete, nullptr); }

 private:
  enum class State { Waiting, Playing, Completed, Cancelled };
  bool TargetAlive() const { return targetKey == nullptr || target.Get() != nullptr; }
  // Seconds of one loop: one pass, or two for Yoyo.
  double LoopLength() const;
  // Eased fraction at `elapsed` seconds since the start.
  float FractionAt(double elapsed) const;

  uint64_t uniqueId;
  uint64_t id = 0;
  Ref<const Object> target;
  const Object* targetKey;  // identity for CancelTarget; null for tweens without a target
  std::unique_ptr<TweenTrack> track;
  std::function<void()> onComplete;
  float duration;
  float delay = 0.0f;
  double delayLeft = 0.0;
  double elapsed = 0.0;  // seconds played since the start; kept below one loop when endless
  Ease ease = Ease::Linear;
  LoopType loopType = LoopType::None;
  int loopCount = 1;
  bool fixedStep = false;
  State state = State::Waiting;
};

}  // namespace bd
