#include "engine/base/PerlinNoise.h"

#include <algorithm>
#include <cmath>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace bd {

namespace {

constexpr float kPeriod = 256.0f;  // the noise repeats every 256 units whatever the wrap

// Into [0, 256): the same noise, and no float-to-int overflow inside the library.
float Wrap(float value) {
  float wrapped = std::fmod(value, kPeriod);
  if (wrapped < 0.0f) wrapped += kPeriod;
  return wrapped >= kPeriod ? 0.0f : wrapped;
}

}  // namespace

float PerlinNoise::Sample(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const float raw = stb_perlin_noise3(Wrap(x), Wrap(y), 0.0f, 0, 0, 0);  // about -1..1
  return std::clamp(raw * 0.5f + 0.5f, 0.0f, 1.0f);
}

}  // namespace bd
