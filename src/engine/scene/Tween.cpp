#include "engine/scene/Tween.h"

#include <cassert>
#include <cmath>

namespace bd {

Tween::Tween(uint64_t uniqueId, const Object* target, std::unique_ptr<TweenTrack> track, float duration)
    : uniqueId(uniqueId), target(target), targetKey(target), track(std::move(track)), duration(duration) {
  assert(this->track != nullptr && "Tween: built without a track");
  assert(std::isfinite(duration) && duration >= 0.0f && "Tween: duration must be finite and not negative");
  if (!(duration >= 0.0f) || !std::isfinite(duration)) this->duration = 0.0f;
}

Tween::~Tween() = default;

Tween& Tween::SetEase(Ease curve) {
  ease = curve;
  return *this;
}

Tween& Tween::SetLoops(LoopType type, int count) {
  assert((count == -1 || count >= 1) && "Tween: loop count must be -1 (endless) or at least 1");
  loopType = type;
  loopCount = (type == LoopType::None || (count != -1 && count < 1)) ? 1 : count;
  return *this;
}

Tween& Tween::SetId(uint64_t value) {
  id = value;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  delay = (seconds > 0.0f && std::isfinite(seconds)) ? seconds : 0.0f;
  if (state == State::Waiting) delayLeft = delay;
  return *this;
}

Tween& Tween::SetUseFixedStep(bool value) {
  fixedStep = value;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
  onComplete = std::move(action);
  return *this;
}

bool Tween::IsActive() const { return (state == State::Waiting || state == State::Playing) && TargetAlive(); }

double Tween::LoopLength() const {
  return loopType == LoopType::Yoyo ? 2.0 * duration : static_cast<double>(duration);
}

float Tween::FractionAt(double at) const {
  const double d = duration;
  double t = at / d;
  if (loopType == LoopType::Yoyo && at > d) t = 1.0 - (at - d) / d;  // the way back
  return EaseAt(ease, static_cast<float>(t));
}

Tween::StepResult Tween::StepInternal(float seconds) {
  if (state == State::Completed || state == State::Cancelled) return StepResult::Ended;
  if (!TargetAlive()) {
    state = State::Cancelled;
    return StepResult::Ended;
  }
  // A frozen clock neither starts nor moves a tween.
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) return StepResult::Running;

  double rest = seconds;
  if (state == State::Waiting) {
    delayLeft -= seconds;
    if (delayLeft > 0.0) return StepResult::Running;
    rest = -delayLeft;  // what the delay did not use plays at once
    delayLeft = 0.0;
    state = State::Playing;
    track->Begin();
  }

  elapsed += rest;
  const double loop = LoopLength();
  float k;
  bool finished = false;
  if (loopCount != -1 && elapsed >= loop * loopCount) {
    // Exact end: back at the start after a Yoyo, at the end otherwise.
    k = loopType == LoopType::Yoyo ? 0.0f : 1.0f;
    finished = true;
  } else if (loop <= 0.0) {
    k = 1.0f;  // an endless tween of no length sits at its end
  } else {
    // The overshoot of a loop carries into the next; endless tweens keep `elapsed` small.
    if (loopCount == -1) elapsed = std::fmod(elapsed, loop);
    k = FractionAt(std::fmod(elapsed, loop));
  }
  track->Apply(k);
  // The write may call user code (value tweens) that cancels this very tween.
  if (state == State::Cancelled) return StepResult::Ended;
  if (!finished) return StepResult::Running;
  state = State::Completed;
  return StepResult::Completed;
}

}  // namespace bd
