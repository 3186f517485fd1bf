#include "actions/CoinEffectsManager.h"

#include <cassert>

#include "actions/ParticleControl.h"
#include "core/LevelManager.h"
#include "core/StoredValues.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace bd {

namespace {

constexpr const char* kLevelKey = "GeneralLevel";

}  // namespace

void CoinEffectsManager::Start() {
  INSTANCE = this;
  mainCamera = Camera::Main(GetScene());
  // Read once: a level-up during the run does not end the effects until the scene starts again.
  currentLvl = StoredValues::ReadLevel(GetEngine().Prefs(), kLevelKey, LevelManager::kMaxLevel);
}

void CoinEffectsManager::CarFellTriggered(const glm::vec3& targetPos) {
  if (currentLvl > kLevelGate) return;
  const auto now = static_cast<float>(GetEngine().GetTime().TimeSinceSceneLoad());
  if (now - lastTimeParticle <= kThrottleSeconds) return;
  PlayEffectAt(targetPos);
  // The throttle counts accepted falls, also those that found every effect busy.
  lastTimeParticle = now;
}

void CoinEffectsManager::PlayEffectAt(const glm::vec3& worldPos) {
  assert(mainCamera && "CoinEffectsManager: the scene has no main camera");
  assert(particlesParent && "CoinEffectsManager: particlesParent is not set");
  assert(targetUIElement && "CoinEffectsManager: targetUIElement is not set");
  if (!mainCamera || !particlesParent || !targetUIElement) return;

  const glm::vec3 screen = mainCamera->WorldToScreenPoint(worldPos);
  for (Transform* child : particlesParent->GetTransform().Children()) {
    GameObject& effect = child->Owner();
    // An inactive effect object cannot run its sequence, so it is never free.
    if (!effect.ActiveInHierarchy()) continue;
    auto* control = effect.GetComponent<ParticleControl>();
    ParticleSystem* system = control != nullptr ? control->EffectSystem() : nullptr;
    assert(system != nullptr &&
           "CoinEffectsManager: an effect object lacks a ParticleControl or a ParticleSystem");
    if (system == nullptr || system->IsAlive()) continue;
    control->PlayControlledParticles(glm::vec2(screen.x, screen.y), *targetUIElement, kCoinsPerEffect);
    return;
  }
}

}  // namespace bd
