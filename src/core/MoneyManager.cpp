#include "core/MoneyManager.h"

#include "core/StoredValues.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace bd {

void MoneyManager::Awake() {
  if (instance && instance.Get() != this) {
    GetScene().Destroy(GetGameObject());
    return;
  }
  instance = this;
  Load();
}

void MoneyManager::Load() {
  PreferenceStore& prefs = GetEngine().Prefs();
  std::string stored = StoredValues::ReadNumberText(prefs, kCoinsKey, "");
  // Fewer than two characters counts as no balance (a stored "0" or "7" too).
  if (stored.size() < 2) {
    coins = BigAmount(1.0, 2);
    return;
  }
  auto parsed = StoredValues::ParseFiniteAmount(stored);
  if (!parsed) {
    // The balance stays zero and the next change replaces the stored text, so the text is
    // kept aside first: nothing the player had is silently lost.
    prefs.SetString(kUnreadableCoinsKey, stored);
    Log::Error("{} (stored coins: \"{}\"; kept under {})", parsed.error(), StoredValues::Shortened(stored),
               kUnreadableCoinsKey);
    return;
  }
  coins = *parsed;
  if (coins.IsNegative())
    Log::Warning("SAVE: stored coins are negative ({}); the balance is kept as stored", coins.ToStoredText());
}

void MoneyManager::Start() { RaiseUpdated(); }

void MoneyManager::IncreaseCoins(int32_t amount) { IncreaseCoins(BigAmount(amount)); }

void MoneyManager::IncreaseCoins(const BigAmount& amount) {
  coins = coins + amount;
  GetEngine().Prefs().SetString(kCoinsKey, coins.ToStoredText());
  RaiseUpdated();
}

bool MoneyManager::HasEnoughCoins(int32_t objectToPurchasePrice) const {
  return coins >= BigAmount(objectToPurchasePrice);
}

void MoneyManager::RaiseUpdated() {
  if (moneyUpdatedEvent != nullptr) moneyUpdatedEvent->RaiseEvent(nullptr);
}

}  // namespace bd
