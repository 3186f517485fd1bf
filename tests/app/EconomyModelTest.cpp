/*
 * Simulates play on the game's tuning with RunEconomy and checks the EconomyRun it returns. Some
 * tests treat the run as a ledger, where coins, purchases and level-ups must agree with the
 * totals. Others walk the purchases along the time line and hold them against level-ups or visits.
 * Every test loads its own copy of the tuning, so a changed fraction stays in its test.
 */
#include "app/EconomyModel.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/MoneyManager.h"
#include "support/GameTuning.h"

namespace bd {
namespace {

EconomyOptions Options(EconomyPlayer player, double hours, bool kit) {
  EconomyOptions options;
  options.player = player;
  options.hours = hours;
  options.kit = kit;
  return options;
}

TEST(EconomyModel, KeepsTheBooksOfEveryCoin) {
  const Tuning tuning = test::LoadGameTuning();
  for (bool kit : {false, true}) {
    SCOPED_TRACE(kit ? "demo kit" : "no kit");
    const EconomyRun run = RunEconomy(tuning, Options(EconomyPlayer::Active, 0.5, kit));
    ASSERT_FALSE(run.purchases.empty());
    // The tolerance grows with the coins paid out, because the rounding errors of many additions
    // grow with the sums: a million coins paid out allow a difference of 1.
    EXPECT_NEAR(run.balance,
                MoneyManager::kStartCoins + run.coinsPaidOut + run.coinsRewarded - run.coinsSpent,
                1e-6 * run.coinsPaidOut);
    // The shop never sells what the player cannot pay.
    for (const EconomyPurchase& purchase : run.purchases) ASSERT_GE(purchase.balanceAfter, 0.0);
    EXPECT_EQ(static_cast<int64_t>(run.purchases.size()),
              run.carLevelsBought + run.carSizesBought + run.beltUpgradesBought);
    EXPECT_EQ(run.levelUps.size(), static_cast<size_t>(run.level));
  }
}

TEST(EconomyModel, FillsTheBarByTheTuningsFractions) {
  Tuning tuning = test::LoadGameTuning();
  // 0.25 and 0.5 have exact binary forms, so the sums below carry no rounding error and can be
  // compared with 1.0 directly.
  tuning.percentIncreasePerCarPurchased = 0.25f;
  tuning.percentIncreasePerCarSizePurchased = 0.5f;
  const EconomyRun run = RunEconomy(tuning, Options(EconomyPlayer::Active, 0.1, false));
  ASSERT_GE(run.levelUps.size(), 2u);
  // Between two level-ups the bar takes car levels and sizes until it is full.
  size_t next = 0;
  float fill = 0.0f;
  for (const EconomyPurchase& purchase : run.purchases) {
    // A purchase at the very time of a level-up still belongs to the bar it filled, hence the
    // strict comparison.
    if (next < run.levelUps.size() && purchase.time > run.levelUps[next].time) {
      EXPECT_GE(fill, 1.0f) << "level-up " << next << " came before the bar was full";
      fill = 0.0f;
      ++next;
    }
    if (purchase.kind == PurchaseKind::CarLevel) fill += 0.25f;
    if (purchase.kind == PurchaseKind::CarSize) fill += 0.5f;
    // Sums are multiples of 0.25, so 1.75 passes and 2.0 fails. A bar at 0.75 reaches 1.25 with a
    // car size, and one more size bought before the level-up gives 1.75.
    EXPECT_LT(fill, 1.76f) << "the bar was full but no level-up followed";
  }
}

TEST(EconomyModel, PaysTheVideoRewardOnlyWithAKit) {
  const Tuning tuning = test::LoadGameTuning();
  const EconomyRun none = RunEconomy(tuning, Options(EconomyPlayer::Active, 0.2, false));
  const EconomyRun demo = RunEconomy(tuning, Options(EconomyPlayer::Active, 0.2, true));
  ASSERT_FALSE(none.levelUps.empty());
  ASSERT_FALSE(demo.levelUps.empty());
  for (const EconomyLevelUp& up : none.levelUps) EXPECT_FALSE(up.video);
  EXPECT_TRUE(demo.levelUps.front().video);
}

TEST(EconomyModel, TheReturningPlayerPlaysOnlyDuringItsVisits) {
  const Tuning tuning = test::LoadGameTuning();
  EconomyOptions options = Options(EconomyPlayer::Returning, 6.0, true);
  const EconomyRun run = RunEconomy(tuning, options);
  ASSERT_EQ(run.visits.size(), 3u);
  EXPECT_NEAR(run.playedSeconds, 3 * options.visitSeconds, 1.0);
  for (const EconomyPurchase& purchase : run.purchases) {
    // Counts on visits starting at whole multiples of the gap: the remainder is then the time
    // since the latest visit opened.
    const double intoVisit = std::fmod(purchase.time, options.visitGapSeconds);
    EXPECT_LE(intoVisit, options.visitSeconds) << "bought at " << purchase.time << " s, while closed";
  }
  // Every launch after the first pays the welcome-back reward.
  const EconomyRun firstOnly = RunEconomy(tuning, Options(EconomyPlayer::Returning, 0.1, true));
  EXPECT_GT(run.coinsRewarded, firstOnly.coinsRewarded);
}

TEST(EconomyModel, SameSeedSameRun) {
  const Tuning tuning = test::LoadGameTuning();
  const EconomyRun a = RunEconomy(tuning, Options(EconomyPlayer::Active, 0.3, true));
  const EconomyRun b = RunEconomy(tuning, Options(EconomyPlayer::Active, 0.3, true));
  EXPECT_EQ(a.purchases.size(), b.purchases.size());
  EXPECT_EQ(a.balance, b.balance);
}

}  // namespace
}  // namespace bd
