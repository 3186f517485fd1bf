#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class CarEarnings;

/// Keeps the coin labels of one belt readable when the belt is full: a car riding close behind
/// a car whose label shows, near enough across for the two labels to meet, has its label faded
/// out, and the distance
/// that counts as close grows towards the far end, where the labels of a crowd would pile up
/// on the screen; far labels are also drawn a little smaller. Every car
/// within the last quarter of the belt before the drop keeps its label at full size. Only
/// the look changes: the counters go on as before. Sits on a treadmill's cars parent and
/// looks at the `CarEarnings` of its children ten times a second, after the cars have moved;
/// in every frame between, it fades the labels whose look changed (only those).
class EarningsLabelThinning : public Component {
 public:
  /// One car's label as the thinning sees it.
  struct Spot {
    /// The car's world position.
    glm::vec3 position{0.0f};
    /// The label's width in the world, units (see `LabelWidth`).
    float width = 0.0f;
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
  /// ... and when the two labels' half widths overlap across the belt (for amounts of three
  /// characters and more the neighbouring file counts, the spawn points being 2.25 apart; the
  /// file beyond it does not). A label's width in glyph sizes: this much per character (the
  /// digits of the label font) plus the coin and its gap.
  static constexpr float kWidthPerCharacter = 0.55f;
  static constexpr float kWidthOfCoin = 0.95f;
  /// A label that shows stays until a shown one comes this share of the gap closer.
  static constexpr float kStayShare = 0.8f;
  /// Size factor of labels at the far end.
  static constexpr float kFarScale = 0.75f;
  /// Seconds between two looks at the belt; the labels fade in between (`CarEarnings`).
  static constexpr float kLookSeconds = 0.1f;

  /// Decides which of `spots` (one belt's cars, in any order) show their labels and how
  /// large, walking from the drop to the far end.
  static void Thin(std::span<Spot> spots, float dropZ, float beltLength);

  /// The width in the world of a label showing `characters` characters in glyphs `size` tall.
  static constexpr float LabelWidth(size_t characters, float size) {
    return size * (kWidthPerCharacter * static_cast<float>(characters) + kWidthOfCoin);
  }

  /// Fades the labels on their way to their look, then looks at the belt's cars every
  /// kLookSeconds (at once the first time) and gives each label its look.
  void LateUpdate() override;

 private:
  void Look();

  // Seconds until the next look.
  float untilLook = 0.0f;
  // The `CarEarnings` of each child of this object as last seen (looked up again only for a
  // child that changed), and this look's spots of the active ones.
  std::vector<Ref<CarEarnings>> cars;
  std::vector<Spot> spots;
  std::vector<CarEarnings*> looked;
  // The labels still fading towards their look, as of the last look.
  std::vector<Ref<CarEarnings>> fading;
};

}  // namespace bd
