#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class Button;
class ConveyorScript;
class Text;

/// The speed upgrade of one treadmill belt: four levels can be bought, each for its entry of
/// `prices`, and each level sets the belt's drive speed from `treadmillSpeeds`. The level is
/// kept under "TreadmillLevel" followed by the belt object's name. The display and the
/// button's interactable state are worked out at start, after each upgrade and whenever
/// the balance changes (`MoneyUpdatedCallback`), so an upgrade is buyable as soon as the
/// coins are there.
class TreamillUpgradeButton : public Component {
 public:
  /// Levels that can be bought; at this level the button reads "lvl max".
  static constexpr int32_t kMaxLevel = 4;
  /// Start of the preference key; the belt object's name follows with no separator.
  static constexpr const char* kLevelKeyPrefix = "TreadmillLevel";

  /// Shows "lvl " and level + 1, or "lvl max".
  Ref<Text> levelText;
  /// Shows the next price in the short amount notation, or nothing at the maximum.
  Ref<Text> costText;
  /// The buy button; its click upgrades. Hidden at the maximum.
  Ref<Button> upgradeButton;
  /// The belt whose speed this button sets; its object's name forms the key.
  Ref<ConveyorScript> treadmill;
  /// Entry i is the price of going from level i to i + 1 (entries 0 to 3 are used).
  std::vector<int32_t> prices;
  /// Entry i is the belt's drive speed at level i, newtons (entries 0 to 4 when present).
  std::vector<float> treadmillSpeeds;
  /// Upgrades bought for this belt, 0 to 4 (a larger stored value shows the maximum).
  int32_t level = 0;

  /// Buys the next level: pays its price, stores the level, refreshes the display, sets the
  /// belt's speed, asks for an interstitial and plays the purchase feedback. Does nothing
  /// at the maximum, where the button is hidden, and only refreshes the display when the
  /// balance no longer covers the price (a click on a button not yet refreshed).
  void Upgrade();
  /// Answers the wallet's money-updated event: the display and the button follow the balance.
  void MoneyUpdatedCallback();

  /// The price of the next level after `level` for a belt with `prices`, or nothing at the
  /// maximum (or past the prices given).
  static std::optional<int32_t> NextPrice(const std::vector<int32_t>& prices, int32_t level);

  void Awake() override;
  void Start() override;

 private:
  std::string LevelKey() const;
  void RefreshDisplay();
  void ConfigureBelt();
};

}  // namespace bd
