/*
 * Runs car shops over an in-memory preference store and follows a button click through to its
 * results. An accepted click takes coins from the wallet, stores the new level under a key with
 * the model's name, raises an event and refreshes the cards; an outdated one only refreshes.
 * Levels are stored from 0 and shown from 1. Shops on one store share the levels but keep unlock
 * flags per treadmill, and a shop learns of another's purchase at its own next refresh. Extra
 * objects are built before Start.
 */
#include "ui/CarScrollView.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CarProgress.h"
#include "engine/base/Log.h"
#include "engine/uikit/CanvasGroup.h"
#include "ui/ShopTestScene.h"

namespace bd {
namespace {

using test::ShopScene;
using test::ShopSceneOptions;

class CarScrollViewTest : public ::testing::Test {
 protected:
  // A fixture member is destroyed after the locals of the test body, so the store outlives the
  // scenes that hold a reference to it.
  std::unique_ptr<PreferenceStore> profile = PreferenceStore::CreateInMemory();
};

TEST_F(CarScrollViewTest, FreshProfileCardsShowLevelOneAndTheBasePriceUsableWhenAffordable) {
  struct Case {
    int coins;
    bool firstUsable;
  };
  // The balances lie just below, exactly at and far above the first price of 100, so having
  // exactly the price must be enough. The size price of 300 is within reach only in the last case.
  for (const Case& c : {Case{99, false}, Case{100, true}, Case{5000, true}}) {
    SCOPED_TRACE(c.coins);
    // A new store for each case keeps the balance and levels of one round out of the next.
    auto store = PreferenceStore::CreateInMemory();
    ShopSceneOptions options;
    options.coins = c.coins;
    ShopScene scene(*store, options);
    scene.Start();
    ASSERT_TRUE(scene.shops[0]->IsInitialized());
    ASSERT_EQ(scene.shops[0]->CardCount(), 6);
    CarUiContainer& card = scene.Card(0, 0);
    EXPECT_EQ(card.carNameText->GetText(), "Buggy");
    EXPECT_EQ(card.carImage->sprite, "car_Buggy");
    EXPECT_EQ(card.carLevelText->GetText(), "lv. 1");
    EXPECT_EQ(card.carPriceText->GetText(), "100");
    EXPECT_EQ(card.carAmountText->GetText(), "Spawn 0.50/s");  // 2 s between spawns at level 0
    EXPECT_EQ(card.carSizeLevelText->GetText(), "Size lv. 1");
    EXPECT_EQ(card.carSizePriceText->GetText(), "300");
    EXPECT_EQ(card.carUnlockLvlText->GetText(), "UNLOCKS\nLvl 1");
    EXPECT_EQ(card.GetPurchaseButton()->GetInteractable(), c.firstUsable);
    EXPECT_EQ(card.GetSizeButton()->GetInteractable(), c.coins >= 300);
    EXPECT_TRUE(card.IsUnlocked());
    EXPECT_FALSE(scene.Card(0, 4).IsUnlocked()) << "card 4 keeps the template's locked look";
  }
}

TEST_F(CarScrollViewTest, BuyingALevelPaysStoresAnnouncesRefreshesAndGivesFeedback) {
  ShopSceneOptions options;
  options.coins = 150;
  ShopScene scene(*profile, options);
  // A purchase cannot produce -1 or a null model, so the checks below would fail if the listener
  // never ran.
  int32_t levelWhenAnnounced = -1;
  const CarData* announced = nullptr;
  bool secondUsableWhenAnnounced = true;
  // The listener runs in the middle of the purchase and notes what is stored and what the cards
  // show at that moment. That is how the test can tell the order of steps, which the end state
  // alone would not reveal.
  scene.test.Build([&](Scene& s) {
    s.CreateObject("Listener")
        .AddComponent<GameEventListener>(
            &scene.carPurchased, std::vector<EventResponse>{[&](const EventArgs* args) {
              announced = dynamic_cast<const CarArgs*>(args)->carData;
              levelWhenAnnounced = CarProgress::GetCarLevel(*profile, *announced);
              secondUsableWhenAnnounced = scene.Card(0, 1).GetPurchaseButton()->GetInteractable();
            }});
  });
  scene.Start();
  ASSERT_TRUE(scene.Card(0, 1).GetPurchaseButton()->GetInteractable()) << "110 <= 150";

  ASSERT_TRUE(scene.Card(0, 0).GetPurchaseButton()->Click());
  // The first level costs 100, so 150 - 100 = 50 is left, less than the 110 of the second card.
  EXPECT_EQ(scene.wallet->GetCoins(), BigAmount(50));
  EXPECT_EQ(profile->GetString("Coins"), "50");
  // The store holds the number of levels bought while the card counts from one, so a stored 1 goes
  // with "lv. 2".
  EXPECT_EQ(profile->GetInt("CarLevelBuggy", -1), 1);
  EXPECT_EQ(announced, scene.models[0].get());
  EXPECT_EQ(levelWhenAnnounced, 1) << "the level is stored before the event";
  EXPECT_TRUE(secondUsableWhenAnnounced) << "the cards refresh after the event";
  // The refresh after the purchase: the card shows the next level and the second card, now
  // too expensive, is disabled at once.
  EXPECT_EQ(scene.Card(0, 0).carLevelText->GetText(), "lv. 2");
  EXPECT_EQ(scene.Card(0, 0).carPriceText->GetText(), "110");
  EXPECT_FALSE(scene.Card(0, 1).GetPurchaseButton()->GetInteractable());
  EXPECT_EQ(scene.kit->Record().interstitialsShown, 1);
  EXPECT_EQ(scene.Sounds("purchase"), 1);
  ASSERT_EQ(scene.test->Haptics().Fired().size(), 1u);
  EXPECT_EQ(scene.test->Haptics().Fired()[0], HapticImpact::Light);
}

TEST_F(CarScrollViewTest, BuyingASizeRefreshesBeforeItAnnounces) {
  ShopSceneOptions options;
  options.coins = 1000;
  ShopScene scene(*profile, options);
  std::string shownWhenAnnounced;
  // This listener reads the card during the event as well. The order is the reverse of a level
  // purchase, whose listeners still see the cards as they were.
  scene.test.Build([&](Scene& s) {
    s.CreateObject("Listener")
        .AddComponent<GameEventListener>(&scene.carSizePurchased,
                                         std::vector<EventResponse>{[&](const EventArgs*) {
                                           shownWhenAnnounced = scene.Card(0, 0).carSizeLevelText->GetText();
                                         }});
  });
  scene.Start();
  ASSERT_TRUE(scene.Card(0, 0).GetSizeButton()->Click());
  EXPECT_EQ(scene.wallet->GetCoins(), BigAmount(700));
  EXPECT_EQ(profile->GetInt("CarSizeLevelBuggy", -1), 1);
  EXPECT_EQ(shownWhenAnnounced, "Size lv. 2");
  // The size price triples with each level: 300, then 900, then 2700, which the next test shows as
  // "2.70k".
  EXPECT_EQ(scene.Card(0, 0).carSizePriceText->GetText(), "900");
  EXPECT_FALSE(scene.Card(0, 0).GetSizeButton()->GetInteractable()) << "700 < 900";
  EXPECT_EQ(scene.Sounds("purchase"), 1);
}

TEST_F(CarScrollViewTest, LevelsAtTheirMaximumShowMaxAndCannotBeBought) {
  struct Case {
    const char* name;
    int32_t carLevel;
    int32_t sizeLevel;
    const char* price;
    bool purchaseUsable;
    const char* sizePrice;
    bool sizeUsable;
  };
  // Car level 20 and size level 3 are the maxima, so the first row is the last state in which both
  // can be bought. Its price is 100 raised by a tenth per level: 100 * 1.1^19 is about 611.6, cut
  // to 611.
  const Case cases[] = {
      {"below both maxima", 19, 2, "611", true, "2.70k", true},
      {"at both maxima", 20, 3, "Max", false, "Max", false},
      {"damaged levels above both maxima read as the maxima", 21, 4, "Max", false, "Max", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = PreferenceStore::CreateInMemory();
    store->SetInt("CarLevelBuggy", c.carLevel);
    store->SetInt("CarSizeLevelBuggy", c.sizeLevel);
    ShopSceneOptions options;
    // A million coins cover both prices of the first row, so a refusal in this test can only come
    // from the maximum.
    options.coins = 1'000'000;
    ShopScene scene(*store, options);
    scene.Start();
    CarUiContainer& card = scene.Card(0, 0);
    EXPECT_EQ(card.carPriceText->GetText(), c.price);
    EXPECT_EQ(card.GetPurchaseButton()->GetInteractable(), c.purchaseUsable);
    EXPECT_EQ(card.carSizePriceText->GetText(), c.sizePrice);
    EXPECT_EQ(card.GetSizeButton()->GetInteractable(), c.sizeUsable);
    // A click the button would refuse is refused by the shop too.
    card.GetPurchaseButton()->onClick.Invoke();
    card.GetSizeButton()->onClick.Invoke();
    // The first row gives two purchases, the others none. In the last row the stored 21 and 4 have
    // to stay as they are: they read as the maxima but are not written back.
    const int bought = (c.purchaseUsable ? 1 : 0) + (c.sizeUsable ? 1 : 0);
    EXPECT_EQ(scene.Sounds("purchase"), bought);
    EXPECT_EQ(store->GetInt("CarLevelBuggy", -1), c.carLevel + (c.purchaseUsable ? 1 : 0));
    EXPECT_EQ(store->GetInt("CarSizeLevelBuggy", -1), c.sizeLevel + (c.sizeUsable ? 1 : 0));
  }
}

TEST_F(CarScrollViewTest, AStaleButtonNeverSpendsWhatThePlayerNoLongerHas) {
  ShopSceneOptions options;
  options.coins = 400;
  options.shops = 2;  // both shops sell the same models
  ShopScene scene(*profile, options);
  scene.Start();
  Button& purchase = *scene.Card(0, 0).GetPurchaseButton();
  Button& size = *scene.Card(0, 0).GetSizeButton();
  ASSERT_TRUE(purchase.GetInteractable());
  ASSERT_TRUE(size.GetInteractable());

  // Coins spent elsewhere before the next refresh: both clicks are refused and refresh.
  scene.wallet->IncreaseCoins(-350);
  // Click returns true because the button still looks usable; it is the shop that refuses, after
  // comparing the price with the 50 coins now in the wallet.
  ASSERT_TRUE(purchase.Click());
  EXPECT_FALSE(size.GetInteractable()) << "the refused click refreshed the whole card";
  size.onClick.Invoke();  // the size button's action as it was set at the last refresh
  EXPECT_EQ(scene.wallet->GetCoins(), BigAmount(50));
  // The default of -1 comes back only if the key was never written, so this also rules out a
  // stored 0.
  EXPECT_EQ(profile->GetInt("CarLevelBuggy", -1), -1);
  EXPECT_EQ(profile->GetInt("CarSizeLevelBuggy", -1), -1);
  EXPECT_FALSE(purchase.GetInteractable());
  EXPECT_FALSE(size.GetInteractable());
  EXPECT_EQ(scene.Sounds("purchase"), 0);
  EXPECT_EQ(scene.kit->Record().interstitialsShown, 0);

  // The model bought on the other shop: this shop's button still offers the old price.
  scene.wallet->IncreaseCoins(1'000);
  // Both shops now offer level one for 100, with 50 + 1000 = 1050 coins in the wallet.
  scene.shops[0]->UpdateElements();
  scene.shops[1]->UpdateElements();
  ASSERT_TRUE(scene.Card(1, 0).GetPurchaseButton()->Click());
  ASSERT_EQ(profile->GetInt("CarLevelBuggy", -1), 1);
  EXPECT_EQ(scene.Card(0, 0).carLevelText->GetText(), "lv. 1")
      << "the other shop shows it at its next refresh";
  // The wallet holds 950, enough for the old price of 100 and the new one of 110. The next click
  // is therefore refused because the card is out of date, not for lack of coins.
  const BigAmount before = scene.wallet->GetCoins();
  ASSERT_TRUE(purchase.Click());
  EXPECT_EQ(scene.wallet->GetCoins(), before) << "the stale price is not charged";
  EXPECT_EQ(profile->GetInt("CarLevelBuggy", -1), 1);
  EXPECT_EQ(scene.Card(0, 0).carLevelText->GetText(), "lv. 2") << "the refused click refreshed the card";
  ASSERT_TRUE(purchase.Click());  // now at the current price
  EXPECT_EQ(profile->GetInt("CarLevelBuggy", -1), 2);
}

TEST_F(CarScrollViewTest, RefreshesEveryThreeSecondsEvenWhileHiddenAndReplacesTheClickActions) {
  ShopScene scene(*profile, {});
  scene.test.Build([&](Scene&) {
    // Hidden as the bottom panel hides a shop: only its canvas group changes.
    auto& group = scene.shops[0]->GetGameObject().AddComponent<CanvasGroup>();
    group.alpha = 0.0f;
    group.interactable = false;
    group.blocksRaycasts = false;
  });
  scene.Start();
  // Writing straight to the store raises no event, so only the timed refresh can bring this level
  // to the card.
  profile->SetInt("CarLevelPickup", 4);  // bought by another shop
  // The checks fall at 2.9 s and 3.1 s, on either side of the refresh at three seconds.
  scene.test.StepSeconds(2.9f);
  EXPECT_EQ(scene.Card(0, 1).carLevelText->GetText(), "lv. 1");
  scene.test.StepSeconds(0.2f);
  EXPECT_EQ(scene.Card(0, 1).carLevelText->GetText(), "lv. 5");
  // Two more refreshes pass by 9.1 s. If they added click actions instead of replacing them, the
  // counts would grow and one click would run its action several times.
  scene.test.StepSeconds(6.0f);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(scene.Card(0, i).GetPurchaseButton()->onClick.Count(), 1u);
    EXPECT_EQ(scene.Card(0, i).GetSizeButton()->onClick.Count(), 1u);
    EXPECT_EQ(scene.Card(0, i).GetUnlockButton()->onClick.Count(), 1u);
  }
}

TEST_F(CarScrollViewTest, UnlocksCardsByLevelWithKeysOfItsTreadmillIndex) {
  ShopSceneOptions options;
  options.shops = 3;
  options.unlockFirstCars = false;
  ShopScene scene(*profile, options);
  scene.Start();
  CarScrollView& second = *scene.shops[1];
  EXPECT_EQ(second.TreadmillIndex(), 1);
  // A card needs level 10 * treadmill + card index, counted from 0, and the text adds one: 10 + 4
  // = 14 is shown as 15.
  EXPECT_EQ(scene.Card(1, 4).carUnlockLvlText->GetText(), "UNLOCKS\nLvl 15");

  second.UnlockFirstCars();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(scene.Card(1, i).IsUnlocked(), i < 4);
    // The key joins treadmill index and card index, so shops that sell the same models still
    // unlock their cards separately.
    EXPECT_EQ(profile->GetInt("CarUnlockedCarScrollView1Car" + std::to_string(i), 0), i < 4 ? 1 : 0);
    EXPECT_EQ(CarScrollView::GetCarUnlockedState(*profile, 0, i), false) << "other treadmills keep theirs";
  }
  struct Case {
    int32_t level;
    int unlockedUpTo;  // cards below this are unlocked
  };
  // On treadmill 1, level 13 reaches only card 3, which is open already, so the count stays at 4.
  // Level 14 opens card 4 and level 15 opens card 5.
  for (const Case& c : {Case{13, 4}, Case{14, 5}, Case{15, 6}}) {
    SCOPED_TRACE(c.level);
    scene.levels->level = c.level;
    second.CheckIfShouldUnlockCar();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(second.GetLocalCarUnlockedState(i), i < c.unlockedUpTo) << i;
  }
  // A stored value other than 1 reads as locked.
  profile->SetInt("CarUnlockedCarScrollView2Car0", 2);
  EXPECT_FALSE(CarScrollView::GetCarUnlockedState(*profile, 2, 0));
}

TEST_F(CarScrollViewTest, AVideoUnlocksOneCardOnlyWhenWatchedToTheEnd) {
  ShopSceneOptions options;
  options.shops = 3;
  // Eight models make index 7 the last card, and on the third shop the treadmill and card numbers
  // in the key differ, so swapping them would be noticed.
  options.models = {"A", "B", "C", "D", "E", "F", "G", "H"};
  ShopScene scene(*profile, options);
  scene.Start();
  Button& unlock = *scene.Card(2, 7).GetUnlockButton();

  scene.kit->SetRewardedAnswer(RewardedAnswer::Fail);
  ASSERT_TRUE(unlock.Click());
  // The outcome is read two frames after the click, so an answer that arrives a frame late is
  // covered too.
  scene.test.Step(2);
  EXPECT_FALSE(scene.Card(2, 7).IsUnlocked());
  EXPECT_EQ(profile->GetInt("CarUnlockedCarScrollView2Car7", 0), 0);
  EXPECT_EQ(scene.Sounds("reward"), 0);

  scene.kit->SetRewardedAnswer(RewardedAnswer::Succeed);
  LogCapture log;
  ASSERT_TRUE(unlock.Click());  // the failed video left the action in place
  scene.test.Step(2);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Trying to unlock : 7"));
  EXPECT_TRUE(scene.Card(2, 7).IsUnlocked());
  EXPECT_EQ(profile->GetInt("CarUnlockedCarScrollView2Car7", 0), 1);
  EXPECT_EQ(scene.Sounds("reward"), 1);
  // The failed video counts as a request as well, which shows that both clicks really asked the
  // kit.
  EXPECT_EQ(scene.kit->Record().rewardedRequests, 2);
}

TEST_F(CarScrollViewTest, WithoutAPublisherKitTheUnlockButtonDoesNothingAndPurchasesStillWork) {
  ShopSceneOptions options;
  options.withKit = false;
  ShopScene scene(*profile, options);
  scene.Start();
  // The button itself accepts the press, so Click is true even though no video can follow.
  ASSERT_TRUE(scene.Card(0, 5).GetUnlockButton()->Click());
  scene.test.Step(3);
  EXPECT_FALSE(scene.Card(0, 5).IsUnlocked());
  EXPECT_EQ(profile->GetInt("CarUnlockedCarScrollView0Car5", 0), 0);
  // A purchase normally shows an interstitial. Without the kit that part falls away, while the
  // stored level, the sound and the haptic tap must still come.
  ASSERT_TRUE(scene.Card(0, 0).GetPurchaseButton()->Click());
  EXPECT_EQ(profile->GetInt("CarLevelBuggy", 0), 1);
  EXPECT_EQ(scene.Sounds("purchase"), 1);
  EXPECT_EQ(scene.test->Haptics().Fired().size(), 1u);
}

}  // namespace
}  // namespace bd
