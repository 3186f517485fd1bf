#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace bd {

class Engine;
class SdlWindow;

/// Frames a run went through and what each cost (milliseconds of work, not waiting).
struct FrameTimes {
  int64_t frames = 0;
  std::vector<double> frameMs;
};

/// The window's frame loop: window events, then `beforeFrame` (scripted input, due
/// screenshots), then one engine frame of the real time since the last one, then the
/// picture is shown and the loop sleeps out the rest of the frame at the engine's target
/// frame rate. Ends when the window closes, `quitSignal` is set, or `seconds` (> 0) of frame
/// time have run and no screenshot asked for waits to be drawn; then `finished` runs (the
/// caller's quit path).
///
/// On the desktop the loop runs inside this call. In the browser the call returns at once and
/// each of the browser's animation frames runs one frame (no sleeping: the browser paces at the
/// display's rate); `finished` holds what the frames use and is kept until they end. A hidden
/// page runs the pause path at once, before the browser stops the frames.
void RunWindowLoop(Engine& engine, SdlWindow& window, double seconds, std::function<void()> beforeFrame,
                   const std::atomic<bool>& quitSignal, FrameTimes& times, std::function<void()> finished);

}  // namespace bd
