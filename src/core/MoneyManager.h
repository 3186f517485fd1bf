#pragma once

#include <cstdint>

#include "core/GameEvent.h"
#include "engine/scene/Component.h"
#include "engine/text/BigAmount.h"

namespace bd {

/// The player's coin balance: kept under "Coins" in the stored big-amount text, saved at
/// every change, announced through `moneyUpdatedEvent` after every change and once at start.
/// The wallet never refuses a change; buyers ask `HasEnoughCoins` first.
class MoneyManager : public Component {
 public:
  static constexpr const char* kCoinsKey = "Coins";
  /// Where an unreadable stored balance is kept before the next change replaces it.
  static constexpr const char* kUnreadableCoinsKey = "beltdrop.unreadableCoins";
  /// The balance of a profile that has none stored.
  static constexpr int32_t kStartCoins = 100;

  /// The published wallet; the first one created wins.
  inline static Ref<MoneyManager> instance;

  BigAmount coins;
  GameEvent* moneyUpdatedEvent = nullptr;  // an application asset

  BigAmount GetCoins() const { return coins; }
  /// Adds `amount` (negative to spend), saves, then raises `moneyUpdatedEvent`.
  void IncreaseCoins(int32_t amount);
  void IncreaseCoins(const BigAmount& amount);
  /// True when the balance is at least `objectToPurchasePrice`.
  bool HasEnoughCoins(int32_t objectToPurchasePrice) const;

  void Awake() override;
  void Start() override;

 private:
  void Load();
  void RaiseUpdated();
};

}  // namespace bd
