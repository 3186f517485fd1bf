/*
 * Checks the general level, its progress bar and the highest vehicle price that sets the level
 * rewards, including how they are saved and loaded. Each launch builds a small scene with a
 * recording bar and a level manager over a preference store that the test keeps, so a test can
 * fill the store beforehand and read it afterwards. A purchase stores the car's new level and then
 * calls the manager, which moves the bar and may raise the highest price. Several tests load
 * damaged values, which must be logged and read as something within range.
 */
#include "core/LevelManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "core/CarData.h"
#include "core/CarProgress.h"
#include "engine/base/Log.h"
#include "support/BorrowedStore.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Stands in for the level bar: remembers every call.
class FakeBar : public LevelBarView {
 public:
  struct Shown {
    int32_t level;
    float fill;
  };
  // Calls are appended, not overwritten, so a test can count them as well as read the latest.
  std::vector<Shown> shown;
  void UpdateUI(int32_t level, float progressionPercent) override {
    shown.push_back({level, progressionPercent});
  }
};

// One start of the level manager over a store that the test owns. The store is only borrowed, so
// it must outlive the launch, and what the launch writes can be read from it.
struct Launch {
  explicit Launch(PreferenceStore& profile, float carFraction = 0.3f, float sizeFraction = 0.1f)
      : test(Services(profile)) {
    test.Build([&](Scene& scene) {
      bar = &scene.CreateObject("Bar").AddComponent<FakeBar>();
      levels = &scene.CreateObject("Levels").AddComponent<LevelManager>();
      // The fields are set inside the build callback because the manager shows the bar once before
      // the build returns; set any later, they would miss that first call.
      levels->levelManagerUI = bar;
      levels->percentIncreasePerCarPurchased = carFraction;
      levels->percentIncreasePerCarSizePurchased = sizeFraction;
    });
  }
  // Static because it runs in the member initialiser list, before the engine it configures exists.
  static EngineServices Services(PreferenceStore& profile) {
    EngineServices services;
    services.prefs = test::BorrowedStore::Of(profile);
    return services;
  }
  // What the shop does: store the new level, then raise the purchase.
  void BuyLevel(const CarData& car) {
    PreferenceStore& prefs = test->Prefs();
    // The callback receives only the car and takes its level from the store. Raised before this
    // write, the highest price would lag one level behind.
    CarProgress::SetCarLevel(prefs, car, CarProgress::GetCarLevel(prefs, car) + 1);
    levels->CarPurchasedCallback(CarArgs(&car));
  }

  test::TestEngine test;
  FakeBar* bar = nullptr;
  LevelManager* levels = nullptr;
};

std::unique_ptr<CarData> Car(const char* name, int32_t basePrice, float growth) {
  auto car = std::make_unique<CarData>();
  car->name = name;
  car->basePrice = basePrice;
  car->priceGrowthRate = growth;
  // This also caps stored car levels when they are read: 2147483647 comes back as 50 in the
  // damaged-level test.
  car->maxLevelsForSpawning = 50;
  return car;
}

class LevelManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<PreferenceStore> profile = PreferenceStore::CreateInMemory();
};

TEST_F(LevelManagerTest, FirstStartIsLevelZeroEmptyBarAndNoReward) {
  Launch launch(*profile);
  EXPECT_EQ(launch.levels->GetLevel(), 0);
  EXPECT_EQ(launch.levels->progressionPercent, 0.0f);
  EXPECT_TRUE(launch.levels->GetLevelReward().IsZero());
  EXPECT_TRUE(launch.levels->GetLevelVideoReward().IsZero());
  ASSERT_EQ(launch.bar->shown.size(), 1u);  // shown once at creation
  EXPECT_EQ(launch.bar->shown[0].level, 0);
}

TEST_F(LevelManagerTest, PurchasesFillTheBarUpToFullAndLevelUpEmptiesIt) {
  Launch launch(*profile);
  auto car = Car("Buggy", 100, 1.15f);
  // A fourth purchase at 0.3 would make 1.2, so it stops at 1.0 and the fifth leaves it there. The
  // size purchase after the loop, worth 0.1, must not go past full either.
  const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
  for (float fill : expected) {
    launch.BuyLevel(*car);
    EXPECT_FLOAT_EQ(launch.levels->progressionPercent, fill);
    EXPECT_FLOAT_EQ(launch.bar->shown.back().fill, fill);
  }
  launch.levels->CarSizePurchasedCallback();
  EXPECT_FLOAT_EQ(launch.levels->progressionPercent, 1.0f);
  launch.levels->IncreaseLevel();
  EXPECT_EQ(launch.levels->GetLevel(), 1);
  EXPECT_EQ(launch.levels->progressionPercent, 0.0f);
  EXPECT_EQ(launch.bar->shown.back().level, 1);
  // Level and bar must both reach the store, or a restart would bring back the old level or the
  // full bar.
  EXPECT_EQ(profile->GetInt("GeneralLevel"), 1);
  EXPECT_EQ(profile->GetFloat("ProgressionPercent"), 0.0f);
}

TEST_F(LevelManagerTest, HighestPriceIsTheNextLevelPriceAndNeverDrops) {
  Launch launch(*profile);
  auto expensive = Car("Truck", 100, 2.0f);
  auto cheap = Car("Buggy", 10, 1.1f);
  for (int i = 0; i < 5; ++i) launch.BuyLevel(*expensive);  // now at level 5; level 6 costs 3200
  // 100 * 2^5 = 3200. The cheap car's next level costs about 10 * 1.1 = 11, which must not replace
  // it.
  EXPECT_EQ(launch.levels->highestVehiclePrice, BigAmount(3200));
  launch.BuyLevel(*cheap);
  EXPECT_EQ(launch.levels->highestVehiclePrice, BigAmount(3200));
  launch.levels->CarSizePurchasedCallback();
  EXPECT_EQ(launch.levels->highestVehiclePrice, BigAmount(3200));
  EXPECT_EQ(profile->GetString("HighestVehiclePrice"), "3200");
}

TEST_F(LevelManagerTest, RewardsAreFiveAndFifteenTimesTheHighestPrice) {
  profile->SetString("HighestVehiclePrice", "1000");
  Launch launch(*profile);
  EXPECT_EQ(launch.levels->GetLevelReward(), BigAmount(5000));
  EXPECT_EQ(launch.levels->GetLevelVideoReward(), BigAmount(15000));
}

TEST_F(LevelManagerTest, StoredStateLoadsIncludingBigHighestPrice) {
  profile->SetInt("GeneralLevel", 4);
  profile->SetFloat("ProgressionPercent", 0.35f);
  profile->SetString("HighestVehiclePrice", "2.50e21");
  Launch launch(*profile);
  EXPECT_EQ(launch.levels->GetLevel(), 4);
  EXPECT_FLOAT_EQ(launch.levels->progressionPercent, 0.35f);
  // 5 * 2.5 * 10^21 = 1.25 * 10^22, far past any built-in integer here, so the reward has to be
  // worked out as a big amount.
  EXPECT_EQ(launch.levels->GetLevelReward(), BigAmount(1.25, 22));
}

TEST_F(LevelManagerTest, UnreadableHighestPriceIsLoggedKeepsLevelAndStillShowsTheBar) {
  profile->SetInt("GeneralLevel", 6);
  profile->SetFloat("ProgressionPercent", 0.5f);
  profile->SetString("HighestVehiclePrice", "1.5e2.5x");
  // The capture must exist before the launch, because loading and its logging happen while the
  // launch is constructed.
  LogCapture log;
  Launch launch(*profile);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "1.5e2.5x"));
  // Each stored value falls back on its own: the bad price reads as zero, while level 6 and the
  // half-full bar are kept.
  EXPECT_TRUE(launch.levels->highestVehiclePrice.IsZero());
  EXPECT_EQ(launch.levels->GetLevel(), 6);
  ASSERT_FALSE(launch.bar->shown.empty());  // mended: the bar shows the loaded level
  EXPECT_EQ(launch.bar->shown.back().level, 6);
  EXPECT_FLOAT_EQ(launch.bar->shown.back().fill, 0.5f);
}

TEST_F(LevelManagerTest, DamagedStoredProgressIsLoggedAndReadWithinWhatTheGameCanReach) {
  // Each case stores one odd value and lists the level, bar and price that must come back, with
  // the text to be logged; null means that nothing may be logged. Values that are too high are
  // pulled back to the top, such as a bar of 7.0 to 1.0, while negative or wrongly typed ones read
  // as zero. A price stored as an integer is accepted as it is.
  const struct {
    const char* name;
    std::function<void(PreferenceStore&)> store;
    int32_t level;
    float fill;
    BigAmount highest;
    const char* logged;
  } cases[] = {
      {"negative level", [](PreferenceStore& p) { p.SetInt("GeneralLevel", -4); }, 0, 0.0f, BigAmount(),
       "GeneralLevel is -4, below 0"},
      {"level past the top", [](PreferenceStore& p) { p.SetInt("GeneralLevel", 2147483647); },
       LevelManager::kMaxLevel, 0.0f, BigAmount(), "beyond the highest level"},
      {"level stored as a float", [](PreferenceStore& p) { p.SetFloat("GeneralLevel", 3.0f); }, 0, 0.0f,
       BigAmount(), "GeneralLevel is a float"},
      {"bar not a number",
       [](PreferenceStore& p) { p.SetFloat("ProgressionPercent", std::numeric_limits<float>::quiet_NaN()); },
       0, 0.0f, BigAmount(), "ProgressionPercent is not a number"},
      {"bar past full", [](PreferenceStore& p) { p.SetFloat("ProgressionPercent", 7.0f); }, 0, 1.0f,
       BigAmount(), "ProgressionPercent is 7"},
      {"highest price not a number", [](PreferenceStore& p) { p.SetString("HighestVehiclePrice", "NaN"); }, 0,
       0.0f, BigAmount(), "not a finite amount"},
      {"highest price stored as an integer",
       [](PreferenceStore& p) { p.SetInt("HighestVehiclePrice", 3200); }, 0, 0.0f, BigAmount(3200), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = PreferenceStore::CreateInMemory();
    c.store(*store);
    LogCapture log;
    Launch launch(*store);
    EXPECT_EQ(launch.levels->GetLevel(), c.level);
    EXPECT_EQ(launch.levels->progressionPercent, c.fill);
    EXPECT_EQ(launch.levels->highestVehiclePrice, c.highest);
    if (c.logged != nullptr) {
      EXPECT_EQ(log.Count(LogLevel::Error, c.logged), 1);
    } else {
      EXPECT_TRUE(log.Entries().empty());
    }
    launch.levels->IncreaseLevel();  // never past the top
    // For the case that loads at kMaxLevel the expected level is cut back to kMaxLevel, so the
    // increase must change nothing there.
    EXPECT_EQ(launch.levels->GetLevel(), std::min(c.level + 1, LevelManager::kMaxLevel));
  }
}

TEST_F(LevelManagerTest, DamagedStoredCarLevelsReadWithinTheModelsRange) {
  auto car = Car("Buggy", 100, 2.0f);
  // Pairs of stored level and level read back: below 0 gives 0, past the model's 50 gives 50, and
  // 7 is left alone.
  const std::pair<int32_t, int32_t> levels[] = {{-1, 0}, {2147483647, 50}, {7, 7}};
  for (const auto& [stored, read] : levels) {
    SCOPED_TRACE(stored);
    auto store = PreferenceStore::CreateInMemory();
    store->SetInt("CarLevelBuggy", stored);
    store->SetInt("CarSizeLevelBuggy", stored);
    LogCapture log;
    EXPECT_EQ(CarProgress::GetCarLevel(*store, *car), read);
    // Size levels have a fixed cap of their own, so the same stored number may be cut further than
    // the car level.
    EXPECT_EQ(CarProgress::GetCarSizeLevel(*store, *car), std::min(read, CarProgress::kMaxSizeLevel));
    CarProgress::GetCarLevel(*store, *car);  // a second read does not log again
    EXPECT_EQ(log.Count(LogLevel::Error, "SAVE: stored CarLevelBuggy"), stored == read ? 0 : 1);
  }
}

TEST_F(LevelManagerTest, DeveloperShortcutJumpsToLevelHundredAndOne) {
  Launch launch(*profile);
  // Filled by hand so that the zero below shows the shortcut emptying the bar; it would otherwise
  // have been empty from the start.
  launch.levels->progressionPercent = 0.7f;
  launch.levels->SetLevelNineTeen();
  EXPECT_EQ(launch.levels->GetLevel(), 101);
  EXPECT_EQ(launch.levels->progressionPercent, 0.0f);
  EXPECT_EQ(profile->GetInt("GeneralLevel"), 101);
}

TEST_F(LevelManagerTest, SecondLevelManagerDestroysItsOwnObject) {
  Launch launch(*profile);
  GameObject& second = launch.test.scene().CreateObject("Second");
  // Outside a build the component sets itself up as soon as it is added, so the duplicate is
  // marked destroyed without a step.
  second.AddComponent<LevelManager>();
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_EQ(LevelManager::instance.Get(), launch.levels);
}

}  // namespace
}  // namespace bd
