/*
 * Loads the real Main scene with the game's tuning file and works the developer overlay through
 * its key, buttons and methods. Effects are read in two places: in the overlay's own text lines,
 * and in the game state that its buttons change, namely coins, car levels and level progress.
 * SetUp launches with default services, and a test that needs other services calls Launch again,
 * which replaces the engine and looks up the new overlay.
 */
#include "ui/DeveloperOverlay.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "boot/GameAssets.h"
#include "boot/MainScene.h"
#include "core/CarProgress.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/store/PreferenceStore.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// The developer overlay of the real Main scene.
class DeveloperOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { Launch(EngineServices{}); }

  // A failed ASSERT in here returns from Launch only and does not end the test that called it.
  void Launch(EngineServices services) {
    test = std::make_unique<test::TestEngine>(std::move(services));
    auto loaded = LoadTuning(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    tuning = *loaded;
    // The scenes have to be registered before one can be loaded by name. The steps after the load
    // let the scene come up before the overlay is looked up.
    RegisterGameScenes(test->engine(), tuning);
    (*test)->Scenes().Load(kMainSceneName);
    test->Step(2);
    overlay = test->scene().FindFirst<DeveloperOverlay>();
    ASSERT_NE(overlay, nullptr);
  }

  // The key is held for exactly one frame, so one call flips the overlay once.
  void Toggle() {
    (*test)->GetInput().FeedKeyDown(overlay->toggleKey);
    test->Step();
    (*test)->GetInput().FeedKeyUp(overlay->toggleKey);
  }
  const CarData& Model(int index) {
    return *GetCarCatalogue((*test)->GetAssets(), tuning)[static_cast<size_t>(index)];
  }

  test::TempDir dir;  // outlives the engine's store
  Tuning tuning;
  std::unique_ptr<test::TestEngine> test;
  DeveloperOverlay* overlay = nullptr;
};

TEST_F(DeveloperOverlayTest, HiddenAtStartAndToggledByItsKey) {
  EXPECT_FALSE(overlay->IsShown());
  EXPECT_FLOAT_EQ(overlay->panel->alpha, 0.0f);
  EXPECT_FALSE(overlay->grantCoinsButton->Click());  // a hidden panel takes no presses
  EXPECT_EQ(MoneyManager::instance->GetCoins(), BigAmount(100));

  Toggle();
  EXPECT_TRUE(overlay->IsShown());
  EXPECT_FLOAT_EQ(overlay->panel->alpha, 1.0f);
  EXPECT_TRUE(overlay->panel->blocksRaycasts);
  EXPECT_EQ(overlay->frameTimeText->GetText(), "Frame 16.7 ms");
  EXPECT_EQ(overlay->carsText->GetText(), "Cars per belt: 0 0 0 0 0");
  EXPECT_EQ(overlay->storeText->GetText(), "Store: in memory");
  EXPECT_EQ(overlay->modelText->GetText(), Model(0).name + ": level 0");

  Toggle();
  EXPECT_FALSE(overlay->IsShown());
  EXPECT_FALSE(overlay->multiplyCoinsButton->IsInteractable());
}

TEST_F(DeveloperOverlayTest, SaysWhenTheStepCapSlowsTheGameTime) {
  Toggle();
  test->Step(20);  // 60 fps: every step due runs
  // Refreshing by hand makes the line reflect the steps just run, whatever the overlay's own pace
  // of updating.
  overlay->Refresh();
  EXPECT_EQ(overlay->frameTimeText->GetText(), "Frame 16.7 ms");
  // Frames of 0.1 s owe five steps each; with at most one a frame the game time runs at a
  // fifth of the clock.
  (*test)->SetMaxFixedStepsPerFrame(1);
  // Forty frames are 4 s on the clock, but at one step of 0.02 s each they give only 0.8 s of game
  // time, hence the 20 %.
  test->Step(40, 0.1f);
  overlay->Refresh();
  const std::string& line = overlay->frameTimeText->GetText();
  EXPECT_TRUE(line.ends_with(", game time at 20 % of the clock")) << line;
}

TEST_F(DeveloperOverlayTest, CarsPerBeltFollowTheSpawnersWhileShown) {
  // Owning the first model starts the first belt's spawner.
  CarProgress::SetCarLevel((*test)->Prefs(), Model(0), 1);
  Toggle();
  test->StepSeconds(8.0f);
  const std::string& cars = overlay->carsText->GetText();
  // The exact number of cars is left open; the test only asks that the first belt has some.
  EXPECT_TRUE(cars.starts_with("Cars per belt: ")) << cars;
  EXPECT_FALSE(cars.starts_with("Cars per belt: 0 ")) << cars;
  EXPECT_TRUE(cars.ends_with(" 0 0 0 0")) << cars;  // the other belts are still closed
}

TEST_F(DeveloperOverlayTest, CoinButtonsAddAThousandAndMultiplyByTen) {
  Toggle();
  EXPECT_TRUE(overlay->grantCoinsButton->Click());
  // The game starts with 100 coins, so the grant gives 1100, and multiplying by ten twice gives
  // 110000.
  EXPECT_EQ(MoneyManager::instance->GetCoins(), BigAmount(1100));
  EXPECT_TRUE(overlay->multiplyCoinsButton->Click());
  EXPECT_TRUE(overlay->multiplyCoinsButton->Click());
  EXPECT_EQ(MoneyManager::instance->GetCoins(), BigAmount(110000));
  // The scene's own coin display has to follow too, which shows that the buttons go through the
  // game's wallet and not just the overlay.
  EXPECT_EQ(test->scene().Find("CoinText")->GetComponent<Text>()->GetText(), "110.00k");
}

TEST_F(DeveloperOverlayTest, LevelButtonRaisesTheSelectedModelAndFillsTheBarLikeAPurchase) {
  Toggle();
  EXPECT_TRUE(overlay->raiseCarLevelButton->Click());
  EXPECT_TRUE(overlay->raiseCarLevelButton->Click());
  EXPECT_EQ(CarProgress::GetCarLevel((*test)->Prefs(), Model(0)), 2);
  // Two raises must move the bar by two purchases' worth. The comparison allows a small error
  // because the progress is a sum of fractions.
  EXPECT_NEAR(LevelManager::instance->progressionPercent, 2 * tuning.percentIncreasePerCarPurchased, 1e-6);
  EXPECT_EQ(MoneyManager::instance->GetCoins(), BigAmount(100));  // free
  EXPECT_EQ(overlay->modelText->GetText(), Model(0).name + ": level 2");

  EXPECT_TRUE(overlay->nextModelButton->Click());
  EXPECT_TRUE(overlay->raiseCarLevelButton->Click());
  EXPECT_EQ(CarProgress::GetCarLevel((*test)->Prefs(), Model(1)), 1);
  // Raising the second model must leave the first at 2, so the button acts on the current choice
  // alone.
  EXPECT_EQ(CarProgress::GetCarLevel((*test)->Prefs(), Model(0)), 2);
}

TEST_F(DeveloperOverlayTest, ModelChoiceWrapsAfterTheLastModel) {
  const auto models = static_cast<int>(tuning.cars.size());
  // With a single model the last check could not hold, since the choice would wrap back to 0.
  ASSERT_GT(models, 1);
  // Starting at 0, as many presses as there are models pass through all of them, and the last
  // press wraps back to 0.
  for (int i = 0; i < models; ++i) overlay->NextModelCallback();
  EXPECT_EQ(overlay->selectedModel, 0);
  overlay->NextModelCallback();
  EXPECT_EQ(overlay->selectedModel, 1);
}

TEST_F(DeveloperOverlayTest, ShowsTheStoreFileOfTheProfile) {
  EngineServices services;
  services.prefs = PreferenceStore::Open(dir / "prefs.db");
  // This second launch replaces the in-memory engine from SetUp. The opened store moves into the
  // new engine with the services, so the local struct is spent afterwards.
  Launch(std::move(services));
  // SetShown skips the key and no frame is stepped afterwards, so showing the overlay has to fill
  // its texts at once.
  overlay->SetShown(true);
  EXPECT_EQ(overlay->storeText->GetText(), "Store: " + (dir / "prefs.db").string());
}

}  // namespace
}  // namespace bd
