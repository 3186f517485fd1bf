#pragma once

#include <functional>

#include "engine/window/FramePacer.h"
#include "engine/window/MainLoop.h"

namespace bd {

/// The desktop's main loop: runs the frames back to back on this thread and sleeps out the
/// rest of each frame's slot (`FramePacer`) at the rate `targetFrameRate` gives, read again
/// after every frame. The first frame is handed one period; each later one the real seconds
/// the previous frame took, waiting included.
class PacedLoop final : public MainLoop {
 public:
  explicit PacedLoop(std::function<int()> targetFrameRate,
                     FramePacer::ClockSource clock = FramePacer::SystemClock());

  void Run(FrameBody frame, std::function<void()> finished) override;

 private:
  std::function<int()> targetFrameRate;
  FramePacer::ClockSource clock;
};

}  // namespace bd
