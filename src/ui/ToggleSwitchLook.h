#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"

namespace bd {

/// Draws a toggle picture as an on/off switch: the picture's sprite says which way it is,
/// and this moves the knob to that side, colours the track and writes "ON" or "OFF" on the
/// free side. The renderer has no toggle pictures of its own, so the settings toggles carry
/// this. Runs after the frame's updates, before drawing.
class ToggleSwitchLook : public Component {
 public:
  static constexpr const char* kOnLabel = "ON";
  static constexpr const char* kOffLabel = "OFF";

  /// The toggle picture whose sprite is followed.
  Ref<Image> picture;
  /// The sprite that means the feature is on; any other sprite shows the switch off.
  std::string featureOnSprite;
  /// The knob, a child of the picture; pinned to its right end when on, its left end when off.
  Ref<RectTransform> knob;
  /// "ON" or "OFF", a child of the picture on the side the knob leaves free.
  Ref<Text> label;
  /// Gap between the knob and the track's end, canvas units.
  float knobInset = 10.0f;
  glm::vec4 onColor{0.30f, 0.80f, 0.35f, 1.0f};
  glm::vec4 offColor{0.46f, 0.50f, 0.58f, 1.0f};
  /// For the sounds toggle: when the run has no sound output, the switch shows off in a dim
  /// track whatever its choice, and `unavailableNote` ("No sound device") shows beside it.
  bool followsSoundOutput = false;
  Ref<GameObject> unavailableNote;
  glm::vec4 unavailableColor{0.30f, 0.32f, 0.38f, 1.0f};

  /// True when this toggle stands for a sound output the run does not have.
  bool ShowsUnavailable() const;

  /// True when the picture shows the feature on.
  bool ShowsOn() const;
  /// Puts the knob, colour and label in line with the picture now.
  void Apply();

  void LateUpdate() override { Apply(); }
};

}  // namespace bd
