#include "engine/window/FramePacer.h"

#include <thread>
#include <utility>

namespace bd {

FramePacer::ClockSource FramePacer::SystemClock() {
  return {[] { return Clock::now(); }, [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

FramePacer::FramePacer(int framesPerSecond, ClockSource clockSource) : clock(std::move(clockSource)) {
  SetTargetFrameRate(framesPerSecond);
  frameStart = clock.now();
  deadline = frameStart + Period();
}

void FramePacer::SetTargetFrameRate(int framesPerSecond) {
  frameRate = framesPerSecond > 0 ? framesPerSecond : kDefaultFrameRate;
}

FramePacer::Clock::duration FramePacer::Period() const {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameRate));
}

float FramePacer::EndFrame() {
  Clock::time_point now = clock.now();
  if (now < deadline) {
    clock.sleepUntil(deadline);
    now = clock.now();
  }
  const float seconds = std::chrono::duration<float>(now - frameStart).count();
  frameStart = now;
  // A frame that ran past its slot by a whole period restarts the schedule instead of
  // letting the next frames run back to back.
  const Clock::duration period = Period();
  deadline = now - deadline > period ? now + period : deadline + period;
  return seconds;
}

}  // namespace bd
