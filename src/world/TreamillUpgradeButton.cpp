#include "world/TreamillUpgradeButton.h"

#include <cassert>

#include "actions/SoundManager.h"
#include "core/AmountNotation.h"
#include "core/MoneyManager.h"
#include "core/StoredValues.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Text.h"
#include "world/ConveyorScript.h"

namespace bd {

std::string TreamillUpgradeButton::LevelKey() const {
  assert(treadmill && "TreamillUpgradeButton: no treadmill set");
  return std::string(kLevelKeyPrefix) + (treadmill ? treadmill->GetGameObject().name : std::string());
}

void TreamillUpgradeButton::Awake() {
  // A damaged level (below 0, past the last, not a whole number) is logged and played as the
  // nearest level the belt can have; the stored value stays until the next upgrade replaces it.
  level = StoredValues::ReadLevel(GetEngine().Prefs(), LevelKey(), kMaxLevel);
}

void TreamillUpgradeButton::Start() {
  if (upgradeButton) {
    // A weak handle: the button may outlive this component.
    upgradeButton->onClick.Add([self = Ref<TreamillUpgradeButton>(this)] {
      if (self) self->Upgrade();
    });
  }
  RefreshDisplay();
  ConfigureBelt();
}

void TreamillUpgradeButton::RefreshDisplay() {
  assert(levelText && costText && upgradeButton && "TreamillUpgradeButton: a widget is not set");
  if (!levelText || !costText || !upgradeButton) return;

  if (level >= kMaxLevel) {
    upgradeButton->GetGameObject().SetActive(false);
    levelText->SetText("lvl max");
    costText->SetText("");
    return;
  }
  levelText->SetText("lvl " + std::to_string(level + 1));

  assert(static_cast<size_t>(level) < prices.size() && "TreamillUpgradeButton: prices has too few entries");
  if (static_cast<size_t>(level) >= prices.size()) {
    costText->SetText("");
    upgradeButton->SetInteractable(false);
    return;
  }
  const int32_t price = prices[static_cast<size_t>(level)];
  costText->SetText(FormatAmount(price));

  assert(MoneyManager::instance && "TreamillUpgradeButton: no wallet in the scene");
  upgradeButton->SetInteractable(MoneyManager::instance && MoneyManager::instance->HasEnoughCoins(price));
}

void TreamillUpgradeButton::ConfigureBelt() {
  // A level without a speed keeps the belt at the speed it already has.
  if (static_cast<size_t>(level) >= treadmillSpeeds.size()) return;
  assert(treadmill && "TreamillUpgradeButton: no treadmill set");
  if (treadmill) treadmill->conveyorDriveSpeed = treadmillSpeeds[static_cast<size_t>(level)];
}

void TreamillUpgradeButton::MoneyUpdatedCallback() {
  // The wallet announces its balance once at start, possibly before this button's own start.
  if (levelText && costText && upgradeButton) RefreshDisplay();
}

std::optional<int32_t> TreamillUpgradeButton::NextPrice(const std::vector<int32_t>& prices, int32_t level) {
  if (level < 0 || level >= kMaxLevel || static_cast<size_t>(level) >= prices.size()) return std::nullopt;
  return prices[static_cast<size_t>(level)];
}

void TreamillUpgradeButton::Upgrade() {
  const std::optional<int32_t> next = NextPrice(prices, level);
  if (!next) return;

  assert(MoneyManager::instance && "TreamillUpgradeButton: no wallet in the scene");
  MoneyManager* wallet = MoneyManager::instance.Get();
  const int32_t price = *next;
  // The balance may have dropped since the button was last made usable: never go below zero.
  if (wallet == nullptr || !wallet->HasEnoughCoins(price)) {
    RefreshDisplay();
    return;
  }
  wallet->IncreaseCoins(-price);
  level += 1;
  GetEngine().Prefs().SetInt(LevelKey(), level);
  RefreshDisplay();
  ConfigureBelt();

  if (PublisherKit* kit = GetEngine().Kit()) kit->ShowInterstitial();
  // The same feedback as buying a car.
  GetEngine().Haptics().LightImpact();
  if (SoundManager::Instance) SoundManager::Instance->PlaySoundByIndex(0);
}

}  // namespace bd
