#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"

namespace bd {

/// What a payout shows: a "+N" in the amount notation that rises from where the car dropped
/// and fades, and a short punch of the coin counter. Called after each payout; it does not
/// change what is paid. One per scene; published in `INSTANCE` at start.
class PayoutPopups : public Component {
 public:
  inline static Ref<PayoutPopups> INSTANCE;

  /// Seconds a "+N" rises and fades.
  static constexpr float kRiseSeconds = 1.1f;
  /// Canvas units it rises.
  static constexpr float kRiseUnits = 170.0f;
  /// Seconds of one punch of the counter, and how much bigger it gets at its height.
  static constexpr float kPunchSeconds = 0.22f;
  static constexpr float kPunchGrowth = 0.14f;

  /// One reusable "+N": its rect (a child of `layer`) and its two texts, a dark shadow and the face.
  struct Label {
    Ref<RectTransform> rect;
    Ref<Text> shadow;
    Ref<Text> face;
  };

  /// A rect over the whole canvas, anchored at its bottom-left; the labels are placed in it.
  Ref<RectTransform> layer;
  /// The labels, reused in turn (the oldest makes way when all are in the air).
  std::vector<Label> labels;
  /// The coin counter, whose scale punches; and its digits, whose glyphs punch with it.
  Ref<GameObject> counter;
  Ref<Text> counterText;
  /// Lowest and highest canvas Y a label starts at, so it rises in sight (above the shop, under
  /// the counter).
  float lowestStartY = 0.0f;
  float highestStartY = 1920.0f;
  /// The scene's main camera; set at start.
  Ref<Camera> mainCamera;

  // Run statistics: payouts shown.
  int64_t shown = 0;

  /// Shows `amount` rising from the screen point of `worldPos` and punches the counter.
  void ShowPayout(const glm::vec3& worldPos, int32_t amount);
  /// The label of `labels[i]` while it is in the air, else null.
  const Text* LiveFace(size_t i) const;

  void Start() override;
  void LateUpdate() override;

 private:
  struct Flight {
    glm::vec2 start{0.0f};
    float age = -1.0f;  // negative: idle
  };
  std::vector<Flight> flights;
  size_t next = 0;
  float punchAge = -1.0f;
  float counterFontSize = 0.0f;
};

}  // namespace bd
