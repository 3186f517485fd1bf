#pragma once

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

/// Decides whether a car falling into the catch volume releases a coin that flies to the
/// coin counter, and which effect object plays it. Effects play only in the first levels
/// (stored level <= 4 when the scene starts) and at most once every half second of scene time.
class CoinEffectsManager : public Component {
 public:
  /// Highest stored level (read at start) that still gets coin effects.
  static constexpr int kLevelGate = 4;
  /// Scene seconds that must strictly pass between two accepted falls.
  static constexpr float kThrottleSeconds = 0.5f;
  /// Coins released per effect.
  static constexpr int kCoinsPerEffect = 1;

  /// The published instance; empty until it started and once its object is destroyed.
  inline static Ref<CoinEffectsManager> INSTANCE;

  /// The coin counter; its current screen position is where the coins fly.
  Ref<RectTransform> targetUIElement;
  /// The scene's main camera (set at start), turning a world position into screen pixels.
  Ref<Camera> mainCamera;
  /// Parent of the effect objects; its children, in order, are the pool of effects.
  Ref<GameObject> particlesParent;
  /// The stored level ("GeneralLevel") read once at start; 0 when absent.
  int currentLvl = 0;
  /// Scene seconds at the last accepted fall; 0 at first.
  float lastTimeParticle = 0.0f;

  void Start() override;

  /// A car fell at world position `targetPos`: plays a coin effect at its screen position
  /// when the level gate and the throttle allow and an effect object is free.
  void CarFellTriggered(const glm::vec3& targetPos);

 private:
  // Starts the first free effect at the screen position of `worldPos`; nothing when all are busy.
  void PlayEffectAt(const glm::vec3& worldPos);
};

}  // namespace bd
