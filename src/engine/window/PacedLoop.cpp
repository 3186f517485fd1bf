/*
 * Runs the frame body until it returns false, timing each pass with a `FramePacer` that lives for
 * one run.
 */
#include "engine/window/PacedLoop.h"

#include <utility>

namespace bd {

PacedLoop::PacedLoop(std::function<int()> targetFrameRate, FramePacer::ClockSource clock)
    : targetFrameRate(std::move(targetFrameRate)), clock(std::move(clock)) {}

void PacedLoop::Run(FrameBody frame, std::function<void()> finished) {
  FramePacer pacer(targetFrameRate(), clock);
  float frameSeconds = static_cast<float>(pacer.PeriodSeconds());  // nothing measured before the first frame
  while (frame(frameSeconds)) {
    // Set before `EndFrame`, which works out the next slot's length from this rate.
    pacer.SetTargetFrameRate(targetFrameRate());
    frameSeconds = pacer.EndFrame();
  }
  if (finished) finished();
}

}  // namespace bd
