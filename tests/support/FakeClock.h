#pragma once

#include <vector>

#include "engine/window/FramePacer.h"

namespace bd::test {

/// A clock for frame pacing that only moves when a frame "works" (a test adds to `now`) or
/// the pacer sleeps; every sleep is recorded.
struct FakeClock {
  FramePacer::Clock::time_point now{};
  std::vector<FramePacer::Clock::duration> sleeps;

  FramePacer::ClockSource Source() {
    return {[this] { return now; },
            [this](FramePacer::Clock::time_point until) {
              sleeps.push_back(until - now);
              if (until > now) now = until;
            }};
  }
};

}  // namespace bd::test
