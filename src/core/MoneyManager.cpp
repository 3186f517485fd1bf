#include "core/MoneyManager.h"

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
  std::string stored = GetEngine().Prefs().GetString(kCoinsKey, "");
  // Fewer than two characters counts as no balance (a stored "0" or "7" too).
  if (stored.size() < 2) {
    coins = BigAmount(1.0, 2);
    return;
  }
  auto parsed = BigAmount::ParseStoredText(stored);
  if (!parsed) {
    // The balance stays zero; the text stays in the store until the next change replaces it.
    Log::Error("{} (stored coins: \"{}\")", parsed.error(), stored);
    return;
  }
  coins = *parsed;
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
