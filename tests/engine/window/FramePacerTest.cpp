#include "engine/window/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/FakeClock.h"

namespace bd {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

using test::FakeClock;

constexpr double kPeriod60 = 1.0 / 60.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(FramePacer, SleepsOutTheRestOfEachSlotAndReportsTheWholeFrame) {
  FakeClock clock;
  FramePacer pacer(60, clock.Source());
  for (int frame = 0; frame < 5; ++frame) {
    clock.now += 4ms;  // the frame's work
    EXPECT_NEAR(pacer.EndFrame(), kPeriod60, 1e-5);
  }
  ASSERT_EQ(clock.sleeps.size(), 5u);
  for (Clock::duration sleep : clock.sleeps) EXPECT_NEAR(Seconds(sleep), kPeriod60 - 0.004, 1e-6);
  // Five slots, no drift from rounding a period to clock ticks.
  EXPECT_NEAR(Seconds(clock.now.time_since_epoch()), 5 * kPeriod60, 1e-6);
}

TEST(FramePacer, DoesNotSleepWhenTheFrameOverranItsSlot) {
  FakeClock clock;
  FramePacer pacer(60, clock.Source());
  clock.now += 20ms;
  EXPECT_NEAR(pacer.EndFrame(), 0.020, 1e-6);
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST(FramePacer, MakesUpASmallOverrunInTheNextSlot) {
  FakeClock clock;
  FramePacer pacer(60, clock.Source());
  clock.now += 20ms;  // 3.3 ms late
  pacer.EndFrame();
  clock.now += 2ms;
  // The second slot still ends at two periods, so this frame is shorter.
  EXPECT_NEAR(pacer.EndFrame(), 2 * kPeriod60 - 0.020, 1e-5);
  EXPECT_NEAR(Seconds(clock.now.time_since_epoch()), 2 * kPeriod60, 1e-6);
}

TEST(FramePacer, RestartsTheScheduleAfterALongStallInsteadOfRushing) {
  FakeClock clock;
  FramePacer pacer(60, clock.Source());
  clock.now += 500ms;  // a stall (loading, a debugger, a dragged window)
  EXPECT_NEAR(pacer.EndFrame(), 0.5, 1e-6);
  // The next frames get whole slots again, not back-to-back catch-up frames.
  for (int frame = 0; frame < 3; ++frame) {
    clock.now += 1ms;
    EXPECT_NEAR(pacer.EndFrame(), kPeriod60, 1e-5);
  }
  EXPECT_EQ(clock.sleeps.size(), 3u);
}

TEST(FramePacer, FollowsTheTargetRateAndFallsBackToSixtyForNonPositiveRates) {
  struct Case {
    int requested;
    int used;
  };
  const Case cases[] = {{30, 30}, {60, 60}, {144, 144}, {0, 60}, {-1, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    FakeClock clock;
    FramePacer pacer(60, clock.Source());
    pacer.SetTargetFrameRate(c.requested);
    EXPECT_EQ(pacer.TargetFrameRate(), c.used);
    pacer.EndFrame();  // the slot already running keeps its old length
    clock.now += 1ms;
    EXPECT_NEAR(pacer.EndFrame(), 1.0 / c.used, 1e-5);
  }
}

}  // namespace
}  // namespace bd
