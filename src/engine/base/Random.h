#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace bd {

/// The game's one shared random generator, seedable for repeatable runs.
class Random {
 public:
  explicit Random(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed) { engine.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))); }

  /// Uniform float in [min, max], both ends included (reversed ends work alike).
  float Range(float min, float max) {
    constexpr float kScale = 1.0f / 16777215.0f;  // 24 bits: 0 and 1 both reachable
    float unit = static_cast<float>(engine() >> 8) * kScale;
    // lerp is exact at both ends, where min + (max - min) * unit can round past max.
    return std::clamp(std::lerp(min, max, unit), std::min(min, max), std::max(min, max));
  }
  /// Uniform integer in [min, max); `min` when the range is empty.
  int32_t Range(int32_t min, int32_t max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    uint64_t pick = (static_cast<uint64_t>(engine()) * span) >> 32;
    return static_cast<int32_t>(min + static_cast<int64_t>(pick));
  }
  /// Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937 engine;
};

}  // namespace bd
