#include "core/MoneyManager.h"

#include <gtest/gtest.h>

#include "core/GameEventListener.h"
#include "engine/base/Log.h"
#include "support/BorrowedStore.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// One launch of the game with a wallet and a counter of money-updated events.
struct Launch {
  explicit Launch(PreferenceStore& profile) : test(Services(profile)) {
    test.Build([&](Scene& scene) {
      GameObject& object = scene.CreateObject("Wallet");
      wallet = &object.AddComponent<MoneyManager>();
      wallet->moneyUpdatedEvent = &updated;
      scene.CreateObject("Display").AddComponent<GameEventListener>(
          &updated, std::vector<EventResponse>{[this](const EventArgs*) {
            ++raised;
            seenBalance = wallet->GetCoins();
          }});
    });
  }
  static EngineServices Services(PreferenceStore& profile) {
    EngineServices services;
    services.prefs = test::BorrowedStore::Of(profile);
    return services;
  }

  GameEvent updated;  // outlives the engine, as application assets do
  test::TestEngine test;
  MoneyManager* wallet = nullptr;
  int raised = 0;
  BigAmount seenBalance;
};

class MoneyManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<PreferenceStore> profile = PreferenceStore::CreateInMemory();
};

TEST_F(MoneyManagerTest, FirstStartHasHundredCoinsNothingStoredAndOneStartEvent) {
  Launch launch(*profile);
  EXPECT_EQ(launch.raised, 0);  // raised at start, not at creation
  launch.test.Step();
  EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(100));
  EXPECT_FALSE(profile->HasKey("Coins"));
  EXPECT_EQ(launch.raised, 1);
  EXPECT_EQ(MoneyManager::instance.Get(), launch.wallet);
}

TEST_F(MoneyManagerTest, ChangeSavesBeforeAnnouncingAndSurvivesRestart) {
  {
    Launch launch(*profile);
    launch.test.Step();
    launch.wallet->IncreaseCoins(250);
    EXPECT_EQ(launch.seenBalance, BigAmount(350));
    EXPECT_EQ(profile->GetString("Coins"), "350");
    launch.wallet->IncreaseCoins(BigAmount(2.5, 21));
    EXPECT_EQ(profile->GetString("Coins"), "2.50e21");
    EXPECT_EQ(launch.raised, 3);
  }
  Launch again(*profile);
  EXPECT_EQ(again.wallet->GetCoins(), BigAmount(2.5, 21));
}

TEST_F(MoneyManagerTest, StoredTextsShorterThanTwoCharactersStartAtHundred) {
  for (const char* stored : {"", "0", "7"}) {
    SCOPED_TRACE(stored);
    profile->SetString("Coins", stored);
    Launch launch(*profile);
    EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(100));
  }
}

TEST_F(MoneyManagerTest, SpendingEverythingStoresZeroAndNextStartGivesHundred) {
  {
    Launch launch(*profile);
    launch.wallet->IncreaseCoins(-100);
    EXPECT_EQ(profile->GetString("Coins"), "0");
  }
  Launch again(*profile);
  EXPECT_EQ(again.wallet->GetCoins(), BigAmount(100));
}

TEST_F(MoneyManagerTest, LargeBalancesRoundTripThroughTheStore) {
  profile->SetString("Coins", "1E+15");
  Launch launch(*profile);
  EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(1.0, 15));
}

TEST_F(MoneyManagerTest, UnreadableStoredBalanceIsLoggedLeavesZeroAndIsReplacedByNextChange) {
  profile->SetString("Coins", "abc");
  LogCapture log;
  Launch launch(*profile);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "abc"));
  EXPECT_TRUE(launch.wallet->GetCoins().IsZero());
  EXPECT_EQ(profile->GetString("Coins"), "abc");  // kept until a change
  launch.test.Step();
  EXPECT_EQ(launch.raised, 1);  // still fully set up
  launch.wallet->IncreaseCoins(40);
  EXPECT_EQ(profile->GetString("Coins"), "40");
}

TEST_F(MoneyManagerTest, NegativeChangesAreAddedAsTheyAre) {
  Launch launch(*profile);
  launch.wallet->IncreaseCoins(-300);
  EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(-200));
  EXPECT_EQ(profile->GetString("Coins"), "-200");
}

TEST_F(MoneyManagerTest, HasEnoughCoinsComparesGreaterOrEqual) {
  Launch launch(*profile);
  EXPECT_TRUE(launch.wallet->HasEnoughCoins(100));
  EXPECT_FALSE(launch.wallet->HasEnoughCoins(101));
  EXPECT_TRUE(launch.wallet->HasEnoughCoins(-5));
  launch.wallet->IncreaseCoins(-150);  // balance -50
  EXPECT_TRUE(launch.wallet->HasEnoughCoins(-50));
  EXPECT_FALSE(launch.wallet->HasEnoughCoins(-49));
}

TEST_F(MoneyManagerTest, SecondWalletDestroysItsOwnObject) {
  Launch launch(*profile);
  GameObject& second = launch.test.scene().CreateObject("Second");
  second.AddComponent<MoneyManager>();
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_EQ(MoneyManager::instance.Get(), launch.wallet);
}

}  // namespace
}  // namespace bd
