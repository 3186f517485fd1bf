/*
 * Feeds one shop card with plain values and reads back its texts, button states and locked look.
 * No shop or store takes part: Configure and ConfigureUnlockText write the texts, UpdateValues
 * sets the two buttons, and Unlock swaps the locked elements for the unlocked ones. The card
 * counts levels from 0 and shows them from 1.
 */
#include "ui/CarUiContainer.h"

#include <gtest/gtest.h>

#include "engine/text/Culture.h"
#include "ui/ShopTestScene.h"

namespace bd {
namespace {

class CarUiContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test.Build([&](Scene& scene) { card = &test::PlainCard(scene.CreateObject("List")); });
    test.Step();
  }
  // One test switches the current culture to German. TearDown also runs after a failed check, so
  // the decimal comma cannot leak into later tests.
  void TearDown() override { Culture::SetCurrent(Culture::Invariant()); }

  test::TestEngine test;
  CarUiContainer* card = nullptr;
};

TEST_F(CarUiContainerTest, ConfigureShowsLevelsFromOnePricesOrMaxAndTheSpawnRate) {
  struct Case {
    int32_t price, level, sizeLevel, sizePrice, maxLevel;
    float rate;
    const char* levelText;
    const char* priceText;
    const char* amountText;
    const char* sizeLevelText;
    const char* sizePriceText;
  };
  // "Max" appears only when a level equals its maximum: level 10 of 10 shows it, level 11 of 10
  // shows the price again, and size levels 3 and 4 behave alike. The rows also cover rounding to
  // two decimals: 12,345 becomes 12.35k, and rates of 1.666 and 0.005 become 1.67 and 0.01.
  const Case cases[] = {
      {100, 0, 0, 300, 10, 0.5f, "lv. 1", "100", "Spawn 0.50/s", "Size lv. 1", "300"},
      {100, 10, 3, 300, 10, 1.666f, "lv. 11", "Max", "Spawn 1.67/s", "Size lv. 4", "Max"},
      {12'345, 11, 2, 2'700, 10, 0.005f, "lv. 12", "12.35k", "Spawn 0.01/s", "Size lv. 3", "2.70k"},
      {2'500'000, 3, 4, 0, 20, 2.0f, "lv. 4", "2.50m", "Spawn 2.00/s", "Size lv. 5", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelText);
    card->Configure("Buggy", "car_buggy", c.price, c.level, c.rate, c.sizeLevel, c.sizePrice, c.maxLevel);
    EXPECT_EQ(card->carNameText->GetText(), "Buggy");
    EXPECT_EQ(card->carImage->sprite, "car_buggy");
    EXPECT_EQ(card->carLevelText->GetText(), c.levelText);
    EXPECT_EQ(card->carPriceText->GetText(), c.priceText);
    EXPECT_EQ(card->carAmountText->GetText(), c.amountText);
    EXPECT_EQ(card->carSizeLevelText->GetText(), c.sizeLevelText);
    EXPECT_EQ(card->carSizePriceText->GetText(), c.sizePriceText);
  }
}

TEST_F(CarUiContainerTest, SpawnRateFollowsTheDisplayCulture) {
  Culture::SetCurrent(*Culture::FromBuiltInTable("de-DE"));
  card->Configure("Buggy", "car_buggy", 100, 0, 0.5f, 0, 300, 10);
  EXPECT_EQ(card->carAmountText->GetText(), "Spawn 0,50/s");
}

TEST_F(CarUiContainerTest, UnlockTextShowsTheLevelAsTheBarDoesOnASecondLine) {
  card->ConfigureUnlockText(13);
  EXPECT_EQ(card->carUnlockLvlText->GetText(), "UNLOCKS\nLvl 14");
  card->ConfigureUnlockText(0);
  EXPECT_EQ(card->carUnlockLvlText->GetText(), "UNLOCKS\nLvl 1");
}

TEST_F(CarUiContainerTest, UpdateValuesGatesTheButtonsButLeavesThemVisible) {
  // The card starts locked, and ActiveInHierarchy takes parents into account. Unlocking first
  // leaves the arguments of UpdateValues as the only thing that changes between the checks.
  card->Unlock();
  card->UpdateValues(false, true);
  EXPECT_TRUE(card->GetPurchaseButton()->GetGameObject().ActiveInHierarchy());
  EXPECT_FALSE(card->GetPurchaseButton()->IsInteractable());
  EXPECT_TRUE(card->GetSizeButton()->IsInteractable());
  card->UpdateValues(true, false);
  EXPECT_TRUE(card->GetPurchaseButton()->IsInteractable());
  EXPECT_FALSE(card->GetSizeButton()->IsInteractable());
  EXPECT_TRUE(card->GetSizeButton()->GetGameObject().ActiveInHierarchy());
}

TEST_F(CarUiContainerTest, StartsLockedAndStaysUnlockedOnceUnlocked) {
  EXPECT_FALSE(card->IsUnlocked());
  EXPECT_TRUE(card->lockedElements->ActiveSelf());
  // The second pass unlocks a card that is already open, so Unlock must set the state and not
  // toggle it.
  for (int i = 0; i < 2; ++i) {
    card->Unlock();
    EXPECT_TRUE(card->IsUnlocked());
    EXPECT_FALSE(card->lockedElements->ActiveSelf());
    EXPECT_TRUE(card->unlockedElements->ActiveSelf());
  }
}

}  // namespace
}  // namespace bd
