/*
 * Checks the coin balance: how it is read at launch, changed, saved and announced. Each launch
 * wires a wallet to an event and a listener that notes, at the moment it is called, both the
 * wallet's balance and the stored text, which is how the order of saving and announcing is proved.
 * The store belongs to the test and is borrowed by the launch, so a second launch over the same
 * store acts as a restart. Unreadable text must be logged and kept under a separate key, while
 * very short text counts as no balance.
 */
#include "core/MoneyManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
      // The response captures this launch's address, so a Launch must stay where it was built; a
      // copy's listener would still write into the old object.
      scene.CreateObject("Display").AddComponent<GameEventListener>(
          &updated, std::vector<EventResponse>{[this](const EventArgs*) {
            ++raised;
            seenBalance = wallet->GetCoins();
            // The fallback tells a missing key apart from an empty stored text.
            seenStored = test->Prefs().GetString(MoneyManager::kCoinsKey, "absent");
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
  std::string seenStored;  // the stored balance when the event was answered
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
  // The starting 100 is held in memory only; the first change is what writes the key.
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
    EXPECT_EQ(launch.seenStored, "350");  // saved before the answers run
    EXPECT_EQ(profile->GetString("Coins"), "350");
    // The 350 already held is far too small to show in the two decimals of the stored text, so a
    // restart reads back 2.5 * 10^21.
    launch.wallet->IncreaseCoins(BigAmount(2.5, 21));
    EXPECT_EQ(launch.seenStored, "2.50e21");
    EXPECT_EQ(profile->GetString("Coins"), "2.50e21");
    // One event at start and one for each of the two changes.
    EXPECT_EQ(launch.raised, 3);
  }
  Launch again(*profile);
  EXPECT_EQ(again.wallet->GetCoins(), BigAmount(2.5, 21));
}

TEST_F(MoneyManagerTest, StoredTextsShorterThanTwoCharactersStartAtHundred) {
  // The rule goes by the length of the text, not its value: "7" is a valid number and is still
  // passed over.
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
    // No step is needed first: the balance is loaded at creation, and only the start event waits
    // for a frame.
    launch.wallet->IncreaseCoins(-100);
    EXPECT_EQ(profile->GetString("Coins"), "0");
  }
  // The stored "0" is a single character, so the short-text rule applies and the restart grants
  // 100 again.
  Launch again(*profile);
  EXPECT_EQ(again.wallet->GetCoins(), BigAmount(100));
}

TEST_F(MoneyManagerTest, LargeBalancesRoundTripThroughTheStore) {
  // This exponent spelling differs from the "2.50e21" form that the wallet writes; both must be
  // readable.
  profile->SetString("Coins", "1E+15");
  Launch launch(*profile);
  EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(1.0, 15));
}

TEST_F(MoneyManagerTest, UnreadableStoredBalancesAreLoggedKeptAsideLeaveZeroAndAreReplacedByNextChange) {
  // Not-a-number and infinite balances could never buy anything again: they are damage too.
  const std::string hugeNumber = "9" + std::string(400, '0');
  // The huge number has 401 digits, about 9 * 10^400, while the largest double is about 1.8 *
  // 10^308.
  const std::pair<const char*, std::string> cases[] = {
      {"letters", "abc"},
      {"not a number", "NaN"},
      {"infinity", "Infinity"},
      {"minus infinity", "-Infinity"},
      {"a number past any double", hugeNumber},
      {"a bad exponent", "5e"},
  };
  for (const auto& [name, stored] : cases) {
    SCOPED_TRACE(name);
    auto store = PreferenceStore::CreateInMemory();
    store->SetString("Coins", stored);
    LogCapture log;
    Launch launch(*store);
    // Matching the first 40 characters is enough to recognise the long number; shorter texts are
    // matched whole.
    EXPECT_EQ(log.Count(LogLevel::Error, "stored coins: \"" + stored.substr(0, 40)), 1);
    EXPECT_TRUE(launch.wallet->GetCoins().IsZero());
    EXPECT_EQ(store->GetString("Coins"), stored);                            // kept until a change
    EXPECT_EQ(store->GetString(MoneyManager::kUnreadableCoinsKey), stored);  // and kept aside after it
    launch.test.Step();
    EXPECT_EQ(launch.raised, 1);  // still fully set up
    // The change counts from zero, not from the starting 100, and replaces the damaged text under
    // the main key only.
    launch.wallet->IncreaseCoins(40);
    EXPECT_EQ(store->GetString("Coins"), "40");
    EXPECT_EQ(store->GetString(MoneyManager::kUnreadableCoinsKey), stored);
  }
}

TEST_F(MoneyManagerTest, AWholeNumberStoredAsAnIntegerReadsAsItsTextAndANegativeBalanceStaysWithAWarning) {
  // An integer reads as if it were the text "5000", a float is refused and leaves the starting
  // 100, and a negative text is kept as the balance.
  const struct {
    const char* name;
    std::function<void(PreferenceStore&)> store;
    BigAmount coins;
    const char* logged;  // a warning or error expected, or null
  } cases[] = {
      {"an integer", [](PreferenceStore& p) { p.SetInt("Coins", 5000); }, BigAmount(5000), nullptr},
      {"a float", [](PreferenceStore& p) { p.SetFloat("Coins", 5000.0f); }, BigAmount(100), "is a float"},
      {"negative text", [](PreferenceStore& p) { p.SetString("Coins", "-250"); }, BigAmount(-250),
       "stored coins are negative (-250)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = PreferenceStore::CreateInMemory();
    c.store(*store);
    LogCapture log;
    Launch launch(*store);
    EXPECT_EQ(launch.wallet->GetCoins(), c.coins);
    if (c.logged != nullptr) {
      // The table gives only the text, so either severity is accepted, but there must be exactly
      // one entry.
      EXPECT_EQ(log.Entries().size(), 1u);
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged) || log.Contains(LogLevel::Warning, c.logged));
    } else {
      EXPECT_TRUE(log.Entries().empty());
    }
  }
}

TEST_F(MoneyManagerTest, NegativeChangesAreAddedAsTheyAre) {
  Launch launch(*profile);
  // 100 - 300 = -200, with no floor at zero, so a caller that must not overspend has to ask
  // HasEnoughCoins first.
  launch.wallet->IncreaseCoins(-300);
  EXPECT_EQ(launch.wallet->GetCoins(), BigAmount(-200));
  EXPECT_EQ(profile->GetString("Coins"), "-200");
}

TEST_F(MoneyManagerTest, HasEnoughCoinsComparesGreaterOrEqual) {
  Launch launch(*profile);
  EXPECT_TRUE(launch.wallet->HasEnoughCoins(100));
  EXPECT_FALSE(launch.wallet->HasEnoughCoins(101));
  EXPECT_TRUE(launch.wallet->HasEnoughCoins(-5));
  // Below zero the comparison stays a plain one: -50 >= -50 holds, -50 >= -49 does not.
  launch.wallet->IncreaseCoins(-150);  // balance -50
  EXPECT_TRUE(launch.wallet->HasEnoughCoins(-50));
  EXPECT_FALSE(launch.wallet->HasEnoughCoins(-49));
}

TEST_F(MoneyManagerTest, SecondWalletDestroysItsOwnObject) {
  Launch launch(*profile);
  GameObject& second = launch.test.scene().CreateObject("Second");
  second.AddComponent<MoneyManager>();
  EXPECT_TRUE(second.IsDestroyed());
  // The first wallet must remain the shared instance; the duplicate may not take its place before
  // going.
  EXPECT_EQ(MoneyManager::instance.Get(), launch.wallet);
}

}  // namespace
}  // namespace bd
