// The Main scene as a player meets it, headless: the loaded balance and level bar, purchases
// that fill the bar, the level-up press, and everything back after a restart.
#include <gtest/gtest.h>

#include "boot/GameAssets.h"
#include "core/CarProgress.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/scene/Engine.h"
#include "support/ScenarioLaunch.h"
#include "ui/LevelManagerUI.h"

namespace bd {
namespace {

// One launch of the game on a profile that outlives it.
class Launch : public test::ScenarioLaunch {
 public:
  explicit Launch(PreferenceStore& profile) : ScenarioLaunch({.profile = &profile}) {}

  // The bar is looked up in the active scene on each call, so the reference is good only while
  // that scene stays loaded.
  LevelManagerUI& Bar() { return *engine->ActiveScene()->FindFirst<LevelManagerUI>(); }
};

TEST(MainScene, FreshProfileStartsWithHundredCoinsAtLevelOneAndAnEmptyBar) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile);
  EXPECT_EQ(MoneyManager::instance->GetCoins(), BigAmount(100));
  EXPECT_EQ(game.Bar().levelText->GetText(), "Level 1");
  EXPECT_FLOAT_EQ(game.Bar().levelProgressionSlider->Value(), 0.0f);
  EXPECT_FALSE(game.Bar().levelUpButton->IsInteractable());
}

TEST(MainScene, PurchasesFillTheBarAndTheLevelUpPressRaisesTheLevel) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile);
  MoneyManager::instance->IncreaseCoins(1'000'000);
  // Rounds up to the purchase that reaches a full bar: a share of 0.3 gives 3.33 and so 4
  // purchases. The 1e-4 taken off absorbs float noise, since a quotient of 10.000001 would
  // otherwise ask for an eleventh purchase.
  const int purchasesToFill =
      static_cast<int>(std::ceil(1.0f / game.tuning.percentIncreasePerCarPurchased - 1e-4f));
  for (int i = 0; i < purchasesToFill; ++i) game.BuyCarLevel(0);
  game.Frames(20);
  Button& levelUp = *game.Bar().levelUpButton;
  ASSERT_TRUE(levelUp.IsInteractable());
  EXPECT_NE(levelUp.GetTransform().localScale.x, 1.0f);  // pulsing

  // Counted after the purchases, so that only what the press itself plays is measured.
  size_t soundsBefore = game.engine->Audio().Played().size();
  EXPECT_TRUE(levelUp.Click());
  // The stored level counts from zero and the label from one, so level 1 reads "Level 2".
  EXPECT_EQ(LevelManager::instance->GetLevel(), 1);
  EXPECT_EQ(game.Bar().levelText->GetText(), "Level 2");
  EXPECT_FLOAT_EQ(game.Bar().levelProgressionSlider->Value(), 0.0f);
  EXPECT_FALSE(levelUp.IsInteractable());
  ASSERT_EQ(game.engine->Audio().Played().size(), soundsBefore + 1);
  EXPECT_EQ(game.engine->Audio().Played().back().clip, "levelup");
  EXPECT_FALSE(levelUp.Click());  // not usable any more
  EXPECT_EQ(LevelManager::instance->GetLevel(), 1);
}

TEST(MainScene, ProgressSurvivesARestart) {
  auto profile = PreferenceStore::CreateInMemory();
  BigAmount coinsBefore;
  {
    // The inner scope destroys the first engine before the second launch starts, which leaves the
    // profile as the only carrier of progress between them.
    Launch game(*profile);
    game.BuyCarLevel(0);
    game.BuyCarLevel(0);
    coinsBefore = MoneyManager::instance->GetCoins();
  }
  Launch again(*profile);
  EXPECT_EQ(MoneyManager::instance->GetCoins(), coinsBefore);
  // The bar began empty, so two purchases leave twice the share of one; the tolerance covers float
  // addition.
  EXPECT_NEAR(LevelManager::instance->progressionPercent, 2 * again.tuning.percentIncreasePerCarPurchased,
              1e-6);
  EXPECT_EQ(LevelManager::instance->highestVehiclePrice,
            BigAmount(again.engine->GetAssets().Find<CarData>("Car/Buggy")->GetCarUpgradePrice(2)));
}

TEST(MainScene, SameSeedGivesTheSameRun) {
  // Each run builds its own profile and engine. Sampling the generator after every 30 frames also
  // catches runs whose game code drew a different number of values in between.
  auto run = [] {
    auto profile = PreferenceStore::CreateInMemory();
    Launch game(*profile);
    std::vector<float> draws;
    for (int i = 0; i < 8; ++i) {
      game.Frames(30);
      draws.push_back(game.engine->GetRandom().Value());
    }
    return draws;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace bd
