#pragma once

// Parts the blast, bomb and nuke tests share: silent sound effects with their manager, and
// blastable cars.

#include <string>
#include <vector>

#include "actions/BlastTarget.h"
#include "actions/SoundManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd::test {

/// Five short silent effects, "e0".."e4".
inline std::vector<const AudioClip*> EffectClips(Engine& engine) {
  std::vector<const AudioClip*> clips;
  for (int i = 0; i < 5; ++i) {
    std::string name = "e" + std::to_string(i);
    clips.push_back(&engine.GetAssets().GetOrCreate<AudioClip>(name, name, std::vector<float>(100), 1000));
  }
  return clips;
}

/// A "SoundManager" object playing `clips` on `voices` voices (inside a build).
inline SoundManager& AddSoundManager(Scene& scene, const std::vector<const AudioClip*>& clips,
                                     int voices = 1) {
  GameObject& sound = scene.CreateObject("SoundManager");
  auto& manager = sound.AddComponent<SoundManager>();
  for (int v = 0; v < voices; ++v)
    manager.sfxSource.push_back(&scene.CreateObject("Voice", &sound).AddComponent<AudioSource>());
  manager.sfx = clips;
  return manager;
}

/// A car at `at`: a body of `mass` with a BlastTarget, no gravity and no angular drag, and one
/// unit box per entry of `boxes` (local centres) on a child object each, or on the root itself
/// when `boxes` is empty.
inline Rigidbody& AddBlastCar(TestEngine& engine, glm::vec3 at, float mass,
                              const std::vector<glm::vec3>& boxes) {
  Rigidbody* body = nullptr;
  engine.Build([&](Scene& scene) {
    GameObject& root = scene.CreateObject("Car");
    root.GetTransform().localPosition = at;
    root.AddComponent<BlastTarget>();
    body = &root.AddComponent<Rigidbody>();
    body->mass = mass;
    body->useGravity = false;
    body->angularDrag = 0.0f;
    if (boxes.empty()) root.AddComponent<BoxCollider>();
    for (const glm::vec3& centre : boxes) {
      GameObject& part = scene.CreateObject("Part", &root);
      part.GetTransform().localPosition = centre;
      part.AddComponent<BoxCollider>();
    }
  });
  return *body;
}

}  // namespace bd::test
