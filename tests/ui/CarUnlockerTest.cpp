#include "ui/CarUnlocker.h"

#include <string>

#include <gtest/gtest.h>

#include "ui/ShopTestScene.h"

namespace bd {
namespace {

using test::ShopScene;
using test::ShopSceneOptions;

// Three shops of twelve cards and the unlocker over them, made after them.
class CarUnlockerTest : public ::testing::Test {
 protected:
  std::unique_ptr<ShopScene> Make(bool lastShopLate = false) {
    ShopSceneOptions options;
    options.shops = 3;
    options.unlockFirstCars = false;  // the unlocker under test does it
    options.models.clear();
    for (int i = 0; i < 12; ++i) options.models.push_back("Model" + std::to_string(i));
    auto scene = std::make_unique<ShopScene>(*profile, options);
    scene->test.Build([&](Scene& s) {
      unlocker = &s.CreateObject("Unlocker").AddComponent<CarUnlocker>();
      for (CarScrollView* shop : scene->shops) unlocker->carScrollViews.emplace_back(shop);
      // A late last shop: its object wakes only when a test activates it.
      if (lastShopLate) scene->shops.back()->GetGameObject().SetActive(false);
    });
    return scene;
  }
  int Unlocked(int treadmill) const {
    int count = 0;
    for (int i = 0; i < 12; ++i) count += CarScrollView::GetCarUnlockedState(*profile, treadmill, i) ? 1 : 0;
    return count;
  }

  std::unique_ptr<PreferenceStore> profile = PreferenceStore::CreateInMemory();
  CarUnlocker* unlocker = nullptr;
};

TEST_F(CarUnlockerTest, FirstLaunchUnlocksTheFirstFourCardsOfEveryTreadmill) {
  auto scene = Make();
  scene->Start();
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(CarScrollView::GetCarUnlockedState(*profile, t, i), i < 4) << i;
      EXPECT_EQ(scene->Card(t, i).IsUnlocked(), i < 4) << i;
    }
  }
}

TEST_F(CarUnlockerTest, LevelUpsUnlockTheCardsTheNewLevelReaches) {
  auto scene = Make();
  scene->Start();
  struct Case {
    int32_t level;
    int first, second, third;  // unlocked cards per treadmill afterwards
  };
  const Case cases[] = {{4, 5, 4, 4}, {10, 11, 4, 4}, {14, 12, 5, 4}, {25, 12, 12, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    scene->levels->level = c.level;
    unlocker->LevelUpCallback();
    EXPECT_EQ(Unlocked(0), c.first);
    EXPECT_EQ(Unlocked(1), c.second);
    EXPECT_EQ(Unlocked(2), c.third);
  }
}

TEST_F(CarUnlockerTest, WaitsForTheLastShopToBuildItsCards) {
  auto scene = Make(true);
  scene->Start();
  scene->test.Step(3);
  EXPECT_EQ(Unlocked(0), 0) << "the last shop has not built its cards yet";
  scene->shops.back()->GetGameObject().SetActive(true);
  scene->test.Step();  // the shop starts and builds; the unlocker's next check sees it
  for (int t = 0; t < 3; ++t) EXPECT_EQ(Unlocked(t), 4) << t;
  EXPECT_TRUE(scene->Card(2, 3).IsUnlocked());
}

}  // namespace
}  // namespace bd
