#include "app/EconomyTargets.h"

#include <gtest/gtest.h>

namespace bd {
namespace {

TEST(EconomyTargets, NamesTheMissedTargetAndItsFigure) {
  EconomyRun active;
  active.seconds = 48 * 3600.0;
  active.lastCardLevel = 49;
  active.levelTimes = {{0, 0.0}, {1, 60.0}, {9, 600.0}, {19, 4 * 3600.0}};
  EconomyRun returning;
  returning.player = EconomyPlayer::Returning;
  returning.levelTimes = {{0, 0.0}, {9, 3600.0}};
  returning.visits = {{0.0, 3}, {7200.0, 0}};
  bool sawLevel10 = false;
  bool sawVisits = false;
  for (const PacingCheck& check : CheckPacing(active, returning)) {
    if (check.target.find("level 10 between 25 and 45 min") != std::string::npos) {
      sawLevel10 = true;
      EXPECT_FALSE(check.holds);
      EXPECT_EQ(check.figure, "10.0 min");
    }
    if (check.target.find("level 20 between 3 and 6 h") != std::string::npos) {
      EXPECT_TRUE(check.holds);
    }
    if (check.target.find("every visit buys something") != std::string::npos) {
      sawVisits = true;
      EXPECT_FALSE(check.holds);
      EXPECT_EQ(check.figure, "1 of 2 visits bought nothing");
    }
  }
  EXPECT_TRUE(sawLevel10);
  EXPECT_TRUE(sawVisits);
}

}  // namespace
}  // namespace bd
