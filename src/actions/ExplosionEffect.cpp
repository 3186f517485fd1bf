/*
 * Waits for the particle system on its own object to be played by other code, then runs the extra
 * systems and a fading flash sphere alongside it. Update polls for that start, drives the flash by
 * its age, and finally destroys the object.
 */
#include "actions/ExplosionEffect.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {
namespace {

// The flash starts at this share of its full size.
constexpr float kFlashStart = 0.35f;

}  // namespace

void ExplosionEffect::Awake() {
  main = GetGameObject().GetComponent<ParticleSystem>();
  if (MeshRenderer* sphere = flash.Get()) {
    // Kept because the fade rewrites the sphere's colour each frame and must scale the starting
    // alpha.
    flashColor = sphere->GetMaterial().color;
    sphere->visible = false;
  }
}

void ExplosionEffect::Begin() {
  started = true;
  for (const Ref<ParticleSystem>& system : extra)
    if (ParticleSystem* s = system.Get()) s->Play();
  if (MeshRenderer* sphere = flash.Get()) {
    sphere->visible = true;
    sphere->GetTransform().localScale = glm::vec3(kFlashStart * flashDiameter);
  }
}

void ExplosionEffect::Update() {
  if (!started) {
    if (main && main->IsPlaying()) Begin();
    return;
  }
  flashAge += GetEngine().GetTime().DeltaTime();
  // The floor on flashSeconds prevents a division by zero.
  const float t = std::clamp(flashAge / std::max(flashSeconds, 1e-3f), 0.0f, 1.0f);
  if (MeshRenderer* sphere = flash.Get()) {
    // Swells fast and fades as it goes: an ease-out growth and a falling alpha.
    const float grow = kFlashStart + (1.0f - kFlashStart) * (1.0f - (1.0f - t) * (1.0f - t));
    // At t = 0.5 grow is 0.35 + 0.65 * 0.75 = 0.8375, so a diameter of 10 gives a scale of 8.375.
    sphere->GetTransform().localScale = glm::vec3(grow * flashDiameter);
    sphere->SetColor(glm::vec4(glm::vec3(flashColor), flashColor.a * (1.0f - t)));
    sphere->visible = t < 1.0f;
  }

  bool alive = main && main->IsAlive();
  for (const Ref<ParticleSystem>& system : extra)
    if (ParticleSystem* s = system.Get()) alive = alive || s->IsAlive();
  if (!alive && t >= 1.0f) GetScene().Destroy(GetGameObject());
}

}  // namespace bd
