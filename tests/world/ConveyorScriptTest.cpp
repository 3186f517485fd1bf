#include "world/ConveyorScript.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

constexpr float kSpeed = 3.0f;  // newtons
constexpr float kMass = 2.0f;   // kilograms
constexpr float kFixedStep = Time::kDefaultFixedStep;
constexpr float kTolerance = 1e-4f;

// A belt whose trigger box spans 10 x 4 x 40 around the origin, and floating boxes (no
// gravity, no drag) that it can push. Frames last one fixed step unless a test says otherwise.
struct BeltScene {
  ConveyorScript& AddBelt(float yawDegrees = 0.0f, bool kinematicBody = false) {
    test.Build([&](Scene& scene) {
      GameObject& object = scene.CreateObject("Belt");
      object.GetTransform().SetLocalEulerAngles({0.0f, yawDegrees, 0.0f});
      if (kinematicBody) object.AddComponent<Rigidbody>().isKinematic = true;
      auto& trigger = object.AddComponent<BoxCollider>();
      trigger.isTrigger = true;
      trigger.size = {10.0f, 4.0f, 40.0f};
      renderer = &object.AddComponent<MeshRenderer>();
      belt = &object.AddComponent<ConveyorScript>();
      belt->conveyorDriveSpeed = kSpeed;
      belt->conveyorBeltMaterialOffsetConstant = 0.25f;
    });
    return *belt;
  }

  // A body of `mass` at `position` with a unit box collider at each of `colliders` (offsets
  // from the body, each on its own child object; none on the body's own object).
  Rigidbody& AddBody(const std::string& name, glm::vec3 position, std::vector<glm::vec3> colliders = {{}}) {
    Rigidbody* body = nullptr;
    test.Build([&](Scene& scene) {
      GameObject& object = scene.CreateObject(name);
      object.GetTransform().localPosition = position;
      body = &object.AddComponent<Rigidbody>();
      body->mass = kMass;
      body->useGravity = false;
      body->sleepingAllowed = false;
      for (size_t i = 0; i < colliders.size(); ++i) {
        GameObject& part = scene.CreateObject(name + "Part" + std::to_string(i), &object);
        part.GetTransform().localPosition = colliders[i];
        part.AddComponent<BoxCollider>();
      }
    });
    return *body;
  }

  // Frames of one physics step each.
  void Step(int frames) { test.Step(frames, kFixedStep); }

  float Offset() const { return renderer->GetMaterial().GetTextureOffset(Material::kMainTexture).y; }

  // The velocity a body gains from `pushes` pushes of the belt, one per physics step.
  static float Gain(int pushes) {
    return static_cast<float>(pushes) * kSpeed * ConveyorScript::kPushPerSpeed / kMass * kFixedStep;
  }

  test::TestEngine test;
  ConveyorScript* belt = nullptr;
  MeshRenderer* renderer = nullptr;
};

TEST(ConveyorScript, PushesAlongWorldZOncePerPhysicsStepAndScrollsOnlyWhenOn) {
  struct Case {
    const char* name;
    bool conveyorOn;
    float yawDegrees;
    float frameSeconds;
  };
  const Case cases[] = {
      {"running belt", true, 0.0f, kFixedStep},
      {"stopped belt still pushes", false, 0.0f, kFixedStep},
      {"belt turned 90 degrees", true, 90.0f, kFixedStep},
      {"belt turned 45 degrees", true, 45.0f, kFixedStep},
      // Two drawn frames per physics step: still one push per step.
      {"two frames per step", true, 0.0f, kFixedStep / 2.0f},
      {"two steps per frame", true, 0.0f, kFixedStep * 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeltScene s;
    s.AddBelt(c.yawDegrees).conveyorOn = c.conveyorOn;
    Rigidbody& body = s.AddBody("Box", {0.0f, 0.0f, 0.0f});

    s.test.Step(2, c.frameSeconds);  // the trigger reports the box; a physics step just ran
    ASSERT_EQ(s.belt->listOfRigidbodiesOnConveyor.size(), 1u);
    const glm::vec3 before = body.Velocity();
    const float offsetBefore = s.Offset();

    const int frames = static_cast<int>(std::lround(1.0f / c.frameSeconds));  // one second
    s.test.Step(frames, c.frameSeconds);
    const glm::vec3 gained = body.Velocity() - before;
    EXPECT_NEAR(gained.x, 0.0f, kTolerance);
    EXPECT_NEAR(gained.y, 0.0f, kTolerance);
    EXPECT_NEAR(gained.z, BeltScene::Gain(static_cast<int>(std::lround(1.0f / kFixedStep))), kTolerance);

    const float scrolled = c.conveyorOn ? 0.25f * kSpeed : 0.0f;  // one second's worth
    EXPECT_NEAR(s.Offset() - offsetBefore, scrolled, kTolerance);
    EXPECT_FLOAT_EQ(s.belt->conveyorBeltMaterialOffset, s.Offset());
    EXPECT_FLOAT_EQ(s.renderer->GetMaterial().GetTextureOffset(Material::kMainTexture).x, 0.0f);
  }
}

TEST(ConveyorScript, CarriesABodyAsFarAtEveryFrameRate) {
  // A car-like body (the game's car mass and drag) riding the belt for three seconds, drawn at
  // 30, 60 and 120 frames a second against the same physics clock: it must end where the
  // 60-frame run ends, so a fast phone's belt is no stronger than a slow one's.
  const float framesPerSecond[] = {30.0f, 120.0f, 60.0f};
  float endZ[3] = {};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(framesPerSecond[i]);
    BeltScene s;
    s.AddBelt();
    Rigidbody& car = s.AddBody("Car", {0.0f, 0.0f, -15.0f});
    car.mass = 5.0f;
    car.drag = 0.78f;
    const float frame = 1.0f / framesPerSecond[i];
    s.test.Step(static_cast<int>(std::lround(3.0f * framesPerSecond[i])), frame);
    endZ[i] = car.GetGameObject().GetTransform().Position().z;
  }
  EXPECT_GT(endZ[2], -15.0f + 1.0f);  // the belt did carry it
  EXPECT_NEAR(endZ[0], endZ[2], 0.02f);
  EXPECT_NEAR(endZ[1], endZ[2], 0.02f);
}

TEST(ConveyorScript, SkipsAndPrunesDestroyedBodiesUnlessLocked) {
  struct Case {
    const char* name;
    bool locked;
    size_t listedAfter;
    int survivorPushes;
  };
  const Case cases[] = {
      {"pushing belt", false, 1u, 20},
      {"locked belt", true, 2u, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeltScene s;
    s.AddBelt().lockOrientationOfCollidingObjects = c.locked;
    Rigidbody& doomed = s.AddBody("Doomed", {-3.0f, 0.0f, 0.0f});
    Rigidbody& survivor = s.AddBody("Survivor", {3.0f, 0.0f, 0.0f});
    s.Step(2);
    ASSERT_EQ(s.belt->listOfRigidbodiesOnConveyor.size(), 2u);

    s.test.scene().Destroy(doomed.GetGameObject());
    const glm::vec3 before = survivor.Velocity();
    const float offsetBefore = s.Offset();
    s.Step(20);

    EXPECT_EQ(s.belt->listOfRigidbodiesOnConveyor.size(), c.listedAfter);
    EXPECT_NEAR(survivor.Velocity().z - before.z, BeltScene::Gain(c.survivorPushes), kTolerance);
    EXPECT_GT(s.Offset(), offsetBefore);  // a locked belt still scrolls
  }
}

TEST(ConveyorScript, BodyIsPushedOnceForEachOfItsCollidersInside) {
  BeltScene s;
  s.AddBelt();
  // Colliders at x = -1 and x = +1 on one body; the trigger ends at x = 5.
  Rigidbody& car = s.AddBody("Car", {0.0f, 0.0f, 0.0f}, {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}});
  s.Step(1);

  struct Phase {
    const char* name;
    float x;
    size_t listed;
  };
  const Phase phases[] = {
      {"both colliders inside", 0.0f, 2u},
      {"one collider out", 5.0f, 1u},
      {"both out", 30.0f, 0u},
  };
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.name);
    GameObject& object = car.GetGameObject();
    object.GetTransform().localPosition.x = p.x;
    s.Step(1);  // the step that takes in the move reports the change
    ASSERT_EQ(s.belt->listOfRigidbodiesOnConveyor.size(), p.listed);
    for (const Ref<Rigidbody>& entry : s.belt->listOfRigidbodiesOnConveyor) EXPECT_EQ(entry.Get(), &car);

    const float before = car.Velocity().z;
    s.Step(10);
    EXPECT_NEAR(car.Velocity().z - before, BeltScene::Gain(10 * static_cast<int>(p.listed)), kTolerance);
  }
}

TEST(ConveyorScript, CollidersWithoutBodyNeverEnterAndUnlistedExitsChangeNothing) {
  BeltScene s;
  // A belt with a kinematic body, so its trigger also reports colliders that have no body.
  s.AddBelt(0.0f, /*kinematicBody=*/true);
  BoxCollider* crate = nullptr;
  BoxCollider* shelfBoard = nullptr;
  s.test.Build([&](Scene& scene) {
    GameObject& crateObject = scene.CreateObject("Crate");
    crateObject.GetTransform().localPosition = {-3.0f, 0.0f, 5.0f};
    crate = &crateObject.AddComponent<BoxCollider>();
    // A collider whose ancestors carry no body either.
    GameObject& shelf = scene.CreateObject("Shelf");
    shelf.GetTransform().localPosition = {3.0f, 0.0f, -5.0f};
    shelfBoard = &scene.CreateObject("Board", &shelf).AddComponent<BoxCollider>();
  });
  Rigidbody& box = s.AddBody("Box", {0.0f, 0.0f, 0.0f});
  Rigidbody& outsider = s.AddBody("Outsider", {0.0f, 0.0f, 100.0f});
  s.Step(2);
  ASSERT_EQ(s.belt->listOfRigidbodiesOnConveyor.size(), 1u);
  EXPECT_EQ(s.belt->listOfRigidbodiesOnConveyor[0].Get(), &box);

  // The same colliders handed over directly, as an enter and as an exit.
  for (Collider* collider : {static_cast<Collider*>(crate), static_cast<Collider*>(shelfBoard)}) {
    s.belt->OnTriggerEnter(*collider);
    s.belt->OnTriggerExit(*collider);
  }
  s.belt->OnTriggerExit(*outsider.GetGameObject().GetComponentInChildren<BoxCollider>());
  ASSERT_EQ(s.belt->listOfRigidbodiesOnConveyor.size(), 1u);
  EXPECT_EQ(s.belt->listOfRigidbodiesOnConveyor[0].Get(), &box);
}

}  // namespace
}  // namespace bd
