#include "app/WindowRun.h"

#include <chrono>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/window/FramePacer.h"
#include "engine/window/SdlWindow.h"

namespace bd {

void RunWindowLoop(Engine& engine, SdlWindow& window, double seconds,
                   const std::function<void()>& beforeFrame, const std::atomic<bool>& quitSignal,
                   FrameTimes& times) {
  using Clock = std::chrono::steady_clock;
  FramePacer pacer(engine.GetTime().TargetFrameRate());
  engine.SetMaxFixedStepsPerFrame(kWindowMaxFixedSteps);
  float frameSeconds = static_cast<float>(pacer.PeriodSeconds());  // nothing measured before the first frame
  while (!quitSignal) {
    const Clock::time_point start = Clock::now();
    if (!window.PumpEvents(engine)) {
      Log::Info("GAME: the window was closed");
      break;
    }
    beforeFrame();
    // The clock's seconds, less the game time the step cap left out: an overloaded window
    // runs on until the game has had its seconds (a screenshot due at one of them included),
    // while a paused game time (a time scale of 0) still ends by the clock.
    const Time& time = engine.GetTime();
    const bool timeUp = seconds > 0.0 && time.RealNow() - time.DroppedSeconds() + 1e-9 >= seconds;
    if (timeUp && engine.PendingScreenshots() == 0) break;
    engine.RunFrame(frameSeconds);
    times.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ++times.frames;
    window.Present();
    pacer.SetTargetFrameRate(engine.GetTime().TargetFrameRate());
    frameSeconds = pacer.EndFrame();
  }
}

}  // namespace bd
