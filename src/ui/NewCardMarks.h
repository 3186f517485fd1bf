#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "ui/CarScrollView.h"

namespace bd {

/// Marks the cards a level-up opened as new in their shops until the player has seen them:
/// a card that stays in sight (its shop shown, the list scrolled to it) for a second loses its
/// mark. A treadmill that opens marks its first cards too. The marks are stored under keys of
/// our own ("CarNewCarScrollView" + treadmill + "Car" + card: 1 while new), so they outlast a
/// relaunch.
class NewCardMarks : public Component {
 public:
  static constexpr const char* kNewKeyPrefix = "CarNewCarScrollView";
  /// Seconds a card must stay in sight to count as seen.
  static constexpr float kSeenSeconds = 1.0f;

  /// The shops, treadmill 0 first.
  std::vector<Ref<CarScrollView>> shops;

  static std::string NewKey(int treadmill, int card);
  /// Whether card `card` of treadmill `treadmill` is marked new.
  bool IsNew(int treadmill, int card) const;

  /// Answers the level-up press, after the cards were unlocked: marks what the level opened.
  void LevelUpCallback();

  void LateUpdate() override;

 private:
  void Mark(int treadmill, int card, bool value);
  // Loads the stored marks once every shop has built its cards.
  bool Load();

  bool loaded = false;
  std::vector<std::vector<bool>> marks;     // [treadmill][card]
  std::vector<std::vector<float>> seenFor;  // seconds in sight so far
};

}  // namespace bd
