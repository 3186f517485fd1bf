#pragma once

#include <functional>

namespace bd {

/// The main-loop seam: what drives a windowed run's frames. The frame body does one whole
/// frame (events, the engine frame, showing it) and is called once per frame with the real
/// seconds since the previous one; it returns false to end the run. `PacedLoop` is the
/// desktop's; a browser's loop calls the body from each animation frame instead.
class MainLoop {
 public:
  /// One frame of `realSeconds`; false ends the loop.
  using FrameBody = std::function<bool(float realSeconds)>;

  virtual ~MainLoop() = default;

  /// Calls `frame` once per frame until it returns false, then `finished` once. A loop that
  /// owns the thread returns after `finished`; one driven by its host may return at once and
  /// run the frames later, so whatever the body and `finished` use must outlive the run.
  virtual void Run(FrameBody frame, std::function<void()> finished) = 0;
};

}  // namespace bd
