#pragma once

#include <cstdint>

#include "platform/Random.h"

namespace bd {

class Engine;

/// A headless player: once the belt in view holds a few cars, it taps the car nearest the
/// drop every so often, through the same pointer input a finger would use. Its own
/// generator keeps the game's random draws as they would be without it.
class AutoplayBot {
 public:
  static constexpr int kCarsBeforeTapping = 8;

  explicit AutoplayBot(uint64_t seed) : random(seed ^ 0x9E3779B97F4A7C15ull) {}

  /// Feeds this frame's input; call before the frame runs.
  void Feed(Engine& engine);
  int TapCount() const { return taps; }

 private:
  Random random;
  double nextTap = 1.0;
  bool releasePending = false;
  int taps = 0;
};

}  // namespace bd
