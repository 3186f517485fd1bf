/*
 * Samples the noise function at many points and checks its range, its smoothness, its repetition
 * and its answer to extreme input.
 */
#include "engine/base/PerlinNoise.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace bd {
namespace {

// The extremes start at the opposite ends, so the first sample replaces both. The fractional
// strides keep the 40000 points from sitting on the grid, where the value is 0.5.
TEST(PerlinNoise, StaysInZeroToOneAndUsesTheRange) {
  float low = 1.0f;
  float high = 0.0f;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 200; ++j) {
      const float value = PerlinNoise::Sample(i * 0.173f - 17.0f, j * 0.219f + 3.0f);
      ASSERT_GE(value, 0.0f);
      ASSERT_LE(value, 1.0f);
      low = std::min(low, value);
      high = std::max(high, value);
    }
  EXPECT_LT(low, 0.2f);
  EXPECT_GT(high, 0.8f);
}

TEST(PerlinNoise, IsSmoothAndHalfAtGridPoints) {
  constexpr float kStep = 0.01f;
  float largestJump = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    const float x = i * 0.0371f;
    const float y = 5.0f - i * 0.0213f;
    const float here = PerlinNoise::Sample(x, y);
    largestJump = std::max({largestJump, std::abs(PerlinNoise::Sample(x + kStep, y) - here),
                            std::abs(PerlinNoise::Sample(x, y + kStep) - here)});
  }
  // The bound covers a move of 0.01 along either axis; the check below rules out a constant
  // function.
  EXPECT_LT(largestJump, 0.03f) << "neighbouring samples must be close";
  EXPECT_GT(largestJump, 0.0f);
  for (float x : {0.0f, 3.0f, -7.0f})
    for (float y : {0.0f, 12.0f, -1.0f}) EXPECT_FLOAT_EQ(PerlinNoise::Sample(x, y), 0.5f);
}

// The pattern repeats every 256 units, so shifts by 256 and by -512 both return to the same value.
TEST(PerlinNoise, IsDeterministicPeriodicAndSafeForAnyInput) {
  struct Case {
    float x, y;
  };
  const Case cases[] = {{0.3f, 0.7f}, {12.25f, -3.5f}, {-100.1f, 42.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const float value = PerlinNoise::Sample(c.x, c.y);
    EXPECT_EQ(PerlinNoise::Sample(c.x, c.y), value);
    // Not compared exactly, because adding 256 costs the coordinate some of its low bits.
    EXPECT_NEAR(PerlinNoise::Sample(c.x + 256.0f, c.y), value, 1e-4f);
    EXPECT_NEAR(PerlinNoise::Sample(c.x, c.y - 512.0f), value, 1e-4f);
  }
  // Far-off and broken inputs still give a value in range.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (float huge : {3e9f, -3e9f, 1e30f}) {
    const float value = PerlinNoise::Sample(huge, 0.5f);
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
  }
  // One coordinate that is not finite is enough to give the middle value.
  EXPECT_EQ(PerlinNoise::Sample(kNaN, 1.0f), 0.5f);
  EXPECT_EQ(PerlinNoise::Sample(1.0f, kInf), 0.5f);
}

}  // namespace
}  // namespace bd
