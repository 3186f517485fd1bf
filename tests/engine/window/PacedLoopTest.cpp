#include "engine/window/PacedLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/FakeClock.h"

namespace bd {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

using test::FakeClock;

TEST(PacedLoop, HandsEachFrameTheRealSecondsAndFinishesOnceWhenTheBodyEnds) {
  FakeClock clock;
  int rate = 60;
  PacedLoop loop([&rate] { return rate; }, clock.Source());
  std::vector<float> handed;
  int finished = 0;
  loop.Run(
      [&](float seconds) {
        handed.push_back(seconds);
        if (handed.size() == 2) rate = 30;          // read again after every frame
        if (handed.size() == 3) clock.now += 50ms;  // overruns its slot
        return handed.size() < 5;
      },
      [&] {
        ++finished;
        EXPECT_EQ(handed.size(), 5u);  // after the last frame, not before
      });
  EXPECT_EQ(finished, 1);
  ASSERT_EQ(handed.size(), 5u);
  EXPECT_NEAR(handed[0], 1.0f / 60.0f, 1e-6f);  // one period before anything was measured
  EXPECT_NEAR(handed[1], 1.0f / 60.0f, 1e-5f);
  EXPECT_NEAR(handed[2], 1.0f / 60.0f, 1e-5f);  // the slot under way keeps the old rate
  EXPECT_NEAR(handed[3], 0.050f, 1e-5f);        // an overrun is reported, not slept out
  // The new rate's slots: the late frame is made up by a shorter one, as the pacer does.
  EXPECT_NEAR(handed[4], 2.0f / 30.0f - 0.050f, 1e-5f);
}

TEST(PacedLoop, ABodyThatEndsAtOnceRunsOneFrameAndStillFinishes) {
  FakeClock clock;
  PacedLoop loop([] { return 60; }, clock.Source());
  int frames = 0;
  bool finished = false;
  loop.Run([&](float) { return ++frames < 1; }, [&] { finished = true; });
  EXPECT_EQ(frames, 1);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(clock.sleeps.empty());  // no sleep after the last frame
}

}  // namespace
}  // namespace bd
