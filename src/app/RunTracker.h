#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/text/BigAmount.h"

namespace bd {

class Engine;
class Scene;
class TreamillUpgradeButton;

/// Follows a run of the game scene for its report, without changing anything in it: every
/// change of the balance (through the wallet's money-updated event: the lowest balance, the
/// coins spent and the coins paid in), the car level and size purchases (their events), the
/// belt upgrades (the upgrade levels going up), the level-ups and the scene second at which
/// each level was first reached. Construct it before the engine, so it outlives the scene
/// whose listener calls it.
class RunTracker {
 public:
  /// Looks at the active scene; call before every frame and once after the last one. On the
  /// first look at a game scene it adds one object with the event listeners.
  void Observe(Engine& engine);

  /// The lowest balance seen, or nothing before the game scene ran.
  const std::optional<BigAmount>& MinCoins() const { return minCoins; }
  /// Coins taken by purchases and coins added by payouts and rewards, since the first look.
  double CoinsSpent() const { return coinsSpent; }
  double CoinsAdded() const { return coinsAdded; }
  int64_t CarLevelsBought() const { return carLevelsBought; }
  int64_t CarSizesBought() const { return carSizesBought; }
  int64_t BeltUpgradesBought() const { return beltUpgradesBought; }
  int64_t LevelUps() const { return levelUps; }
  /// (level counted from 0, scene second first seen), in the order reached; the first entry
  /// is the level the run started at.
  const std::vector<std::pair<int32_t, double>>& LevelTimes() const { return levelTimes; }

  /// Answers the wallet's money-updated event.
  void MoneyUpdated();
  void CarPurchased() { ++carLevelsBought; }
  void CarSizePurchased() { ++carSizesBought; }

 private:
  void Attach(Engine& engine, Scene& scene);

  Scene* attached = nullptr;
  std::optional<BigAmount> lastCoins;
  std::optional<BigAmount> minCoins;
  double coinsSpent = 0.0;
  double coinsAdded = 0.0;
  int64_t carLevelsBought = 0;
  int64_t carSizesBought = 0;
  int64_t beltUpgradesBought = 0;
  int64_t levelUps = 0;
  std::optional<int32_t> lastLevel;
  std::vector<std::pair<int32_t, double>> levelTimes;
  static constexpr int kBelts = 5;
  std::array<Ref<TreamillUpgradeButton>, kBelts> belts;
  std::array<int32_t, kBelts> beltLevels{};
};

}  // namespace bd
