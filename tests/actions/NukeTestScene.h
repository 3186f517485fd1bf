#pragma once

// A small world for the nuke's tests: a floor at y = 0, a camera looking straight down, a
// sound manager with effects "e0".."e4", a dropper with its drop point 6 units up and a nuke
// template ("TestNuke"): a kinematic body with a unit sphere collider, a countdown label and
// an explosion effect.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BlastTestParts.h"
#include "actions/BlastTarget.h"
#include "actions/NUKE.h"
#include "actions/SoundManager.h"
#include "actions/TheNuke.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd::test {

inline constexpr float kNukeTestForce = 50.0f;
inline constexpr glm::vec3 kNukeTestDropPoint(3.0f, 6.0f, -2.0f);

inline EngineServices NukeTestServices(ScriptedPublisherKit*& kit, bool withKit) {
  EngineServices services;
  services.seed = 7;
  if (withKit) {
    auto owned = std::make_unique<ScriptedPublisherKit>();
    kit = owned.get();
    services.publisherKit = std::move(owned);
  }
  return services;
}

inline GameObject& BuildTestNuke(Scene& scene) {
  GameObject& nuke = scene.CreateObject("TestNuke");
  auto& body = nuke.AddComponent<Rigidbody>();
  body.isKinematic = true;
  body.mass = 10.0f;
  nuke.AddComponent<SphereCollider>();
  GameObject& label = scene.CreateObject("Countdown", &nuke);
  auto& text = label.AddComponent<WorldText>();
  GameObject& effect = scene.CreateObject("Explosion", &nuke);
  auto& particles = effect.AddComponent<ParticleSystem>();
  particles.bursts = {ParticleBurst{0.0f, 5}};
  particles.startLifetime = 0.3f;
  particles.duration = 0.3f;
  auto& theNuke = nuke.AddComponent<TheNuke>();
  theNuke.nukeForce = kNukeTestForce;
  theNuke.countdownText = &text;
  theNuke.nukeParticles = &particles;
  return nuke;
}

struct NukeTestScene {
  explicit NukeTestScene(bool withKit = true) : engine(NukeTestServices(kit, withKit)) {
    ObjectTemplates::Of(engine.engine()).Register("TestNuke", [](Scene& scene) -> GameObject& {
      return BuildTestNuke(scene);
    });
    engine.Build([&](Scene& scene) {
      AddSoundManager(scene, clips, 4);

      GameObject& floorObject = scene.CreateObject("Floor");
      floorObject.GetTransform().localPosition = {0.0f, -0.5f, 0.0f};
      floorObject.AddComponent<BoxCollider>().size = {400.0f, 1.0f, 400.0f};

      GameObject& cameraObject = scene.CreateObject("Camera");
      cameraObject.tag = Camera::kMainCameraTag;
      cameraObject.GetTransform().localPosition = {0.0f, 40.0f, 0.0f};
      cameraObject.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
      camera = &cameraObject.AddComponent<Camera>();

      GameObject& point = scene.CreateObject("DropPoint");
      point.GetTransform().localPosition = kNukeTestDropPoint;
      point.GetTransform().SetLocalEulerAngles({0.0f, 40.0f, 10.0f});  // nukes still come unturned
      dropPoint = &point;
      GameObject& dropperObject = scene.CreateObject("NUKE");
      dropperObject.GetTransform().localPosition = {-5.0f, 1.0f, 0.0f};
      dropper = &dropperObject.AddComponent<NUKE>();
      dropper->nukeDropPosition = &point;
      dropper->nuke = "TestNuke";
    });
    engine.Step();
  }
  ~NukeTestScene() { NUKE::instance = nullptr; }

  // A car at `at`: a body with a BlastTarget, no gravity, and one unit box per entry of
  // `boxes` (local centres; the root itself when empty).
  Rigidbody& AddCar(glm::vec3 at, const std::vector<glm::vec3>& boxes = {}) {
    return AddBlastCar(engine, at, 2.0f, boxes);
  }

  std::vector<TheNuke*> Nukes() { return engine.scene().FindAll<TheNuke>(); }
  int Sounds(const char* clip) {
    const auto& played = engine->Audio().Played();
    return static_cast<int>(
        std::count_if(played.begin(), played.end(), [clip](const PlayedSound& s) { return s.clip == clip; }));
  }
  int MediumImpacts() {
    const auto& fired = engine->Haptics().Fired();
    return static_cast<int>(std::count(fired.begin(), fired.end(), HapticImpact::Medium));
  }

  ScriptedPublisherKit* kit = nullptr;
  TestEngine engine;
  std::vector<const AudioClip*> clips = EffectClips(engine.engine());
  Camera* camera = nullptr;
  GameObject* dropPoint = nullptr;
  NUKE* dropper = nullptr;
};

}  // namespace bd::test
