/*
 * Plays launches of the game on an in-memory profile and checks how the upgrade widget, the
 * wallet, the belt and the profile agree. Each launch builds a scene, sets the balance and runs
 * one frame; after that the tests drive it by button clicks and coin changes. The wallet raises an
 * event on a coin change, and a listener per treadmill passes it to that treadmill's widget.
 * Stored levels count from 0 and the label shows one more, so stored level 2 reads "lvl 3". The
 * profile belongs to the test, not to the engine, so a second launch can pick up what the first
 * one saved.
 */
#include "world/TreamillUpgradeButton.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/SoundManager.h"
#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "core/MoneyManager.h"
#include "engine/base/Log.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Text.h"
#include "support/BorrowedStore.h"
#include "support/TestEngine.h"
#include "world/ConveyorScript.h"

namespace bd {
namespace {

// Indexed by the stored level: entry n is the cost of going from level n to n + 1. Four prices
// therefore give five levels, 0 to 4, and level 4 has no price.
const std::vector<int32_t> kPrices = {150, 1500, 25000, 400000};
// Also indexed by the stored level, with one entry more than the prices because the last level
// needs a speed too.
const std::vector<float> kSpeeds = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
// It differs from every entry of kSpeeds, so a belt still at 0.5 proves that no level speed was
// applied.
constexpr float kSceneSpeed = 0.5f;  // the belt's speed before any level applies

// One treadmill: a belt and its upgrade widget with a button and two labels.
struct Treadmill {
  // The pointers refer to components of the launch's scene and must not be used once that launch
  // is gone.
  ConveyorScript* belt = nullptr;
  TreamillUpgradeButton* upgrade = nullptr;
  Button* button = nullptr;
  Text* levelText = nullptr;
  Text* costText = nullptr;
};

struct LaunchOptions {
  // The name is part of the storage key: "Belt" keeps its level under "TreadmillLevelBelt".
  std::vector<std::string> beltNames = {"Belt"};
  int32_t coins = MoneyManager::kStartCoins;  // the balance before the first frame
  bool withKit = true;
  // May be shorter than the price list, to test a level that has no speed.
  std::vector<float> speeds = kSpeeds;
};

// One launch of the game on `profile`: a wallet, a sound manager and one treadmill per
// belt name. The widgets start when the first frame runs (`Start`).
class Launch {
 public:
  // Only the engine is set up in the initializer list. The members declared after it have default
  // initializers that run later, so the body is the place to fill them.
  Launch(PreferenceStore& profile, const LaunchOptions& options) : test(Services(profile, options.withKit)) {
    // Gives null when the engine has no kit, so tests that launch without one must not read
    // through it.
    kit = dynamic_cast<ScriptedPublisherKit*>(test->Kit());
    const AudioClip& purchase =
        test->GetAssets().GetOrCreate<AudioClip>("purchase", "purchase", std::vector<float>(100), 1000);
    test.Build([&](Scene& scene) {
      wallet = &scene.CreateObject("Wallet").AddComponent<MoneyManager>();
      // Wired before any coins change, so that the widgets' listeners can hear of each change.
      wallet->moneyUpdatedEvent = &moneyUpdated;
      GameObject& listeners = scene.CreateObject("Listeners");
      GameObject& sound = scene.CreateObject("SoundManager");
      auto& manager = sound.AddComponent<SoundManager>();
      manager.sfxSource.push_back(&scene.CreateObject("Voice", &sound).AddComponent<AudioSource>());
      manager.sfx = {&purchase};

      for (const std::string& name : options.beltNames) {
        Treadmill t;
        // The belt's object carries the bare name, since the level key is built from it; the
        // widget gets a suffix and stays distinct.
        GameObject& beltObject = scene.CreateObject(name);
        t.belt = &beltObject.AddComponent<ConveyorScript>();
        t.belt->conveyorDriveSpeed = kSceneSpeed;
        GameObject& widget = scene.CreateObject(name + "Upgrade");
        t.button = &scene.CreateObject("Buy", &widget).AddComponent<Button>();
        t.levelText = &scene.CreateObject("Level", &widget).AddComponent<Text>();
        t.costText = &scene.CreateObject("Cost", &widget).AddComponent<Text>();
        t.upgrade = &widget.AddComponent<TreamillUpgradeButton>();
        t.upgrade->levelText = t.levelText;
        t.upgrade->costText = t.costText;
        t.upgrade->upgradeButton = t.button;
        t.upgrade->treadmill = t.belt;
        t.upgrade->prices = kPrices;
        t.upgrade->treadmillSpeeds = options.speeds;
        // One listener per treadmill on the shared event, so a purchase on one belt also refreshes
        // the buttons of the others.
        listeners.AddComponent<GameEventListener>(
            &moneyUpdated, std::vector<EventResponse>{Respond<TreamillUpgradeButton>(
                               t.upgrade, &TreamillUpgradeButton::MoneyUpdatedCallback)});
        treadmills.push_back(t);
      }
    });
    // Adds a difference rather than setting a balance. On a new profile the result is exactly
    // options.coins; with the default the difference is 0, which leaves a saved balance as it is.
    wallet->IncreaseCoins(options.coins - MoneyManager::kStartCoins);
    // The first frame starts the widgets, so the balance has to be in place before it and the
    // labels can be read after it.
    test.Step();
  }

  static EngineServices Services(PreferenceStore& profile, bool withKit) {
    EngineServices services;
    // The engine only borrows the store, so a test can still read the profile after the launch is
    // destroyed.
    services.prefs = test::BorrowedStore::Of(profile);
    if (withKit) services.publisherKit = std::make_unique<ScriptedPublisherKit>();
    return services;
  }

  Treadmill& operator[](size_t index) { return treadmills[index]; }
  // Counts over the whole launch, matching on the clip name given in the constructor.
  int PurchaseSounds() {
    int count = 0;
    for (const PlayedSound& sound : test->Audio().Played()) count += sound.clip == "purchase" ? 1 : 0;
    return count;
  }

  GameEvent moneyUpdated;  // declared before the engine: outlives its listeners
  test::TestEngine test;
  ScriptedPublisherKit* kit = nullptr;  // owned by the engine; null without a kit
  MoneyManager* wallet = nullptr;
  std::vector<Treadmill> treadmills;
};

class TreamillUpgradeButtonTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so no levels or coins leak from one test to
  // the next.
  std::unique_ptr<PreferenceStore> profile = PreferenceStore::CreateInMemory();
};

TEST_F(TreamillUpgradeButtonTest, StartShowsTheStoredLevelAndGivesTheBeltItsSpeed) {
  struct Case {
    const char* name;
    int32_t stored;  // -1: nothing stored
    size_t speedCount;
    const char* levelText;
    const char* costText;
    bool buttonShown;
    float beltSpeed;
  };
  // Stored level 3 shows "lvl 4", costs kPrices[3] = 400000 and runs at kSpeeds[3] = 4.0. Where
  // the speed list ends before the level, the belt keeps its scene speed but the labels still
  // follow the level. A stored 9 is played as 4.
  const Case cases[] = {
      {"new profile", -1, 5, "lvl 1", "150", true, 1.0f},
      {"level 1", 1, 5, "lvl 2", "1.50k", true, 2.0f},
      {"level 3", 3, 5, "lvl 4", "400.00k", true, 4.0f},
      {"level 4", 4, 5, "lvl max", "", false, 5.0f},
      {"level 4 without a fifth speed", 4, 4, "lvl max", "", false, kSceneSpeed},
      {"level 2 without its speed", 2, 2, "lvl 3", "25.00k", true, kSceneSpeed},
      {"stored level above the maximum plays as the last", 9, 5, "lvl max", "", false, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = PreferenceStore::CreateInMemory();
    if (c.stored >= 0) store->SetInt("TreadmillLevelBelt", c.stored);
    LaunchOptions options;
    // Covers every price, so a button that is not interactable can only be due to the maximum
    // level.
    options.coins = 1'000'000;
    // Keeps the first speedCount speeds: a count of 2 leaves {1.0, 2.0}, so level 2 finds no
    // entry.
    options.speeds.assign(kSpeeds.begin(), kSpeeds.begin() + static_cast<ptrdiff_t>(c.speedCount));
    Launch launch(*store, options);
    Treadmill& t = launch[0];

    EXPECT_EQ(t.levelText->GetText(), c.levelText);
    EXPECT_EQ(t.costText->GetText(), c.costText);
    EXPECT_EQ(t.button->GetGameObject().ActiveSelf(), c.buttonShown);
    EXPECT_EQ(t.button->IsInteractable(), c.buttonShown);
    EXPECT_FLOAT_EQ(t.belt->conveyorDriveSpeed, c.beltSpeed);
  }
}

TEST_F(TreamillUpgradeButtonTest, ClicksBuyEveryLevelUpToMaxWithPaymentStorageAndFeedback) {
  LaunchOptions options;
  options.coins = 1'000'000;
  Launch launch(*profile, options);
  Treadmill& t = launch[0];

  struct After {
    const char* levelText;
    const char* costText;
    float beltSpeed;
    int32_t balance;
  };
  // Each balance is the previous one less the price just paid: 1000000 - 150 = 999850, then - 1500
  // = 998350, - 25000 = 973350 and - 400000 = 573350.
  const After steps[] = {
      {"lvl 2", "1.50k", 2.0f, 999'850},
      {"lvl 3", "25.00k", 3.0f, 998'350},
      {"lvl 4", "400.00k", 4.0f, 973'350},
      {"lvl max", "", 5.0f, 573'350},
  };
  // The profile starts at level 0, so this one count is also the expected stored level and the
  // expected number of ads, haptics and sounds.
  int bought = 0;
  for (const After& after : steps) {
    SCOPED_TRACE(after.levelText);
    ASSERT_TRUE(t.button->Click());
    ++bought;
    EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(after.balance));
    // The balance is stored as decimal text, unlike the level, which is an integer.
    EXPECT_EQ(profile->GetString("Coins"), std::to_string(after.balance));
    EXPECT_EQ(profile->GetInt("TreadmillLevelBelt", -1), bought);
    EXPECT_EQ(t.levelText->GetText(), after.levelText);
    EXPECT_EQ(t.costText->GetText(), after.costText);
    EXPECT_FLOAT_EQ(t.belt->conveyorDriveSpeed, after.beltSpeed);
    EXPECT_EQ(launch.kit->Record().interstitialsShown, bought);
    EXPECT_EQ(launch.test->Haptics().Fired().size(), static_cast<size_t>(bought));
    EXPECT_EQ(launch.PurchaseSounds(), bought);
  }
  EXPECT_FALSE(t.button->GetGameObject().ActiveSelf());
  EXPECT_EQ(launch.test->Haptics().Fired().back(), HapticImpact::Light);

  // At the maximum nothing more can be bought, by click or by call.
  EXPECT_FALSE(t.button->Click());
  // The direct call bypasses the button, so here the refusal has to come from Upgrade itself.
  t.upgrade->Upgrade();
  EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(573'350));
  EXPECT_EQ(profile->GetInt("TreadmillLevelBelt", -1), 4);
  EXPECT_EQ(launch.kit->Record().interstitialsShown, 4);
}

// No frame is stepped between the coin changes and the checks: the event alone must update the
// button, both when the balance rises and when it falls.
TEST_F(TreamillUpgradeButtonTest, ButtonBecomesUsableAsSoonAsTheBalanceCoversThePrice) {
  Launch launch(*profile, {});  // 100 coins, the first level costs 150
  Treadmill& t = launch[0];
  EXPECT_FALSE(t.button->IsInteractable());
  EXPECT_FALSE(t.button->Click());
  launch.wallet->IncreaseCoins(49);  // 149: one coin short
  EXPECT_FALSE(t.button->IsInteractable());
  launch.wallet->IncreaseCoins(1);  // 150: exactly the price
  EXPECT_TRUE(t.button->IsInteractable());
  ASSERT_TRUE(t.button->Click());
  EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(0));
  EXPECT_EQ(t.levelText->GetText(), "lvl 2");
  EXPECT_FALSE(t.button->IsInteractable()) << "the next level costs 1500";
  launch.wallet->IncreaseCoins(1'500);
  EXPECT_TRUE(t.button->IsInteractable());
  // Leaves 500 of the 1500 coins, below the next price.
  launch.wallet->IncreaseCoins(-1'000);  // spent elsewhere
  EXPECT_FALSE(t.button->IsInteractable());
  EXPECT_EQ(launch.PurchaseSounds(), 1);
}

TEST_F(TreamillUpgradeButtonTest, AClickTheBalanceNoLongerCoversBuysNothing) {
  LaunchOptions options;
  options.coins = 200;
  Launch launch(*profile, options);
  Treadmill& t = launch[0];
  ASSERT_TRUE(t.button->IsInteractable());
  // Coins leave without the button hearing of it (a wallet with no event, as on a stale
  // screen): the click is checked again and refused.
  launch.wallet->moneyUpdatedEvent = nullptr;
  // Leaves 100 coins against a price of 150 while the button still reflects the earlier 200.
  launch.wallet->IncreaseCoins(-100);
  ASSERT_TRUE(t.button->IsInteractable());
  // Click returns true because the button was still interactable; it tells that the click was
  // delivered, not that anything was bought.
  ASSERT_TRUE(t.button->Click());
  EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(100)) << "the balance never goes below the price";
  // The fallback of -1 shows that no level was written at all, not even 0.
  EXPECT_EQ(profile->GetInt("TreadmillLevelBelt", -1), -1);
  EXPECT_EQ(t.levelText->GetText(), "lvl 1");
  EXPECT_FALSE(t.button->IsInteractable()) << "the refused click refreshed the button";
  EXPECT_EQ(launch.kit->Record().interstitialsShown, 0);
  EXPECT_EQ(launch.PurchaseSounds(), 0);
  EXPECT_TRUE(launch.test->Haptics().Fired().empty());
}

TEST_F(TreamillUpgradeButtonTest, TheNextLaunchSeesTheSavedBalanceWithoutAKit) {
  {
    Launch launch(*profile, {});
    // 100 + 1550 = 1650 coins, exactly the first two prices together. The block then ends this
    // launch before the next one opens the same profile.
    launch.wallet->IncreaseCoins(1'550);
  }
  LaunchOptions noKit;
  noKit.withKit = false;
  Launch next(*profile, noKit);  // 1650 coins
  Treadmill& t = next[0];
  ASSERT_TRUE(t.button->IsInteractable());
  ASSERT_TRUE(t.button->Click());  // 1500 left: exactly the next price
  EXPECT_TRUE(t.button->IsInteractable());
  ASSERT_TRUE(t.button->Click());  // 0 left
  EXPECT_FALSE(t.button->IsInteractable());
  EXPECT_EQ(t.levelText->GetText(), "lvl 3");
  EXPECT_EQ(next.PurchaseSounds(), 2);
}

// Unequal numbers of purchases, two on BeltA and one on BeltB, would reveal levels that were
// shared or swapped between the belts.
TEST_F(TreamillUpgradeButtonTest, EachBeltNameKeepsItsOwnLevel) {
  {
    LaunchOptions options;
    options.beltNames = {"BeltA", "BeltB"};
    options.coins = 1'000'000;
    Launch launch(*profile, options);
    ASSERT_TRUE(launch[0].button->Click());
    ASSERT_TRUE(launch[0].button->Click());
    ASSERT_TRUE(launch[1].button->Click());
  }
  EXPECT_EQ(profile->GetInt("TreadmillLevelBeltA", -1), 2);
  EXPECT_EQ(profile->GetInt("TreadmillLevelBeltB", -1), 1);

  // BeltC stands for a belt object that was given another name.
  LaunchOptions options;
  options.beltNames = {"BeltA", "BeltB", "BeltC"};
  Launch next(*profile, options);
  // BeltA stored 2, BeltB stored 1 and BeltC has nothing stored, so it starts at the first level.
  const char* levels[] = {"lvl 3", "lvl 2", "lvl 1"};
  const float speeds[] = {3.0f, 2.0f, 1.0f};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(options.beltNames[i]);
    EXPECT_EQ(next[i].levelText->GetText(), levels[i]);
    EXPECT_FLOAT_EQ(next[i].belt->conveyorDriveSpeed, speeds[i]);
  }
}

// A negative level and a value of the wrong type both play as level 0, so the float 2.0 is not
// converted to level 2; a level that is too high plays as the last one.
TEST_F(TreamillUpgradeButtonTest, DamagedStoredLevelsAreLoggedPlayedWithinRangeAndStayStored) {
  struct Case {
    const char* name;
    std::function<void(PreferenceStore&)> store;
    const char* logged;
    const char* levelText;
  };
  const Case cases[] = {
      {"negative", [](PreferenceStore& p) { p.SetInt("TreadmillLevelBelt", -3); }, "is -3, below 0", "lvl 1"},
      {"past the last level",
       [](PreferenceStore& p) { p.SetInt("TreadmillLevelBelt", std::numeric_limits<int32_t>::max()); },
       "is 2147483647, beyond the highest level 4", "lvl max"},
      {"a float", [](PreferenceStore& p) { p.SetFloat("TreadmillLevelBelt", 2.0f); }, "is a float", "lvl 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stored = PreferenceStore::CreateInMemory();
    c.store(*stored);
    // Taken before the launch and through both getters, so that one loop can check the integer
    // cases and the float case for changes.
    const int32_t storedInt = stored->GetInt("TreadmillLevelBelt", 99);
    const float storedFloat = stored->GetFloat("TreadmillLevelBelt", 99.0f);
    // Must exist before the launch, because the levels are read, and the errors logged, while the
    // Launch constructor runs the first frame.
    LogCapture log;
    Launch launch(*stored, {});
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("SAVE: stored TreadmillLevelBelt ") + c.logged));
    EXPECT_EQ(launch[0].levelText->GetText(), c.levelText);
    // Reading rewrites nothing: the damaged value stays until the next upgrade replaces it.
    EXPECT_EQ(stored->GetInt("TreadmillLevelBelt", 99), storedInt);
    EXPECT_EQ(stored->GetFloat("TreadmillLevelBelt", 99.0f), storedFloat);
  }
}

}  // namespace
}  // namespace bd
