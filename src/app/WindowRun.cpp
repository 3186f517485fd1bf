#include "app/WindowRun.h"

#include <chrono>
#include <utility>

#include "boot/MainScene.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/window/MainLoop.h"
#include "engine/window/Window.h"

namespace bd {

void RunWindowLoop(Engine& engine, Window& window, MainLoop& loop, double seconds,
                   std::function<void()> beforeFrame, const std::atomic<bool>& quitSignal, FrameTimes& times,
                   std::function<void()> finished) {
  auto frame = [&engine, &window, seconds, beforeFrame = std::move(beforeFrame), &quitSignal, &times,
                mainShown = false](float frameSeconds) mutable {
    using Clock = std::chrono::steady_clock;
    if (quitSignal) return false;
    const Clock::time_point start = Clock::now();
    if (!window.PumpEvents(engine)) {
      Log::Info("GAME: the window was closed");
      return false;
    }
    beforeFrame();
    // The clock's seconds, less the game time the step cap left out: an overloaded window
    // runs on until the game has had its seconds (a screenshot due at one of them included),
    // while a paused game time (a time scale of 0) still ends by the clock.
    const Time& time = engine.GetTime();
    const bool timeUp = seconds > 0.0 && time.RealNow() - time.DroppedSeconds() + 1e-9 >= seconds;
    if (timeUp && engine.PendingScreenshots() == 0) return false;
    const Scene* scene = engine.ActiveScene();
    const bool drawsMain = scene != nullptr && scene->Name() == kMainSceneName;
    // The boot screen's frames keep the clock's pace, so that the game scene comes when it is
    // due: the first frames pay once for the GL driver's shader builds, and the boot scene
    // has no physics a slow frame could owe.
    const bool drawsBoot = scene != nullptr && scene->Name() == kBootSceneName;
    engine.SetMaxFixedStepsPerFrame(drawsBoot ? 0 : kWindowMaxFixedSteps);
    engine.RunFrame(frameSeconds);
    window.Present();
    if (drawsMain && !mainShown) {
      // When the game's picture first came up, for the start-up benchmark (bench/startup.sh).
      mainShown = true;
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      Log::Info("GAME: first frame of \"{}\" shown at {} ms of the system clock", kMainSceneName,
                std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    // The whole frame: events, input, the engine's work and the buffer swap, not the sleep after.
    times.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ++times.frames;
    return true;
  };
  loop.Run(std::move(frame), std::move(finished));
}

}  // namespace bd
