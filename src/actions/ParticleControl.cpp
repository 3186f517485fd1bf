#include "actions/ParticleControl.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Canvas.h"

namespace bd {

namespace {

// Moves `from` towards `to` by at most `step`, landing exactly on `to` when it is within reach.
glm::vec2 MoveTowards(glm::vec2 from, glm::vec2 to, float step) {
  const glm::vec2 delta = to - from;
  const float distance = glm::length(delta);
  if (distance == 0.0f || (step >= 0.0f && distance <= step)) return to;
  return from + delta / distance * step;
}

glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.y}; }

}  // namespace

glm::vec2 ParticleControl::ScreenPositionOf(const RectTransform& rect) {
  const glm::vec2 centre = rect.GetDrawnRect().Center();
  const Canvas* canvas = rect.GetGameObject().GetComponentInParent<Canvas>();
  return canvas != nullptr ? canvas->CanvasToScreen(centre) : centre;
}

ParticleSystem* ParticleControl::EffectSystem() const {
  // Looked up by hand: ParticleSystem::IsAlive (live particles) hides Object::IsAlive, so
  // GetComponent<ParticleSystem> misses a system that has no particles.
  for (Component* component : GetGameObject().GetComponents<Component>())
    if (auto* system = dynamic_cast<ParticleSystem*>(component)) return system;
  return nullptr;
}

void ParticleControl::PlayControlledParticles(glm::vec2 pos, RectTransform& targetUI, int particleCount) {
  ParticleSystem* system = EffectSystem();
  assert(system != nullptr && "ParticleControl: the effect object has no ParticleSystem");
  if (system == nullptr) return;

  system->SetBurst(0, ParticleBurst{0.0f, particleCount});
  if (coinCanvasSize > 0.0f) {
    const Canvas* canvas = targetUI.GetGameObject().GetComponentInParent<Canvas>();
    if (canvas != nullptr) system->startSize = coinCanvasSize * canvas->ScaleFactor();
  }
  GetTransform().SetPosition(glm::vec3(pos.x, pos.y, 0.0f));
  // Two runs steering the same coins would fight; the newer one wins.
  StopRoutine(std::exchange(run, 0));
  run = StartRoutine(Run(*system, Ref<RectTransform>(targetUI)));
}

Routine ParticleControl::Run(ParticleSystem& system, Ref<RectTransform> target) {
  Time& time = GetEngine().GetTime();
  // The last known target position: kept should the counter go away during a run.
  glm::vec2 targetAt = target ? ScreenPositionOf(*target) : Flat(GetTransform().Position());

  fountainSoundPlayed = false;
  if (releaseCoinsSound) releaseCoinsSound->Play();
  system.Play();

  co_await Seconds{kReleaseDelaySeconds};

  // One start point per coin alive now, matched to coins by their place in the system's list.
  std::vector<glm::vec2> startPoints;
  for (const Particle& coin : system.GetParticles()) startPoints.push_back(Flat(system.ToWorld(coin)));
  // Steering works in pixels; a system kept in its own space gets its coins back in that space.
  const bool local = system.simulationSpace == ParticleSimulationSpace::Local;

  // `system` sits on this object, and destroying the object ends the routine first.
  while (system.IsPlaying()) {
    if (target) targetAt = ScreenPositionOf(*target);
    const float dt = time.DeltaTime();
    std::vector<Particle> coins = system.GetParticles();
    for (size_t k = 0; k < coins.size(); ++k) {
      Particle& coin = coins[k];
      const glm::vec2 before = Flat(system.ToWorld(coin));
      // A coin emitted after steering began starts from where it was first seen.
      if (k >= startPoints.size()) startPoints.push_back(before);
      const float span = glm::length(targetAt - startPoints[k]);
      const float step = pTime > 0.0f ? span / pTime * dt : std::numeric_limits<float>::infinity();
      const glm::vec2 moved = MoveTowards(before, targetAt, step);
      const glm::vec3 placed(moved, 0.0f);
      coin.position = local ? GetTransform().InverseTransformPoint(placed) : placed;
      if (glm::length(targetAt - before) < kArrivalDistance) {
        coin.color = glm::vec4(0.0f);
        if (coinSound && !fountainSoundPlayed) {
          coinSound->Play();
          fountainSoundPlayed = true;
        }
      }
    }
    system.SetParticles(std::move(coins));

    timer += dt * 0.5f;
    if (timer > kSteeringSpan) {
      // The coins left go on with the system's own motion until they die.
      system.Stop();
      co_await NextFrame{};
      co_await Seconds{time.DeltaTime() * 0.5f};
    } else {
      co_await Seconds{dt * 0.5f};
    }
  }
  timer = 0.0f;
  co_await NextFrame{};
  run = 0;
}

}  // namespace bd
