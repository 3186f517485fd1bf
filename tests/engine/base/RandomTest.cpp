#include "engine/base/Random.h"

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace bd {
namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// A range whose span is not exact in float: min + (max - min) rounds above max.
constexpr float kUnevenMin = -62.31707f;
constexpr float kUnevenMax = 99.1977844f;

// Draws in the generator's stream, found by search, where it gives its highest and lowest value.
// If the generator or its seeding changes, the precondition checks below say so.
constexpr uint64_t kTopSeed = 10694;
constexpr int kTopDraw = 745;
constexpr uint64_t kBottomSeed = 34994;
constexpr int kBottomDraw = 84;

Random After(uint64_t seed, int draws) {
  Random random(seed);
  for (int i = 0; i < draws; ++i) random.Value();
  return random;
}

TEST(Random, FloatRangeIncludesBothEndsAndNeverLeavesThem) {
  ASSERT_EQ(After(kTopSeed, kTopDraw).Value(), 1.0f) << "the search for the top draw needs redoing";
  ASSERT_EQ(After(kBottomSeed, kBottomDraw).Value(), 0.0f) << "the search for the bottom draw needs redoing";

  struct Case {
    float min, max;
  };
  const Case cases[] = {{0.0f, 1.0f},  {-1.0f, 1.0f},  {kUnevenMin, kUnevenMax},
                        {0.3f, 0.7f},  {-1e6f, 0.05f}, {1e6f, 1e6f + 1.0f},
                        {-5.0f, -4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << "]");
    EXPECT_EQ(After(kTopSeed, kTopDraw).Range(c.min, c.max), c.max);
    EXPECT_EQ(After(kBottomSeed, kBottomDraw).Range(c.min, c.max), c.min);
    Random random(7);
    for (int i = 0; i < 20000; ++i) {
      float value = random.Range(c.min, c.max);
      ASSERT_GE(value, c.min);
      ASSERT_LE(value, c.max);
    }
  }
}

TEST(Random, FloatRangeHandlesEmptyAndReversedRanges) {
  Random random(3);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
  for (int i = 0; i < 1000; ++i) {
    float value = random.Range(3.0f, 1.0f);
    ASSERT_GE(value, 1.0f);
    ASSERT_LE(value, 3.0f);
  }
}

TEST(Random, IntRangeExcludesUpperEndAndGivesMinWhenEmpty) {
  struct Case {
    int32_t min, max;
    bool everyValue;  // small enough to see every value in 10000 draws
  };
  const Case cases[] = {{0, 2, true},
                        {-3, 3, true},
                        {10, 11, true},
                        {0, 100, true},
                        {kIntMin, kIntMax, false},
                        {kIntMin, kIntMin + 2, true},
                        {kIntMax - 2, kIntMax, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
    Random random(11);
    std::set<int32_t> seen;
    for (int i = 0; i < 10000; ++i) {
      int32_t value = random.Range(c.min, c.max);
      ASSERT_GE(value, c.min);
      ASSERT_LT(value, c.max);
      seen.insert(value);
    }
    if (c.everyValue) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<int64_t>(c.max) - c.min));
    }
  }
  Random random(11);
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, 3), 5);
  EXPECT_EQ(random.Range(kIntMax, kIntMin), kIntMax);
}

TEST(Random, RepeatsTheSequenceForTheSameSeed) {
  auto draw = [](Random& random) {
    std::vector<double> values;
    for (int i = 0; i < 500; ++i) {
      values.push_back(random.Range(-10.0f, 10.0f));
      values.push_back(random.Range(0, 1000));
      values.push_back(random.Value());
    }
    return values;
  };
  Random a(123), b(123), other(124);
  const std::vector<double> first = draw(a);
  EXPECT_EQ(draw(b), first);
  EXPECT_NE(draw(other), first);
  a.Seed(123);
  EXPECT_EQ(draw(a), first);
  // Seeds that differ only in their upper half give different runs too.
  Random high(123 + (uint64_t{1} << 40));
  EXPECT_NE(draw(high), first);

  // The engine's shared generator starts from the seed it is given.
  EngineServices services;
  services.seed = 123;
  test::TestEngine t(std::move(services));
  EXPECT_EQ(draw(t->GetRandom()), first);
}

}  // namespace
}  // namespace bd
