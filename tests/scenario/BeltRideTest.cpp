// The unbought belt of the real game carrying an untapped car to the drop: the ride must take
// as long on a phone that draws 30 frames a second as on one that draws 120, and stay within
// what the idle income is designed around.
#include <gtest/gtest.h>

#include "core/MoneyManager.h"
#include "support/ScenarioLaunch.h"

namespace bd {
namespace {

// Game seconds from launch to the first payout with only the first car owned and nobody
// tapping, drawn at `framesPerSecond`; a negative value when nothing fell in `limit` seconds.
double FirstPayoutAt(float framesPerSecond, double limit = 120.0) {
  test::ScenarioLaunch game({.grants = {{"CarLevelBuggy", 1}}});
  const BigAmount start = MoneyManager::instance->GetCoins();
  const double launchedAt = game.engine->GetTime().Now();
  while (game.engine->GetTime().Now() - launchedAt < limit) {
    game.engine->RunFrame(1.0f / framesPerSecond);
    if (MoneyManager::instance->GetCoins() != start) return game.engine->GetTime().Now() - launchedAt;
  }
  return -1.0;
}

TEST(BeltRide, AnUntappedCarReachesTheDropAsSoonAtEveryFrameRate) {
  const double slow = FirstPayoutAt(30.0f);
  const double fast = FirstPayoutAt(120.0f);
  // The first car comes down within a few seconds of launch and then rides the whole belt.
  EXPECT_GT(slow, 20.0);
  EXPECT_LT(slow, 90.0);
  // A frame of the slow phone is a thirtieth of a second: the spawn and the fall are seen a
  // frame late at most, and the steering's wander may move the car a little differently.
  EXPECT_NEAR(slow, fast, 0.5) << "30 frames a second: " << slow << " s, 120: " << fast << " s";
}

}  // namespace
}  // namespace bd
