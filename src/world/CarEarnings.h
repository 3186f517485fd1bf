#pragma once

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace bd {

class Car;

/// The coins a car collects while it rides and the label above it that shows them. The
/// counter starts at 0 each time the car is taken from the pool; a car built new also gets
/// one tick at its start. The label keeps one size in the world whatever the car's scale; the
/// label pass draws every label facing the camera, so nothing turns it per car. The belt's
/// label thinning fades it in and out (`FadeLabel`); between its changes a label costs
/// nothing per frame.
class CarEarnings : public Component {
 public:
  /// The car's own `Car` component; found at creation.
  Ref<Car> car;
  /// The label's root (text and coin icon), a child of the car; set on the template.
  Ref<GameObject> earningsRenderingParent;
  /// The text that shows the counter; set on the template.
  Ref<WorldText> coinsAccumulatedText;
  /// Coins collected since the car was taken from the pool; never wraps past the int32 range.
  int32_t accumulatedCoins = 0;
  /// How much of the label shows, 0..1; below 0 until the belt's label thinning first looks
  /// at the car (the label then shows as the template made it).
  float labelAlpha = -1.0f;
  /// Whether the belt's label thinning shows this label (the alpha fades towards it); false
  /// until it first does.
  bool labelShown = false;
  /// Size factor of the label's glyphs that the thinning asks for.
  float labelScale = 1.0f;
  /// Alpha per second the label fades in or out by.
  static constexpr float kLabelFadePerSecond = 4.0f;

  /// One earnings tick: adds the car's per-tick earnings (saturating at 2 147 483 647)
  /// and refreshes the label text and scale.
  void UpdateAccumulatedCoins();
  /// The counter.
  int32_t GetAccumulatedEarnings() const { return accumulatedCoins; }
  /// The look the belt's label thinning asks for, which touches neither the counter nor the
  /// text: shown or faded out, and the glyph size as a share of the template's. A car not
  /// looked at since it was built takes it at once; otherwise `FadeLabel` moves it there.
  void SetLabelLook(bool shown, float scale);
  /// The label's glyph size on the template, world units (0 without a label).
  float LabelSize() const;
  /// Moves the label's alpha towards its look by `seconds` of fading, and draws it so.
  void FadeLabel(float seconds);
  /// Whether the label's alpha is still on its way to its look.
  bool LabelFading() const;

  void Awake() override;
  void Start() override;
  void OnSpawned() override;

 private:
  // Text from the counter; label root scale that undoes the car's own uniform scale.
  void RefreshLabel();

  // The label's glyph size on the template; 0 until the thinning first looks at the car.
  float labelSize = 0.0f;
};

}  // namespace bd
