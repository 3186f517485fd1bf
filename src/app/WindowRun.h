#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace bd {

class Engine;
class SdlWindow;

/// Frames a run went through and what each cost (milliseconds from the window's events to the
/// shown picture, buffer swap included; the sleep that paces the frames is not counted).
struct FrameTimes {
  int64_t frames = 0;
  std::vector<double> frameMs;
};

/// The window's frame loop: window events, then `beforeFrame` (scripted input, due
/// screenshots), then one engine frame of the real time since the last one, then the
/// picture is shown and the loop sleeps out the rest of the frame at the engine's target
/// frame rate. Ends when the window closes, `quitSignal` is set, or `seconds` (> 0) of frame
/// time have run and no screenshot asked for waits to be drawn. The caller runs the quit path.
void RunWindowLoop(Engine& engine, SdlWindow& window, double seconds,
                   const std::function<void()>& beforeFrame, const std::atomic<bool>& quitSignal,
                   FrameTimes& times);

}  // namespace bd
