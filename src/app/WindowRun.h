#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace bd {

class Engine;
class MainLoop;
class Window;

/// Frames a run went through and what each cost (milliseconds from the window's events to the
/// shown picture, buffer swap included; the sleep that paces the frames is not counted).
struct FrameTimes {
  int64_t frames = 0;
  std::vector<double> frameMs;
};

/// Fixed steps one drawn frame runs at most: the game keeps pace with the clock down to 25
/// drawn frames a second and slows below that, instead of owing every slow frame's physics
/// to the next one. The boot screen's frames are not capped.
inline constexpr int kWindowMaxFixedSteps = 2;

/// A windowed run's frames, driven by `loop`: each frame pumps the window's events, then runs
/// `beforeFrame` (scripted input, due screenshots), then one engine frame of the real time the
/// loop measured, then shows the picture. Ends when the window closes, `quitSignal` is set, or
/// `seconds` (> 0) of frame time have run (the clock's, less what the step cap left out; at
/// most `kWindowMaxFixedSteps` fixed steps run a frame) and no screenshot asked for waits to
/// be drawn; then `finished` runs (the caller's quit path and report). Everything passed in must outlive the
/// frames, which a browser's loop runs after this call has returned.
void RunWindowLoop(Engine& engine, Window& window, MainLoop& loop, double seconds,
                   std::function<void()> beforeFrame, const std::atomic<bool>& quitSignal, FrameTimes& times,
                   std::function<void()> finished = {});

}  // namespace bd
