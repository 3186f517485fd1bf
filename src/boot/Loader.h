#pragma once

#include "engine/scene/Component.h"

namespace bd {

/// The boot scene's one behaviour: sets the frame rate, then loads the game scene a moment
/// later, so the boot screen shows for at least that long. Its object survives the load.
/// Once the boot screen is up, it makes the game's sounds meanwhile, so that neither the first
/// picture nor the game scene's load waits for them.
class Loader : public Component {
 public:
  /// Frames per second the window loop aims for.
  static constexpr int kTargetFrameRate = 60;
  /// Scaled seconds between the start and the load of the game scene.
  static constexpr float kLoadDelaySeconds = 0.1f;

  void Start() override;
  void Update() override;

 private:
  void LoadGameScene();

  int updates = 0;
};

}  // namespace bd
