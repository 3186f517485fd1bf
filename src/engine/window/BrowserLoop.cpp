#include "engine/window/BrowserLoop.h"

// The browser build only; the desktop runs `PacedLoop`.
#if defined(__EMSCRIPTEN__)

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <utility>

namespace bd {
namespace {

// The loop whose frames run: the page's visibility call reaches it here.
BrowserLoop* current = nullptr;

void Frame(void* loop) { static_cast<BrowserLoop*>(loop)->FrameInternal(emscripten_get_now()); }

}  // namespace

BrowserLoop::~BrowserLoop() {
  if (running) emscripten_cancel_main_loop();
  if (current == this) current = nullptr;
}

void BrowserLoop::Run(FrameBody body, std::function<void()> done) {
  frame = std::move(body);
  finished = std::move(done);
  running = true;
  current = this;
  // 0 frames per second: the browser's animation frames; false: return to the caller now.
  emscripten_set_main_loop_arg(Frame, this, 0, false);
}

void BrowserLoop::FrameInternal(double nowMs) {
  if (!running) return;
  // The first frame gets one 60 Hz period: nothing was measured before it.
  const float seconds = lastFrameMs > 0.0 ? std::clamp(static_cast<float>((nowMs - lastFrameMs) / 1000.0),
                                                       0.0f, kLongestFrameSeconds)
                                          : 1.0f / 60.0f;
  lastFrameMs = nowMs;
  if (frame(seconds)) return;
  running = false;
  emscripten_cancel_main_loop();
  if (finished) finished();
}

void BrowserLoop::PageHiddenInternal(bool hidden) {
  if (running && pageHidden) pageHidden(hidden);
}

}  // namespace bd

// Called by the page's script when the page is hidden or shown (and before it unloads).
extern "C" EMSCRIPTEN_KEEPALIVE void BeltdropPageHidden(int hidden) {
  if (bd::current != nullptr) bd::current->PageHiddenInternal(hidden != 0);
}

#endif
