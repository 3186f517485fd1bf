#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bd {

/// The frame clock. Game time is scaled by `TimeScale`; real time is not. During fixed
/// steps `DeltaTime` reads the fixed step. All values are seconds.
class Time {
 public:
  static constexpr float kMaxFrameSeconds = 1.0f / 3.0f;
  static constexpr float kDefaultFixedStep = 0.02f;
  /// Largest time scale; it bounds the fixed steps one frame can owe.
  static constexpr float kMaxTimeScale = 100.0f;

  /// Scaled seconds of this frame, or the fixed step inside FixedUpdate.
  float DeltaTime() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime; }
  /// Scaled seconds since the game started.
  double Now() const { return now; }
  /// Unscaled seconds since the game started.
  double RealNow() const { return realNow; }
  /// Scaled seconds since the current scene was loaded.
  double TimeSinceSceneLoad() const { return now - sceneLoadedAt; }
  float TimeScale() const { return timeScale; }
  /// Negative, non-finite or larger than kMaxTimeScale scales are ignored.
  void SetTimeScale(float scale) {
    if (scale >= 0.0f && scale <= kMaxTimeScale) timeScale = scale;
  }
  float FixedDeltaTime() const { return fixedDeltaTime; }
  void SetFixedDeltaTime(float step) {
    if (step > 0.0f) fixedDeltaTime = step;
  }
  /// Frames begun since the start; 0 before the first frame.
  int64_t FrameCount() const { return frameCount; }
  /// Frames per second the window loop aims for; headless runs ignore it.
  int TargetFrameRate() const { return targetFrameRate; }
  void SetTargetFrameRate(int fps) { targetFrameRate = fps; }
  bool InFixedStep() const { return inFixedStep; }
  /// Scaled seconds the frames owed but never ran because of the engine's cap on fixed
  /// steps per frame: by this much the game clock has fallen behind the real one.
  double DroppedSeconds() const { return droppedSeconds; }

  /// Engine only: starts a frame of `realSeconds` (capped; negative or not a number is 0) and
  /// returns its scaled length.
  float BeginFrameInternal(float realSeconds) {
    unscaledDeltaTime = std::isnan(realSeconds) ? 0.0f : std::clamp(realSeconds, 0.0f, kMaxFrameSeconds);
    deltaTime = unscaledDeltaTime * timeScale;
    now += deltaTime;
    realNow += unscaledDeltaTime;
    ++frameCount;
    return deltaTime;
  }
  /// Engine only: takes `seconds` of scaled time back out of this frame (the steps it would
  /// owe past the cap are not run), so the game clock stays with the physics.
  void DropInternal(double seconds) {
    deltaTime = std::max(0.0f, deltaTime - static_cast<float>(seconds));
    now -= seconds;
    droppedSeconds += seconds;
  }
  void SetInFixedStepInternal(bool value) { inFixedStep = value; }
  void MarkSceneLoadedInternal() { sceneLoadedAt = now; }

 private:
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  double now = 0.0;
  double realNow = 0.0;
  double sceneLoadedAt = 0.0;
  double droppedSeconds = 0.0;
  float timeScale = 1.0f;
  float fixedDeltaTime = kDefaultFixedStep;
  int64_t frameCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
};

}  // namespace bd
