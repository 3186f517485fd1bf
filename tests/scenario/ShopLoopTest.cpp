// The shop as a player meets it in the real Main scene, driven through taps only: the fresh
// profile's cards, a first purchase that puts a car on the belt and fills the level bar, the
// tabs, a drag of the list that must not buy, and the next treadmill's shop. The pictures
// of the car shop and the upgrades tab are saved for people to look at (BELTDROP_PICTURES or
// beltdrop-pictures in the temp folder).
#include <gtest/gtest.h>

#include "boot/MainScene.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/scene/Engine.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/ScrollRect.h"
#include "support/GameTuning.h"
#include "support/PictureGame.h"
#include "support/ScenarioLaunch.h"
#include "ui/CarScrollView.h"

namespace bd {
namespace {

using test::LoadGameTuning;

// One headless launch of the game on a profile that outlives it.
class Game : public test::ScenarioLaunch {
 public:
  explicit Game(PreferenceStore& profile) : ScenarioLaunch({.profile = &profile, .firstFrames = 2}) {}

  CarScrollView& Shop(int treadmill) {
    return *scene().Find("CarShop" + std::to_string(treadmill))->GetComponent<CarScrollView>();
  }
  CanvasGroup& Group(const std::string& name) { return *scene().Find(name)->GetComponent<CanvasGroup>(); }
  using ScenarioLaunch::Tap;
  // A tap at the centre of `object`'s widget: pressed for one frame, released the next.
  void Tap(const GameObject& object) { Tap(WidgetCentre(object)); }
  void Tap(const std::string& name) { Tap(*scene().Find(name)); }
  // A finger drag from `from` by `rise` screen pixels up over `steps` frames.
  void Drag(glm::vec2 from, float rise, int steps = 8) {
    engine->GetInput().FeedPointerDown(from);
    Frames(1);
    for (int s = 1; s <= steps; ++s) {
      engine->GetInput().FeedPointerMove(from + glm::vec2(0.0f, rise * static_cast<float>(s) / steps));
      Frames(1);
    }
    engine->GetInput().FeedPointerUp(from + glm::vec2(0.0f, rise));
    Frames(1);
  }
};

bool Shown(const CanvasGroup& g) { return g.alpha == 1.0f && g.blocksRaycasts; }

TEST(ShopLoop, FreshProfileBuysItsFirstCarThroughTapsAndSwitchesTabsAndTreadmills) {
  auto profile = PreferenceStore::CreateInMemory();
  Game game(*profile);
  ASSERT_EQ(MoneyManager::instance->GetCoins(), BigAmount(100));

  // Every shop: the first four cards unlocked (and stored), the rest locked.
  for (int t = 0; t < kTreadmillCount; ++t) {
    SCOPED_TRACE(t);
    CarScrollView& shop = game.Shop(t);
    ASSERT_EQ(shop.CardCount(), static_cast<int>(game.tuning.treadmills[static_cast<size_t>(t)].cars.size()));
    for (int i = 0; i < shop.CardCount(); ++i) {
      EXPECT_EQ(shop.GetCard(i)->IsUnlocked(), i < 4) << i;
      EXPECT_EQ(profile->GetInt(CarScrollView::CarUnlockedKey(t, i), 0), i < 4 ? 1 : 0) << i;
    }
  }
  // The cars tab of treadmill 0 is in view; the first card is affordable, the second not.
  EXPECT_TRUE(Shown(game.Group("TreadmillPanel0")));
  EXPECT_FALSE(Shown(game.Group("TreadmillPanel1")));
  EXPECT_TRUE(Shown(game.Group("CarShop0")));
  EXPECT_FALSE(Shown(game.Group("Upgrades0")));
  CarUiContainer& first = *game.Shop(0).GetCard(0);
  ASSERT_TRUE(first.GetPurchaseButton()->IsInteractable());
  EXPECT_FALSE(game.Shop(0).GetCard(1)->GetPurchaseButton()->IsInteractable());
  GameObject& carsParent = *game.scene().Find("CarsParent0");
  ASSERT_EQ(carsParent.GetTransform().Children().size(), 0u) << "a fresh profile owns no car";

  // Buying the first car: paid, stored, the bar fills, and the car appears on the belt.
  game.Tap(first.GetPurchaseButton()->GetGameObject());
  EXPECT_EQ(MoneyManager::instance->GetCoins(), BigAmount(0));
  EXPECT_EQ(profile->GetString("Coins"), "0");
  const std::string firstModel = game.tuning.treadmills[0].cars[0];
  EXPECT_EQ(profile->GetInt("CarLevel" + firstModel, 0), 1);
  EXPECT_NEAR(LevelManager::instance->progressionPercent, game.tuning.percentIncreasePerCarPurchased, 1e-6);
  EXPECT_NEAR(profile->GetFloat("ProgressionPercent", 0.0f), game.tuning.percentIncreasePerCarPurchased,
              1e-6);
  EXPECT_EQ(first.carLevelText->GetText(), "lv. 2");
  EXPECT_FALSE(first.GetPurchaseButton()->IsInteractable()) << "nothing left to pay with";
  game.Frames(4 * 60);
  EXPECT_GE(carsParent.GetTransform().Children().size(), 1u) << "the owned model spawns";

  // The upgrades tab shows the belt upgrade of treadmill 0; the cars tab brings the shop back.
  game.Tap("UpgradesTabButton");
  EXPECT_TRUE(Shown(game.Group("Upgrades0")));
  EXPECT_FALSE(Shown(game.Group("CarShop0")));
  EXPECT_TRUE(game.scene().Find("UpgradeBuyButton0") != nullptr);
  game.Tap("CarsTabButton");
  EXPECT_TRUE(Shown(game.Group("CarShop0")));
  EXPECT_FALSE(Shown(game.Group("Upgrades0")));

  // A drag that starts on a buy button scrolls the list and buys nothing.
  MoneyManager::instance->IncreaseCoins(10'000);
  game.Frames(3 * 60 + 5);  // the shops' next refresh
  Button& second = *game.Shop(0).GetCard(1)->GetPurchaseButton();
  ASSERT_TRUE(second.IsInteractable());
  ScrollRect& list = *game.scene().Find("CarShop0")->GetComponent<ScrollRect>();
  game.Drag(game.WidgetCentre(second.GetGameObject()), 200.0f);
  EXPECT_GT(list.ScrollOffset(), 100.0f);
  EXPECT_EQ(profile->GetInt("CarLevel" + game.tuning.treadmills[0].cars[1], 0), 0);
  game.Frames(120);

  // A tap on a card scrolled out of view reaches nothing of the list.
  list.SetScrollOffset(list.MaxScrollOffset());
  const Canvas& canvas = *game.scene().Find("Canvas")->GetComponent<Canvas>();
  const GameObject& hidden = game.Shop(0).GetCard(0)->GetPurchaseButton()->GetGameObject();
  EXPECT_FALSE(RectMask2D::IsVisibleAt(hidden, canvas.ScreenToCanvas(game.WidgetCentre(hidden))));
  const BigAmount before = MoneyManager::instance->GetCoins();
  game.Tap(hidden);
  EXPECT_EQ(MoneyManager::instance->GetCoins(), before);
  EXPECT_EQ(profile->GetInt("CarLevel" + firstModel, 0), 1);

  // The next treadmill: its pair in view, still on the cars tab.
  game.Tap("NextTreadmillButton");
  EXPECT_TRUE(Shown(game.Group("TreadmillPanel1")));
  EXPECT_FALSE(Shown(game.Group("TreadmillPanel0")));
  EXPECT_TRUE(Shown(game.Group("CarShop1")));
}

TEST(ShopLoop, ABeltUpgradeBecomesBuyableAsTheCoinsArriveAndIsBoughtByTap) {
  auto profile = PreferenceStore::CreateInMemory();
  Game game(*profile);
  game.Tap("UpgradesTabButton");
  Button& buy = *game.scene().Find("UpgradeBuyButton0")->GetComponent<Button>();
  const int32_t price = game.tuning.treadmills[0].upgradePrices[0];
  EXPECT_FALSE(buy.IsInteractable());
  MoneyManager::instance->IncreaseCoins(price - 100);
  EXPECT_TRUE(buy.IsInteractable()) << "the button follows the balance";
  game.Tap(buy.GetGameObject());
  EXPECT_EQ(MoneyManager::instance->GetCoins(), BigAmount(0));
  EXPECT_EQ(profile->GetInt("TreadmillLevelTreadmill0", 0), 1);  // the belt object's name
  EXPECT_EQ(game.scene().Find("Level")->GetComponent<Text>()->GetText(), "lvl 2");
}

// The pictures: the car shop with unlocked and locked cards, and the upgrades tab.
TEST(ShopPictures, ShowReadableCardsLockedCardsAndTheUpgradesTab) {
  if (std::string why = test::PictureGame::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  auto profile = PreferenceStore::CreateInMemory();
  profile->SetString("Coins", "250");
  test::PictureGame game(*profile, LoadGameTuning(), {});
  game.Frames(20);
  game.Save("shop-cars");
  const test::PixelBox tabs = game.BoxOf("Tabs");
  EXPECT_GT(game.Count(game.BoxOf("CarsTabButton"), test::IsOrange), 1000) << "the chosen tab is orange";
  EXPECT_LT(game.Count(game.BoxOf("UpgradesTabButton"), test::IsOrange), 50);
  EXPECT_GT(tabs.max.x - tabs.min.x, game.Size().x * 9 / 10);
  // The first card's name in white, its buy button green.
  EXPECT_GT(game.Count(game.BoxOf("CarCard0_0"), test::IsWhitish), 150);
  EXPECT_GT(game.Count(game.BoxOf("CarCard0_0"),
                       [](glm::u8vec4 c) { return c.g > 150 && c.g > c.r + 50 && c.g > c.b + 50; }),
            1000);
  // The panel leaves the belt in view above it: its top is below the screen's middle.
  EXPECT_GT(game.BoxOf("BottomPanel").min.y, game.Size().y / 2);

  // Scrolled to the end: the locked cards, veiled, with their lock and unlock level.
  auto& list = *game.scene().Find("CarShop0")->GetComponent<ScrollRect>();
  const glm::vec2 from(static_cast<float>(game.Size().x) * 0.4f, static_cast<float>(game.Size().y) * 0.15f);
  game.engine().GetInput().FeedPointerDown(from);
  game.Frames(1);
  for (int s = 1; s <= 10; ++s) {
    game.engine().GetInput().FeedPointerMove(from + glm::vec2(0.0f, 60.0f * static_cast<float>(s)));
    game.Frames(1);
  }
  game.engine().GetInput().FeedPointerUp(from + glm::vec2(0.0f, 600.0f));
  game.Seconds(2.0f);
  EXPECT_NEAR(list.ScrollOffset(), list.MaxScrollOffset(), 1.0f);
  game.Save("shop-cars-locked");
  EXPECT_GT(game.Count(game.BoxOf("CarCard0_9"), test::IsWhitish), 150) << "lock and unlock level read";

  game.TapWidget("UpgradesTabButton");
  game.Frames(5);
  game.Save("shop-upgrades");
  EXPECT_GT(game.Count(game.BoxOf("UpgradesTabButton"), test::IsOrange), 1000);
  EXPECT_GT(game.Count(game.BoxOf("TreadmillUpgrade0"), test::IsWhitish), 150);
}

}  // namespace
}  // namespace bd
