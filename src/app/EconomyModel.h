#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "boot/Tuning.h"

namespace bd {

/// How the physics belt moves cars, measured on the game and standing in for it in the
/// economy model: a car rides from its spawn point to the drop in a fixed time per belt
/// level unless a tap or a nuke sends it down first.
struct BeltThroughput {
  /// Seconds an untapped car takes from its spawn point to the drop, per belt level 0..4.
  std::array<double, kBeltUpgradeLevels + 1> rideSeconds{23.8, 17.5, 12.9, 10.0, 8.2};
  /// Cars one tap of the player sends into the drop, on average.
  double carsPerTap = 1.2;
  /// Share of the cars on the belt in view that a nuke sends into the drop.
  double nukeShare = 0.9;
};

/// The two players the model plays: the active one plays without a break, as the headless
/// bot does; the returning one opens the game for a visit now and then and closes it in
/// between, when nothing runs.
enum class EconomyPlayer { Active, Returning };

const char* EconomyPlayerName(EconomyPlayer player);

struct EconomyOptions {
  double hours = 48.0;  // wall-clock hours from the first start
  EconomyPlayer player = EconomyPlayer::Active;
  bool kit = true;  // the demo kit's videos and interstitials; false: no publisher kit
  BeltThroughput belt;
  double sampleSeconds = 60.0;      // seconds of play between two samples
  double visitSeconds = 300.0;      // the returning player's visit
  double visitGapSeconds = 7200.0;  // from the start of one visit to the next
  uint64_t seed = 1;
};

enum class PurchaseKind { CarLevel, CarSize, BeltLevel };

struct EconomyPurchase {
  double time = 0.0;  // wall seconds from the first start
  PurchaseKind kind = PurchaseKind::CarLevel;
  int treadmill = 0;
  int card = 0;  // the card index (belt levels: -1)
  int32_t price = 0;
  double balanceAfter = 0.0;
  double cheapestNext = 0.0;  // the cheapest offer of the treadmill in view afterwards (0: none)
  double wait = 0.0;          // seconds of play since the purchase before
  int32_t level = 0;          // the stored player level at the purchase
};

struct EconomyLevelUp {
  double time = 0.0;
  int32_t level = 0;             // the stored level reached
  double reward = 0.0;           // the plain reward (five times the highest price)
  double incomePerMinute = 0.0;  // belt payouts over the minutes before it
  bool video = false;            // the video reward was taken
};

struct EconomySample {
  double time = 0.0;
  int32_t levelShown = 1;
  double balance = 0.0;
  double nextPrice = 0.0;  // the cheapest offer of the treadmill in view
  double incomePerMinute = 0.0;
  double wait = 0.0;  // the wait before the latest purchase
};

/// A treadmill opening to the player: how much its first car levels pay per coin against
/// the best next car level of the treadmill before (income per second per coin).
struct TreadmillOpening {
  int treadmill = 0;
  double time = 0.0;
  double firstReturn = 0.0;
  double previousBest = 0.0;
};

struct EconomyVisit {
  double start = 0.0;
  int purchases = 0;
};

struct EconomyRun {
  EconomyPlayer player = EconomyPlayer::Active;
  bool kit = true;
  double seconds = 0.0;        // wall seconds modelled
  double playedSeconds = 0.0;  // of which the game ran
  std::vector<EconomySample> samples;
  std::vector<EconomyPurchase> purchases;
  std::vector<EconomyLevelUp> levelUps;
  std::vector<TreadmillOpening> openings;
  std::vector<EconomyVisit> visits;
  std::vector<std::pair<int32_t, double>> levelTimes;  // (stored level, wall second reached)
  double coinsPaidOut = 0.0;
  double coinsRewarded = 0.0;
  double coinsSpent = 0.0;
  int64_t carLevelsBought = 0;
  int64_t carSizesBought = 0;
  int64_t beltUpgradesBought = 0;
  int32_t level = 0;  // stored, from 0
  double balance = 0.0;
  int32_t lastCardLevel = 0;  // the stored level that unlocks the last card

  /// Wall second at which the stored `level` was first reached, or a negative value.
  double LevelTime(int32_t level) const;
};

/// Plays the game's economy without physics: the catalogue's formulas, the shop, level,
/// unlock, reward and belt-upgrade rules of the game's own code, and the bot's choices, with
/// the belt as a measured throughput. 48 hours take well under a second.
EconomyRun RunEconomy(const Tuning& tuning, const EconomyOptions& options);

}  // namespace bd
