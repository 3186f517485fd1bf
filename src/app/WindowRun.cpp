#include "app/WindowRun.h"

#include <chrono>
#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/window/MainLoop.h"
#include "engine/window/Window.h"

namespace bd {

void RunWindowLoop(Engine& engine, Window& window, MainLoop& loop, double seconds,
                   std::function<void()> beforeFrame, const std::atomic<bool>& quitSignal, FrameTimes& times,
                   std::function<void()> finished) {
  auto frame = [&engine, &window, seconds, beforeFrame = std::move(beforeFrame), &quitSignal,
                &times](float frameSeconds) {
    using Clock = std::chrono::steady_clock;
    if (quitSignal) return false;
    const Clock::time_point start = Clock::now();
    if (!window.PumpEvents(engine)) {
      Log::Info("GAME: the window was closed");
      return false;
    }
    beforeFrame();
    const bool timeUp = seconds > 0.0 && engine.GetTime().RealNow() + 1e-9 >= seconds;
    if (timeUp && engine.PendingScreenshots() == 0) return false;
    engine.RunFrame(frameSeconds);
    window.Present();
    // The whole frame: events, input, the engine's work and the buffer swap, not the sleep after.
    times.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ++times.frames;
    return true;
  };
  loop.Run(std::move(frame), std::move(finished));
}

}  // namespace bd
