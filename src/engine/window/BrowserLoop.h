#pragma once

#include <functional>

#include "engine/window/MainLoop.h"

namespace bd {

/// The browser's main loop (the browser build only): `Run` returns at once and the page's
/// animation frames call the frame body, at the display's rate and without sleeping, with the
/// real seconds since the previous frame (at most a quarter second: a tab that was busy or
/// hidden does not make the world jump). When the body returns false the frames stop and
/// `finished` runs. A page that is hidden gets no frames, so the page tells the loop at once
/// (`BeltdropPageHidden`, called by its script) and the loop calls `OnPageHidden`'s handler.
class BrowserLoop final : public MainLoop {
 public:
  static constexpr float kLongestFrameSeconds = 0.25f;

  BrowserLoop() = default;
  ~BrowserLoop() override;
  BrowserLoop(const BrowserLoop&) = delete;
  BrowserLoop& operator=(const BrowserLoop&) = delete;

  void Run(FrameBody frame, std::function<void()> finished) override;
  /// What runs when the page is hidden (true) or shown again (false).
  void OnPageHidden(std::function<void(bool hidden)> handler) { pageHidden = std::move(handler); }

  /// One animation frame at `nowMs` (the page's clock); public for the frame callback.
  void FrameInternal(double nowMs);
  void PageHiddenInternal(bool hidden);

 private:
  FrameBody frame;
  std::function<void()> finished;
  std::function<void(bool)> pageHidden;
  double lastFrameMs = 0.0;
  bool running = false;
};

}  // namespace bd
