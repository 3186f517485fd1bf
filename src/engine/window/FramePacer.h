#pragma once

#include <chrono>
#include <functional>

namespace bd {

/// Keeps a window loop at a target frame rate by sleeping out the rest of each frame's slot,
/// and measures the real length of every frame for `Engine::RunFrame`.
///
/// Slots follow each other at 1 / rate seconds, so a frame that sleeps a little too long is
/// made up by the next one. A frame that overruns its slot by more than a whole period does
/// not make the next frames rush to catch up: the schedule restarts from that moment.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// Where the pacer reads the time and how it waits; tests inject a fake clock.
  struct ClockSource {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
  };
  /// The steady clock and `std::this_thread::sleep_until`.
  static ClockSource SystemClock();

  /// Rate used when none is set or the set rate is not positive (frames per second).
  static constexpr int kDefaultFrameRate = 60;

  /// Starts the first slot now; `framesPerSecond` as for `SetTargetFrameRate`.
  explicit FramePacer(int framesPerSecond = kDefaultFrameRate, ClockSource clock = SystemClock());

  /// Frames per second to aim for; 0 or less means `kDefaultFrameRate`. Takes effect from
  /// the next slot.
  void SetTargetFrameRate(int framesPerSecond);
  int TargetFrameRate() const { return frameRate; }
  /// Length of one slot in seconds.
  double PeriodSeconds() const { return 1.0 / frameRate; }

  /// Ends the current frame: sleeps until its slot is over (not at all when it already is)
  /// and returns the real seconds since the previous call (since construction for the first).
  float EndFrame();

 private:
  Clock::duration Period() const;

  ClockSource clock;
  int frameRate = kDefaultFrameRate;
  Clock::time_point frameStart;  // when the current frame began
  Clock::time_point deadline;    // when the current frame's slot ends
};

}  // namespace bd
