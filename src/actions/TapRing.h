#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

/// A ring that grows and fades where a press on the world lands, so every tap shows, also one
/// that shoves nothing. Presses that land on a widget catching touches (buttons, the shop, a
/// popup) show none: those widgets answer by themselves.
class TapRing : public Component {
 public:
  /// Seconds the ring grows and fades.
  static constexpr float kSeconds = 0.4f;
  /// Its size at the start and at the end of its growth, as a share of `size`.
  static constexpr float kStartShare = 0.35f;
  static constexpr float kEndShare = 1.0f;

  /// The ring's rect on the game's canvas (anchored at the canvas's bottom-left) and its picture.
  Ref<RectTransform> ring;
  Ref<Image> picture;
  /// The ring's widest size, canvas units.
  float size = 170.0f;

  // Run statistics: rings shown.
  int64_t shown = 0;

  /// True while a ring is on screen.
  bool IsShowing() const { return age >= 0.0f; }

  void Start() override;
  void Update() override;

 private:
  float age = -1.0f;
  float alpha = 1.0f;
};

}  // namespace bd
