#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

class CarEarnings;

/// Keeps the coin labels of one belt readable when the belt is full: a car riding close behind
/// a car whose label shows, in its file or the next, has its label faded out, and the distance
/// that counts as close grows towards the far end, where the labels of a crowd would pile up
/// on the screen; far labels are also drawn a little smaller. Every car
/// within the last quarter of the belt before the drop keeps its label at full size. Only
/// the look changes: the counters go on as before. Sits on a treadmill's cars parent and
/// looks at the `CarEarnings` of its children once a frame, after the cars have moved.
class EarningsLabelThinning : public Component {
 public:
  /// One car's label as the thinning sees it.
  struct Spot {
    /// The car's world position.
    glm::vec3 position{0.0f};
    /// In: whether the label showed last time (a shown label needs a slightly closer car to
    /// go, so labels do not flicker as cars jostle). Out: whether it shows now.
    bool shown = true;
    /// Out: the label's size factor, 1 near the drop down to kFarScale at the far end.
    float scale = 1.0f;
  };

  /// World Z of the drop end of the belt; the belt carries towards +Z.
  float dropZ = 0.0f;
  /// Length of the belt along Z, units.
  float beltLength = 36.0f;

  /// Share of the belt before the drop where every label shows at full size.
  static constexpr float kKeepNearDrop = 0.25f;
  /// A label goes when a shown one is less than this far ahead along the belt, units: about
  /// what two labels need not to overlap on the screen, which grows with the distance as the
  /// belt is seen more and more from the side.
  static constexpr float kNearGap = 2.8f;
  static constexpr float kFarGap = 6.5f;
  /// ... and less than this far across it, units: about a label's width, so the neighbouring
  /// file (the spawn points are 2.25 apart) counts and the file beyond it does not.
  static constexpr float kFile = 3.2f;
  /// A label that shows stays until a shown one comes this share of the gap closer.
  static constexpr float kStayShare = 0.8f;
  /// Size factor of labels at the far end.
  static constexpr float kFarScale = 0.75f;
  /// Alpha per second a label fades in or out by.
  static constexpr float kFadePerSecond = 4.0f;

  /// Decides which of `spots` (one belt's cars, in any order) show their labels and how
  /// large, walking from the drop to the far end.
  static void Thin(std::span<Spot> spots, float dropZ, float beltLength);

  void LateUpdate() override;

 private:
  // This frame's cars and their spots, kept to reuse the storage.
  std::vector<CarEarnings*> cars;
  std::vector<Spot> spots;
};

}  // namespace bd
