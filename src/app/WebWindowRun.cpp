// The browser's frame loop (the desktop one is WindowRun.cpp; the build picks one).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "app/GameRun.h"
#include "app/WindowRun.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/window/SdlWindow.h"

namespace bd {
namespace {

// The longest frame the game is handed: a frame that came late (a busy tab, a debugger
// stop) is not worth a jump of the world.
constexpr double kLongestFrameSeconds = 0.25;

struct WebLoop {
  Engine* engine = nullptr;
  SdlWindow* window = nullptr;
  double seconds = 0.0;
  std::function<void()> beforeFrame;
  const std::atomic<bool>* quitSignal = nullptr;
  FrameTimes* times = nullptr;
  std::function<void()> finished;
  double lastFrameMs = 0.0;
  bool ended = false;
};

// The running loop; the page's visibility handler reaches it through `BeltdropPageHidden`.
WebLoop* current = nullptr;

void End(WebLoop& loop) {
  if (loop.ended) return;
  loop.ended = true;
  emscripten_cancel_main_loop();
  loop.finished();
}

void Frame(void* arg) {
  WebLoop& loop = *static_cast<WebLoop*>(arg);
  if (loop.ended) return;
  const double nowMs = emscripten_get_now();
  const double frameSeconds = loop.lastFrameMs > 0.0
                                  ? std::clamp((nowMs - loop.lastFrameMs) / 1000.0, 0.0, kLongestFrameSeconds)
                                  : 1.0 / 60.0;
  loop.lastFrameMs = nowMs;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  if (*loop.quitSignal || !loop.window->PumpEvents(*loop.engine)) {
    End(loop);
    return;
  }
  loop.beforeFrame();
  const bool timeUp = loop.seconds > 0.0 && loop.engine->GetTime().RealNow() + 1e-9 >= loop.seconds;
  if (timeUp && loop.engine->PendingScreenshots() == 0) {
    End(loop);
    return;
  }
  loop.engine->RunFrame(static_cast<float>(frameSeconds));
  loop.times->frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  // Only the latest frames: a page may stay open for days.
  if (loop.times->frameMs.size() > 100'000)
    loop.times->frameMs.erase(loop.times->frameMs.begin(), loop.times->frameMs.begin() + 50'000);
  ++loop.times->frames;
  loop.window->Present();
}

}  // namespace

void RunWindowLoop(Engine& engine, SdlWindow& window, double seconds, std::function<void()> beforeFrame,
                   const std::atomic<bool>& quitSignal, FrameTimes& times, std::function<void()> finished) {
  auto* loop = new WebLoop{.engine = &engine,
                           .window = &window,
                           .seconds = seconds,
                           .beforeFrame = std::move(beforeFrame),
                           .quitSignal = &quitSignal,
                           .times = &times,
                           .finished = std::move(finished)};
  current = loop;  // the page's loop lives as long as the page
  // 0 frames per second: the browser's animation frames; false: return to the caller.
  emscripten_set_main_loop_arg(Frame, loop, 0, false);
}

}  // namespace bd

// Called by the page when it is hidden or shown again (and before it is unloaded): the pause
// path runs now, because a hidden page gets no more frames, and saves; the page then writes
// the save to the browser's storage.
extern "C" EMSCRIPTEN_KEEPALIVE void BeltdropPageHidden(int hidden) {
  if (bd::current == nullptr || bd::current->ended) return;
  bd::current->window->SetBackground(*bd::current->engine, hidden != 0);
  bd::Log::Info("WEB: page {}", hidden != 0 ? "hidden" : "shown");
}

// The playing run's progress as JSON (see `CurrentRunState`); valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* BeltdropState() {
  static std::string state;
  state = bd::CurrentRunState();
  return state.c_str();
}
