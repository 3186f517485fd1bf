#pragma once

#include <vector>

#include "app/CommandLine.h"

namespace bd {

class Engine;

/// The `--screenshot-at` pictures of a run: each is asked of the engine once, in the first
/// frame at or after its time. Without a renderer the engine logs that it was not taken.
class ScreenshotSchedule {
 public:
  /// Any order; equal times keep their given order.
  explicit ScreenshotSchedule(std::vector<ScreenshotAt> shots);

  /// Requests every picture due by the engine's simulated time; call before the frame runs.
  void RequestDue(Engine& engine);
  /// Pictures not requested yet.
  size_t Remaining() const { return shots.size() - next; }
  /// Logs the pictures the run ended before (call once, at the end).
  void LogMissed() const;

 private:
  std::vector<ScreenshotAt> shots;  // by time
  size_t next = 0;
};

}  // namespace bd
