#pragma once

namespace bd {

/// Two-dimensional gradient noise: smooth, deterministic (no seed, the same input always
/// gives the same value) and repeating every 256 units on each axis. Values lie in 0..1,
/// with 0.5 at every whole-number grid point.
class PerlinNoise {
 public:
  /// The noise at (x, y), in [0, 1]. Non-finite inputs give 0.5.
  static float Sample(float x, float y);
};

}  // namespace bd
