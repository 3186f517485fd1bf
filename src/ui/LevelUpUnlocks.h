#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/Text.h"
#include "ui/CarScrollView.h"

namespace bd {

/// What a level opens, counted from 0 as stored: the one card whose required level (card
/// index + 10 × treadmill index) it is, beyond the first cards every shop has from the start,
/// and every tenth level as the bar shows it the next treadmill.
struct LevelUnlocks {
  struct Card {
    int treadmill = 0;
    int card = 0;
  };
  std::vector<Card> cards;
  std::optional<int> treadmill;  // the treadmill that opens, if any
};

/// What `level` opens with shops of `cardsPerShop[t]` cards for treadmill t.
LevelUnlocks UnlocksAtLevel(int32_t level, const std::vector<int>& cardsPerShop);

/// The level-up popup's news: in place of its usual car, the picture and name of the card
/// this level opened, and "New treadmill!" every tenth level. Answers the level-up press
/// after the level went up and the popup started to show; shows the usual car when the level
/// opens nothing.
class LevelUpUnlocks : public Component {
 public:
  static constexpr const char* kNewTreadmillText = "New treadmill!";

  /// The shops, treadmill 0 first: their cards lend their pictures and names.
  std::vector<Ref<CarScrollView>> shops;
  /// The popup's usual car, hidden while a new card shows.
  Ref<GameObject> defaultCar;
  /// The new card's picture (sprite and paint copied from its card) and name.
  Ref<GameObject> newCar;
  Ref<Image> newCarPicture;
  Ref<Text> newCarName;
  /// "New treadmill!", shown on the levels that open one.
  Ref<GameObject> newTreadmill;

  /// What the last level-up opened.
  const LevelUnlocks& Shown() const { return shown; }

  /// Fills the popup's car for the level reached now.
  void LevelUpCallback();

 private:
  LevelUnlocks shown;
};

}  // namespace bd
