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
  float frameSeconds = static_cast<float>(pacer.PeriodSeconds());  // nothing measured before the first frame
  while (!quitSignal) {
    const Clock::time_point start = Clock::now();
    if (!window.PumpEvents(engine)) {
      Log::Info("GAME: the window was closed");
      break;
    }
    beforeFrame();
    const bool timeUp = seconds > 0.0 && engine.GetTime().RealNow() + 1e-9 >= seconds;
    if (timeUp && engine.PendingScreenshots() == 0) break;
    engine.RunFrame(frameSeconds);
    window.Present();
    // The whole frame: events, input, the engine's work and the buffer swap, not the sleep after.
    times.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ++times.frames;
    pacer.SetTargetFrameRate(engine.GetTime().TargetFrameRate());
    frameSeconds = pacer.EndFrame();
  }
}

}  // namespace bd
