#pragma once

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace bd {

class Car;

/// The coins a car collects while it rides and the label above it that shows them. The
/// counter starts at 0 each time the car is taken from the pool; a car built new also gets
/// one tick at its start. The label root turns to face the camera every frame and keeps
/// one size in the world whatever the car's scale.
class CarEarnings : public Component {
 public:
  /// The car's own `Car` component; found at creation.
  Ref<Car> car;
  /// The scene's main camera; found at creation. The label is not turned without one.
  Ref<Camera> mainCamera;
  /// The label's root (text and coin icon), a child of the car; set on the template.
  Ref<GameObject> earningsRenderingParent;
  /// The text that shows the counter; set on the template.
  Ref<WorldText> coinsAccumulatedText;
  /// Coins collected since the car was taken from the pool; never wraps past the int32 range.
  int32_t accumulatedCoins = 0;
  /// How much of the label shows, 0..1, as the belt's label thinning last set it; below 0
  /// until it first looks at the car after a spawn.
  float labelAlpha = -1.0f;
  /// Whether the belt's label thinning shows this label.
  bool labelShown = true;

  /// One earnings tick: adds the car's per-tick earnings (saturating at 2 147 483 647)
  /// and refreshes the label text and scale.
  void UpdateAccumulatedCoins();
  /// The counter.
  int32_t GetAccumulatedEarnings() const { return accumulatedCoins; }
  /// The label's look only (the counter is untouched): its alpha, 0..1, and its glyph size
  /// as a share of the template's.
  void SetLabelLook(float alpha, float scale);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnSpawned() override;

 private:
  // Text from the counter; label root scale that undoes the car's own uniform scale.
  void RefreshLabel();
  // Label root forward = opposite of the camera's forward.
  void FaceCamera();

  // The label's glyph size on the template; 0 until the label is first found.
  float labelSize = 0.0f;
};

}  // namespace bd
