#include "actions/BombThrower.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BlastTestParts.h"
#include "actions/BlastTarget.h"
#include "actions/SoundManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectTransform.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

constexpr float kForce = 10.0f;
constexpr float kCarMass = 2.0f;
// Cars float this high (centre of a unit box), clear of the floor, with no gravity: a shove
// shows as a clean change of velocity.
constexpr float kCarHeight = 0.8f;

EngineServices Seeded(uint64_t seed) {
  EngineServices services;
  services.seed = seed;
  return services;
}

// A floor whose top is at y = 0, a camera looking straight down at it from `cameraHeight`,
// a sound manager with effects "e0".."e4", a tap effect and the thrower.
struct BlastScene {
  explicit BlastScene(float cameraHeight = 30.0f, uint64_t seed = 1) : engine(Seeded(seed)) {
    engine.Build([&](Scene& scene) {
      test::AddSoundManager(scene, clips);

      GameObject& floorObject = scene.CreateObject("Floor");
      floorObject.GetTransform().localPosition = {0.0f, -0.5f, 0.0f};
      floorObject.AddComponent<BoxCollider>().size = {200.0f, 1.0f, 200.0f};

      GameObject& cameraObject = scene.CreateObject("Camera");
      cameraObject.tag = Camera::kMainCameraTag;
      cameraObject.GetTransform().localPosition = {0.0f, cameraHeight, 0.0f};
      cameraObject.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});  // looking down
      camera = &cameraObject.AddComponent<Camera>();

      // A camera the scene wired by mistake: the thrower takes the main one at start.
      GameObject& stray = scene.CreateObject("StrayCamera");
      stray.GetTransform().localPosition = {50.0f, 5.0f, 0.0f};
      Camera& strayCamera = stray.AddComponent<Camera>();

      GameObject& effect = scene.CreateObject("TapEffect");
      effect.GetTransform().localPosition = {0.0f, -100.0f, 0.0f};
      tapEffect = &effect.AddComponent<ParticleSystem>();
      tapEffect->simulationSpace = ParticleSimulationSpace::World;
      tapEffect->duration = 1.0f;

      GameObject& throwerObject = scene.CreateObject("BombThrower");
      thrower = &throwerObject.AddComponent<BombThrower>();
      thrower->pushForce = kForce;
      thrower->tapParticles = tapEffect;
      thrower->mainCamera = &strayCamera;
    });
    engine.Step();
  }

  // A car: a body with a BlastTarget and one unit box per entry of `boxes` (local centres),
  // each on a child object, or on the root itself when `boxes` is empty.
  Rigidbody& AddCar(glm::vec3 at, const std::vector<glm::vec3>& boxes = {}) {
    return test::AddBlastCar(engine, at, kCarMass, boxes);
  }

  // A body with no BlastTarget (a crate on the belt, say).
  Rigidbody& AddCrate(glm::vec3 at) {
    Rigidbody* body = nullptr;
    engine.Build([&](Scene& scene) {
      GameObject& crate = scene.CreateObject("Crate");
      crate.GetTransform().localPosition = at;
      body = &crate.AddComponent<Rigidbody>();
      body->useGravity = false;
      crate.AddComponent<BoxCollider>();
    });
    return *body;
  }

  // Presses at the screen point of `world`, runs the frame of the press, then lets the
  // physics take in the forces.
  void TapAt(glm::vec3 world) { TapScreen(glm::vec2(camera->WorldToScreenPoint(world))); }
  void TapScreen(glm::vec2 screen) {
    engine->GetInput().FeedPointerDown(screen);
    engine.Step();
    engine.Step(3);
  }

  int BlastSounds() {
    const auto& played = engine->Audio().Played();
    return static_cast<int>(
        std::count_if(played.begin(), played.end(), [](const PlayedSound& s) { return s.clip == "e1"; }));
  }
  int MediumImpacts() {
    const auto& fired = engine->Haptics().Fired();
    return static_cast<int>(std::count(fired.begin(), fired.end(), HapticImpact::Medium));
  }

  TestEngine engine;
  std::vector<const AudioClip*> clips = test::EffectClips(engine.engine());
  Camera* camera = nullptr;
  ParticleSystem* tapEffect = nullptr;
  BombThrower* thrower = nullptr;
};

// The speed along +Z one shove gives a car body over one physics step.
float ShoveSpeed() { return kForce / kCarMass * Time::kDefaultFixedStep; }
// The turn rate (radians per second) one shove gives a single unit-box car: a third of the
// force as torque over one step, against the box's inertia m (1² + 1²) / 12 about Y.
float TurnRate() { return kForce / 3.0f / (kCarMass * 2.0f / 12.0f) * Time::kDefaultFixedStep; }

TEST(BombThrower, TakesTheMainCameraAtStart) {
  BlastScene s;
  EXPECT_EQ(s.thrower->mainCamera.Get(), s.camera);
}

TEST(BombThrower, BlastsOnlyWhenTheFirstHitLiesBeyondTenUnitsAndWithinTheRay) {
  struct Case {
    const char* name;
    float cameraHeight;  // the floor straight below is the first hit at this distance
    bool blasts;
  };
  const Case cases[] = {
      {"exactly 10 units", 10.0f, false},
      {"10.01 units", 10.01f, true},
      {"beyond the 300-unit ray", 300.5f, false},
      {"well within reach", 30.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlastScene s(c.cameraHeight);
    Rigidbody& car = s.AddCar({1.5f, kCarHeight, 0.0f});
    s.engine.Step();

    s.TapScreen(s.camera->ViewportSize() * 0.5f);

    EXPECT_EQ(s.tapEffect->IsPlaying(), c.blasts);
    EXPECT_EQ(s.BlastSounds(), c.blasts ? 1 : 0);
    EXPECT_EQ(s.MediumImpacts(), c.blasts ? 1 : 0);
    EXPECT_NEAR(car.Velocity().z, c.blasts ? ShoveSpeed() : 0.0f, 1e-4f);
    if (c.blasts) {
      const glm::vec3 at = s.tapEffect->GetTransform().Position();
      EXPECT_NEAR(at.x, 0.0f, 1e-3f);
      EXPECT_NEAR(at.y, 0.0f, 1e-3f);
      EXPECT_NEAR(at.z, 0.0f, 1e-3f);
    } else {
      EXPECT_EQ(s.tapEffect->GetTransform().Position().y, -100.0f);  // never moved
    }
  }
}

TEST(BombThrower, TheTapRayPassesThroughTriggersToTheWorldBehind) {
  // A trigger volume in front of the belt (a catch volume, say) and one right below the
  // camera, within the ten units a hit must clear: neither may take the tap.
  BlastScene s;
  for (float height : {10.0f, 25.0f}) {
    s.engine.Build([&](Scene& scene) {
      GameObject& volume = scene.CreateObject("Volume");
      volume.GetTransform().localPosition = {0.0f, height, 0.0f};
      auto& trigger = volume.AddComponent<BoxCollider>();
      trigger.size = {40.0f, 2.0f, 40.0f};
      trigger.isTrigger = true;
    });
  }
  Rigidbody& car = s.AddCar({1.5f, kCarHeight, 0.0f});
  s.engine.Step();
  s.TapScreen(s.camera->ViewportSize() * 0.5f);
  ASSERT_TRUE(s.tapEffect->IsPlaying());
  EXPECT_NEAR(s.tapEffect->GetTransform().Position().y, 0.0f, 1e-3f);  // on the floor
  EXPECT_NEAR(car.Velocity().z, ShoveSpeed(), 1e-4f);
}

TEST(BombThrower, ShovesACarWhoseColliderReachesIntoTheSphereWhateverItsCentre) {
  struct Case {
    const char* name;
    float carX;  // unit box: its near face lies at carX - 0.5
    bool shoved;
  };
  const Case cases[] = {
      {"near face 1.9 from the point, centre 2.5 away", 2.4f, true},
      {"near face 2.5 from the point", 3.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlastScene s;
    Rigidbody& car = s.AddCar({c.carX, kCarHeight, 0.0f});
    Rigidbody& crate = s.AddCrate({-1.0f, kCarHeight, 0.0f});  // inside, but not a car
    s.engine.Step();
    const glm::vec3 point{0.0f, 0.0f, 0.0f};

    s.TapAt(point);

    // The tap effect plays at the hit point whether or not a car was in reach.
    EXPECT_TRUE(s.tapEffect->IsPlaying());
    const glm::vec3 at = s.tapEffect->GetTransform().Position();
    EXPECT_NEAR(glm::length(at - point), 0.0f, 1e-3f);
    EXPECT_EQ(s.BlastSounds(), c.shoved ? 1 : 0);
    EXPECT_EQ(s.MediumImpacts(), c.shoved ? 1 : 0);
    EXPECT_NEAR(car.Velocity().z, c.shoved ? ShoveSpeed() : 0.0f, 1e-4f);
    EXPECT_EQ(car.Velocity().x, 0.0f);
    EXPECT_EQ(car.Velocity().y, 0.0f);
    EXPECT_EQ(glm::length(crate.Velocity()), 0.0f);
    EXPECT_EQ(glm::length(crate.AngularVelocity()), 0.0f);
  }
}

TEST(BombThrower, TurnsEachShovedCarItsOwnRandomWayAboutTheVerticalAxis) {
  int oppositeTurns = 0;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    BlastScene s(30.0f, seed);
    s.AddCar({-1.2f, kCarHeight, -0.5f});
    s.AddCar({1.2f, kCarHeight, 0.5f});
    s.engine.Step();
    const glm::vec3 point{0.0f, 0.0f, 0.0f};

    // The draws the blast will make, one per car collider in the physics' own order.
    std::vector<Collider*> order = PhysicsWorld::Of(s.engine.engine()).OverlapSphere(point, 2.0f);
    std::erase_if(order,
                  [](Collider* c) { return c->GetGameObject().GetComponent<BlastTarget>() == nullptr; });
    ASSERT_EQ(order.size(), 2u);
    Random upcoming = s.engine->GetRandom();
    std::vector<float> expectedSign;
    for (size_t i = 0; i < order.size(); ++i)
      expectedSign.push_back(upcoming.Range(-1.0f, 1.0f) >= 0.0f ? 1 : -1);

    s.TapAt(point);

    for (size_t i = 0; i < order.size(); ++i) {
      const Rigidbody& car = *order[i]->AttachedRigidbody();
      const glm::vec3 spin = car.AngularVelocity();
      EXPECT_NEAR(car.Velocity().z, ShoveSpeed(), 1e-4f);
      EXPECT_EQ(std::copysign(1.0f, spin.y), expectedSign[i]);
      EXPECT_NEAR(std::abs(spin.y), TurnRate(), 1e-3f);
      EXPECT_NEAR(spin.x, 0.0f, 1e-5f);
      EXPECT_NEAR(spin.z, 0.0f, 1e-5f);
    }
    if (expectedSign[0] != expectedSign[1]) ++oppositeTurns;
  }
  EXPECT_GT(oppositeTurns, 0) << "no seed turned the two cars opposite ways";
}

TEST(BombThrower, ShovesSoundsAndVibratesOncePerColliderInsideTheSphere) {
  BlastScene s;
  // Body and two wheels, all within reach of the point.
  Rigidbody& car =
      s.AddCar({0.0f, 2.0f, 0.0f}, {{0.0f, 0.0f, 0.0f}, {-0.6f, -1.1f, 0.0f}, {0.6f, -1.1f, 0.0f}});
  s.engine.Step();

  s.TapAt({0.0f, 0.0f, 1.5f});

  EXPECT_NEAR(car.Velocity().z, 3.0f * ShoveSpeed(), 1e-4f);
  EXPECT_EQ(s.BlastSounds(), 3);
  EXPECT_EQ(s.MediumImpacts(), 3);
}

TEST(BombThrower, BlastsOnlyInTheFrameOfThePress) {
  BlastScene s;
  Rigidbody& car = s.AddCar({1.0f, kCarHeight, 0.0f});
  s.engine.Step();

  s.TapAt({0.0f, 0.0f, 0.0f});
  s.engine.Step(30);  // the finger stays down
  EXPECT_TRUE(s.engine->GetInput().PointerHeld());
  EXPECT_EQ(s.BlastSounds(), 1);
  EXPECT_NEAR(car.Velocity().z, ShoveSpeed(), 1e-4f);

  // The car has moved on; a second tap where it is now blasts again.
  const glm::vec3 now = car.Position();
  s.engine->GetInput().FeedPointerUp(s.engine->GetInput().PointerPosition());
  s.engine.Step();
  s.TapAt({now.x - 1.0f, 0.0f, now.z});
  EXPECT_EQ(s.BlastSounds(), 2);
  EXPECT_EQ(s.MediumImpacts(), 2);
  EXPECT_NEAR(car.Velocity().z, 2.0f * ShoveSpeed(), 1e-4f);
}

TEST(BombThrower, StillSoundsAndShovesWithVibrationsOff) {
  BlastScene s;
  Rigidbody& car = s.AddCar({1.0f, kCarHeight, 0.0f});
  s.engine->Haptics().SetEnabled(false);
  s.engine.Step();

  s.TapAt({0.0f, 0.0f, 0.0f});

  EXPECT_EQ(s.BlastSounds(), 1);
  EXPECT_EQ(s.engine->Haptics().FiredCount(), 0u);
  EXPECT_NEAR(car.Velocity().z, ShoveSpeed(), 1e-4f);
}

TEST(BombThrower, BlastsTheWorldBehindAButtonThatTakesThePress) {
  BlastScene s;
  Rigidbody& car = s.AddCar({1.0f, kCarHeight, 0.0f});
  PointerRouter& router = PointerRouter::Install(s.engine.engine());
  Button* button = nullptr;
  s.engine.Build([&](Scene& scene) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = scene.CreateObject("Panel", &canvas);
    panel.AddComponent<RectTransform>().StretchToParent();
    panel.AddComponent<Image>();
    button = &panel.AddComponent<Button>();
  });
  s.engine.Step();

  s.engine->GetInput().FeedPointerDown(glm::vec2(s.camera->WorldToScreenPoint({0.0f, 0.0f, 0.0f})));
  s.engine.Step();

  EXPECT_EQ(router.PressedButton(), button);
  s.engine.Step(3);
  EXPECT_EQ(s.BlastSounds(), 1);
  EXPECT_NEAR(car.Velocity().z, ShoveSpeed(), 1e-4f);
}

}  // namespace
}  // namespace bd
