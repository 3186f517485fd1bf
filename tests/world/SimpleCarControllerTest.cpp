/*
 * Checks how SimpleCarController steers, drives, bumps other bodies and places its wheel visuals,
 * and how CarController pushes a body, in small scenes stepped by hand. Car::Build assembles a car
 * from CarOptions, StepFixed advances physics one step per frame, and the tests then read
 * velocities, wheel values and transforms. Steering follows noise, so Car::SteerAt works out the
 * expected value from the frequency and offset the controller drew and the current game time.
 * Gravity, motor, steer help and bumps are off by default, so a test switches on the effect it
 * measures.
 */
#include "world/SimpleCarController.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/PerlinNoise.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"
#include "world/CarController.h"
#include "world/ConveyorScript.h"

namespace bd {
namespace {

// Expected speeds are worked out with this value, so it has to be the step that physics really
// takes.
constexpr float kFixedStep = Time::kDefaultFixedStep;
constexpr float kTolerance = 1e-4f;

struct CarOptions {
  glm::vec3 position{0.0f, 2.0f, 0.0f};
  glm::vec3 eulerDegrees{0.0f};
  bool gravity = false;
  // Chooses between the two ways to steer: true writes the steer value into the body's sideways
  // velocity, false turns the wheels of the steering axles and adds the help force.
  bool velocitySteering = true;
  float maxSteeringAngle = 30.0f;
  float steerHelpForce = 0.0f;
  float motorTorque = 0.0f;
  float bumpForce = 0.0f;
  float mass = 1.0f;
  // Equal ends leave nothing to the random draw. With frequency 0.5 and offset 10.3 the noise is
  // read at 10.8 after one second of game time.
  glm::vec2 frequencyRange{0.5f, 0.5f};
  glm::vec2 offsetRange{10.3f, 10.3f};
  bool frontLeftVisual = true;  // false: that wheel has no child
  // The wheels as components of the car's own object and their visuals as its children,
  // named on the axles, as the game's cars are built.
  bool wheelsOnBody = false;
};

// A car: a body box, a front axle that steers and a rear axle that drives, each wheel with
// a visual child placed away from the wheel so following it shows.
struct Car {
  // All pointers here refer to objects of the scene and are valid only while its TestEngine lives.
  GameObject* root = nullptr;
  Rigidbody* body = nullptr;
  BoxCollider* shell = nullptr;
  SimpleCarController* controller = nullptr;
  std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right
  // Same order as wheels. Entry 0 stays null when frontLeftVisual is false.
  std::array<GameObject*, 4> visuals{};

  static Car Build(Scene& scene, const std::string& name, const CarOptions& o) {
    Car car;
    car.root = &scene.CreateObject(name);
    car.root->GetTransform().localPosition = o.position;
    car.root->GetTransform().SetLocalEulerAngles(o.eulerDegrees);
    car.body = &car.root->AddComponent<Rigidbody>();
    car.body->mass = o.mass;
    car.body->useGravity = o.gravity;
    // Without drag the spin does not fade by itself, so a change in it can be put down to the
    // controller.
    car.body->angularDrag = 0.0f;
    car.shell = &car.root->AddComponent<BoxCollider>();
    car.shell->size = {1.0f, 0.4f, 2.0f};
    // In the order of wheels. The front axle is at +Z, which is the car's forward side.
    const glm::vec3 mounts[] = {
        {-0.5f, -0.1f, 0.7f}, {0.5f, -0.1f, 0.7f}, {-0.5f, -0.1f, -0.7f}, {0.5f, -0.1f, -0.7f}};
    for (size_t i = 0; i < 4; ++i) {
      GameObject& wheelObject =
          o.wheelsOnBody ? *car.root : scene.CreateObject(name + "Wheel" + std::to_string(i), car.root);
      WheelCollider& wheel = wheelObject.AddComponent<WheelCollider>();
      // On the shared object the four wheels can differ only by their centre. With an object of
      // its own, each wheel is placed by its transform.
      if (o.wheelsOnBody)
        wheel.center = mounts[i];
      else
        wheelObject.GetTransform().localPosition = mounts[i];
      wheel.radius = 0.25f;
      car.wheels[i] = &wheel;
      // The wheel is already recorded at this point, so leaving out the visual still gives a
      // complete axle.
      if (i == 0 && !o.frontLeftVisual) continue;
      GameObject& visual = scene.CreateObject(name + "Visual" + std::to_string(i), &wheelObject);
      visual.GetTransform().localPosition = {0.0f, 3.0f, 0.0f};
      visual.AddComponent<MeshRenderer>().mesh = MeshKind::Wheel;
      car.visuals[i] = &visual;
    }
    car.controller = &car.root->AddComponent<SimpleCarController>();
    SimpleCarController& c = *car.controller;
    // The empty visual slots make the controller fall back on the wheel object's own child.
    c.axleInfos = {{car.wheels[0], car.wheels[1], /*motor=*/false, /*steering=*/true, {}, {}},
                   {car.wheels[2], car.wheels[3], /*motor=*/true, /*steering=*/false, {}, {}}};
    // All four wheels share the car's object here, so "the wheel's child" could be any child of
    // the car. The visuals have to be named.
    if (o.wheelsOnBody) {
      c.axleInfos[0].leftVisual = car.visuals[0];
      c.axleInfos[0].rightVisual = car.visuals[1];
      c.axleInfos[1].leftVisual = car.visuals[2];
      c.axleInfos[1].rightVisual = car.visuals[3];
    }
    c.maxMotorTorque = o.motorTorque;
    c.maxSteeringAngle = o.maxSteeringAngle;
    c.useVelocityBasedSteering = o.velocitySteering;
    // The ranges must be set before the car starts, because that is when it draws its frequency
    // and offset from them.
    c.minMaxPerlinFrequency = o.frequencyRange;
    c.minMaxPerlinOffset = o.offsetRange;
    c.steerHelpForce = o.steerHelpForce;
    c.bumpForce = o.bumpForce;
    return car;
  }

  // The steer value the car works out at game time `t`.
  float SteerAt(double t) const {
    // Repeats the controller's formula, so the two must change together. A noise sample of 0.7
    // with a maximum of 30 gives 30 x (0.7 - 0.5) = 6, and a sample of 0.5 gives no steer. The sum
    // is made in double and narrowed last, which keeps precision at long game times.
    const auto x = static_cast<float>(controller->perlinOffset + t * controller->perlinFrequency);
    return controller->maxSteeringAngle * (PerlinNoise::Sample(x, 0.0f) - 0.5f);
  }
};

// A floating body with a unit box, for bumps and pushes.
Rigidbody& AddBox(Scene& scene, const std::string& name, glm::vec3 position, bool colliderOnChild = false) {
  GameObject& object = scene.CreateObject(name);
  object.GetTransform().localPosition = position;
  // With colliderOnChild the body stays on the parent, so a contact reports a collider whose own
  // object has no Rigidbody.
  auto& body = object.AddComponent<Rigidbody>();
  body.useGravity = false;
  (colliderOnChild ? scene.CreateObject(name + "Shell", &object) : object).AddComponent<BoxCollider>();
  return body;
}

// Frames of one physics step each: every frame runs exactly one FixedUpdate.
void StepFixed(test::TestEngine& test, int frames = 1) { test.Step(frames, kFixedStep); }

TEST(SimpleCarController, SteersOnlyWhileTiltedLessThanTenDegrees) {
  struct Case {
    // The limit is exclusive: 9.9 degrees still steers and 10 does not, for either sign. Pitch and
    // roll count as tilt, while yaw does not.
    const char* name;
    glm::vec3 euler;
    bool steers;
  };
  const Case cases[] = {
      {"upright", {0.0f, 0.0f, 0.0f}, true},        {"pitched 9.9", {9.9f, 0.0f, 0.0f}, true},
      {"rolled -9.9", {0.0f, 0.0f, -9.9f}, true},   {"pitched 10", {10.0f, 0.0f, 0.0f}, false},
      {"pitched -10", {-10.0f, 0.0f, 0.0f}, false}, {"rolled 10", {0.0f, 0.0f, 10.0f}, false},
      {"on its side", {0.0f, 0.0f, 90.0f}, false},  {"upside down", {180.0f, 0.0f, 0.0f}, false},
      {"yawed only", {0.0f, 135.0f, 0.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    Car car;
    CarOptions options;
    options.eulerDegrees = c.euler;
    test.Build([&](Scene& scene) { car = Car::Build(scene, "Car", options); });
    StepFixed(test);

    // The clock is read after the step and still shows the time which that step's FixedUpdate
    // used, so the prediction matches without a correction.
    const float steer = car.SteerAt(test->GetTime().Now());
    // With a steer near zero, the cases that steer and those that do not would look the same.
    ASSERT_GT(std::abs(steer), 0.5f);  // a steer value that shows
    // The steer value itself becomes the world X speed, with no mass or step length in between.
    EXPECT_NEAR(car.body->Velocity().x, c.steers ? steer : 0.0f, kTolerance);
  }
}

TEST(SimpleCarController, VelocitySteeringOverwritesWorldXEveryStepAndNeverTurnsWheels) {
  test::TestEngine test;
  Car car;
  CarOptions options;
  // A high frequency moves the noise far enough within ten frames for the last check to see a
  // difference.
  options.frequencyRange = {2.0f, 2.0f};
  options.motorTorque = 3.0f;
  test.Build([&](Scene& scene) { car = Car::Build(scene, "Car", options); });
  StepFixed(test);
  // X must be replaced by the steer, while Y and Z must survive. There is no gravity and no ground
  // for the driven wheels to grip, so nothing else changes them.
  car.body->SetVelocity({4.0f, 1.0f, -3.0f});

  std::vector<float> seen;
  for (int frame = 0; frame < 10; ++frame) {
    SCOPED_TRACE(frame);
    StepFixed(test);
    const glm::vec3 v = car.body->Velocity();
    EXPECT_NEAR(v.x, car.SteerAt(test->GetTime().Now()), kTolerance);
    EXPECT_NEAR(v.y, 1.0f, kTolerance);
    EXPECT_NEAR(v.z, -3.0f, kTolerance);
    seen.push_back(v.x);
    for (WheelCollider* wheel : car.wheels) EXPECT_EQ(wheel->steerAngle, 0.0f);
  }
  EXPECT_NE(seen.front(), seen.back());  // the value wandered
}

TEST(SimpleCarController, BasicSteeringTurnsSteeringWheelsAndHelpsUntilTheCarTips) {
  test::TestEngine test;
  Car car;
  CarOptions options;
  options.velocitySteering = false;
  options.steerHelpForce = 2.0f;
  // A mass other than 1 shows that the help acts as a force. A steer of 6 would give an
  // acceleration of 6 x 2 / 4 = 3, which is then multiplied by the step length.
  options.mass = 4.0f;
  options.frequencyRange = {3.0f, 3.0f};
  test.Build([&](Scene& scene) { car = Car::Build(scene, "Car", options); });
  StepFixed(test);

  const float steer = car.SteerAt(test->GetTime().Now());
  ASSERT_GT(std::abs(steer), 0.5f);
  EXPECT_FLOAT_EQ(car.wheels[0]->steerAngle, steer);
  EXPECT_FLOAT_EQ(car.wheels[1]->steerAngle, steer);
  EXPECT_EQ(car.wheels[2]->steerAngle, 0.0f);
  EXPECT_EQ(car.wheels[3]->steerAngle, 0.0f);
  // Sideways along the car's right (+X here): steer x help / mass over one step.
  EXPECT_NEAR(car.body->Velocity().x, steer * 2.0f / 4.0f * kFixedStep, kTolerance);
  // The product is positive only when yaw rate and steer have the same sign, so the check holds
  // whichever way the noise points.
  EXPECT_GT(car.body->AngularVelocity().y * steer, 0.0f);  // turns towards the steer side

  // Tipped over: the wheels keep their angles and no help force acts.
  car.root->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 30.0f});
  // Taken after the tilt and before stepping, so the differences below cover just the steps spent
  // tipped over.
  const glm::vec3 velocity = car.body->Velocity();
  const glm::vec3 spin = car.body->AngularVelocity();
  StepFixed(test, 5);
  // The noise has moved on, so wheels that still hold the old angle prove that steering was
  // skipped and not merely repeated.
  ASSERT_NE(car.SteerAt(test->GetTime().Now()), steer);
  EXPECT_FLOAT_EQ(car.wheels[0]->steerAngle, steer);
  EXPECT_FLOAT_EQ(car.wheels[1]->steerAngle, steer);
  const glm::vec3 velocityChange = car.body->Velocity() - velocity;
  const glm::vec3 spinChange = car.body->AngularVelocity() - spin;
  EXPECT_NEAR(glm::length(velocityChange), 0.0f, kTolerance);
  // The help torque would add about 0.1 rad/s here; the rest is the free spin's own drift.
  EXPECT_LT(glm::length(spinChange), 0.01f);
}

TEST(SimpleCarController, EachCarDrawsItsOwnNoiseValuesOnceAndKeepsThemInThePool) {
  test::TestEngine test;
  // A precondition: unless the rate differs from 60 beforehand, the later check could not show
  // that a starting car sets it.
  EXPECT_NE(test->GetTime().TargetFrameRate(), 60);
  CarOptions options;
  options.frequencyRange = {0.1f, 2.0f};
  options.offsetRange = {0.0f, 100.0f};
  // The lambda refers to options, which must therefore outlive the pool's use of the template.
  ObjectTemplates::Of(test.engine()).Register("Car", [&](Scene& scene) -> GameObject& {
    return *Car::Build(scene, "Car", options).root;
  });
  ObjectPool& pool = ObjectPool::Of(test.scene());
  GameObject* first = pool.Spawn("Car", {-5.0f, 2.0f, 0.0f});
  GameObject* second = pool.Spawn("Car", {5.0f, 2.0f, 0.0f});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto* a = first->GetComponent<SimpleCarController>();
  auto* b = second->GetComponent<SimpleCarController>();
  EXPECT_EQ(test->GetTime().TargetFrameRate(), 60);

  for (SimpleCarController* c : {a, b}) {
    EXPECT_GE(c->perlinFrequency, 0.1f);
    EXPECT_LE(c->perlinFrequency, 2.0f);
    EXPECT_GE(c->perlinOffset, 0.0f);
    EXPECT_LE(c->perlinOffset, 100.0f);
  }
  // Two draws from a continuous range are all but certain to differ. Equal values would mean that
  // both cars weave in step.
  EXPECT_NE(a->perlinFrequency, b->perlinFrequency);
  EXPECT_NE(a->perlinOffset, b->perlinOffset);
  StepFixed(test);
  EXPECT_NE(first->GetComponent<Rigidbody>()->Velocity().x, second->GetComponent<Rigidbody>()->Velocity().x);

  // Back to the pool and out again: the same copy with the same place in the noise.
  const float frequency = a->perlinFrequency;
  const float offset = a->perlinOffset;
  pool.Despawn(*first);
  GameObject* again = pool.Spawn("Car", {0.0f, 2.0f, 0.0f});
  // The pool must hand back the same object here, otherwise a would still belong to the despawned
  // car and the next checks would say nothing.
  ASSERT_EQ(again, first);
  EXPECT_EQ(a->perlinFrequency, frequency);
  EXPECT_EQ(a->perlinOffset, offset);
}

TEST(SimpleCarController, BumpsOnlyBodiesStrictlyAheadWhenContactBegins) {
  struct Case {
    const char* name;
    // "Ahead" means a smaller world Z than the car's. The car is unturned with its front axle at
    // +Z, yet the box at Z = -2 is bumped and the one at +2 is not.
    glm::vec3 position;
    bool colliderOnChild;
    bool bumped;
  };
  const Case cases[] = {
      {"ahead", {0.0f, 0.0f, -2.0f}, false, true},
      {"ahead, touched on a child collider", {1.0f, 0.0f, -1.5f}, true, true},
      {"level", {3.0f, 0.0f, 0.0f}, false, false},
      {"behind", {0.0f, 0.0f, 2.0f}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    Car car;
    Rigidbody* other = nullptr;
    CarOptions options;
    options.position = {0.0f, 0.0f, 0.0f};
    options.bumpForce = 4.0f;
    test.Build([&](Scene& scene) {
      car = Car::Build(scene, "Car", options);
      // The extra 20 along X keeps the bodies apart during the steps, so that the hand-made
      // collision below is the only one the controller gets.
      other = &AddBox(scene, "Other", c.position + glm::vec3(20.0f, 0.0f, 0.0f), c.colliderOnChild);
    });
    StepFixed(test);
    // Level with the car in Z, but far enough in X that no real contact happens.
    other->GetGameObject().GetTransform().localPosition = c.position + glm::vec3(20.0f, 0.0f, 0.0f);
    other->SetVelocity({1.0f, 0.0f, 0.5f});

    Collision collision;
    // Finds the box on the object itself or on its child, so it serves both layouts.
    collision.collider = other->GetGameObject().GetComponentInChildren<BoxCollider>();
    collision.rigidbody = other;
    collision.thisCollider = car.shell;
    collision.contacts.push_back({});
    // Called directly, so the result depends on the positions and the collision data alone, not on
    // how physics resolves a hit.
    car.controller->OnCollisionEnter(collision);

    // A bump of 4 adds 4 upwards and 4 towards -Z to the speed the body already had: (1, 0, 0.5)
    // becomes (1, 4, 0.5 - 4 = -3.5).
    const glm::vec3 expected = c.bumped ? glm::vec3(1.0f, 4.0f, -3.5f) : glm::vec3(1.0f, 0.0f, 0.5f);
    const glm::vec3 v = other->Velocity();
    EXPECT_NEAR(v.x, expected.x, kTolerance);
    EXPECT_NEAR(v.y, expected.y, kTolerance);
    EXPECT_NEAR(v.z, expected.z, kTolerance);
  }
}

TEST(SimpleCarController, IgnoresContactsWithItsOwnBodyAndWithCollidersWithoutBody) {
  test::TestEngine test;
  Car car;
  BoxCollider* wall = nullptr;
  CarOptions options;
  options.bumpForce = 4.0f;
  // Zero steer makes velocity steering write 0 to X, so it adds no sideways motion.
  options.maxSteeringAngle = 0.0f;
  test.Build([&](Scene& scene) {
    car = Car::Build(scene, "Car", options);
    // Ahead of the car, with no body on itself or its parent.
    GameObject& fence = scene.CreateObject("Fence");
    // Being ahead at Z = -5, the wall passes the position test, so only the lack of a body can
    // keep it from being bumped.
    fence.GetTransform().localPosition = {30.0f, 0.0f, -5.0f};
    wall = &scene.CreateObject("Wall", &fence).AddComponent<BoxCollider>();
  });
  StepFixed(test);
  car.body->SetVelocity({0.0f, 0.0f, -1.0f});

  // The wall has no body to report, and the shell reports the car's own. The handler has to turn
  // down both.
  for (Collider* partner : {static_cast<Collider*>(wall), static_cast<Collider*>(car.shell)}) {
    Collision collision;
    collision.collider = partner;
    collision.rigidbody = partner->AttachedRigidbody();
    collision.thisCollider = car.shell;
    collision.contacts.push_back({});
    car.controller->OnCollisionEnter(collision);
  }
  const glm::vec3 v = car.body->Velocity();
  // Had the car bumped itself, Y would be 4 and Z would be -1 - 4 = -5.
  EXPECT_NEAR(v.y, 0.0f, kTolerance);
  EXPECT_NEAR(v.z, -1.0f, kTolerance);
}

TEST(SimpleCarController, RunningIntoABodyKnocksItUpOnlyWhenItIsAhead) {
  struct Case {
    const char* name;
    float boxZ;
    float carSpeedZ;
    bool bumped;
  };
  const Case cases[] = {
      {"driving into a box ahead", -3.0f, -5.0f, true},
      {"backing into a box behind", 3.0f, 5.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    Car car;
    Rigidbody* box = nullptr;
    CarOptions options;
    options.bumpForce = 6.0f;
    // No steer keeps the car on a straight line along Z, so it meets the box head-on.
    options.maxSteeringAngle = 0.0f;
    test.Build([&](Scene& scene) {
      car = Car::Build(scene, "Car", options);
      box = &AddBox(scene, "Box", {0.0f, 2.0f, c.boxZ});
    });
    StepFixed(test);
    car.body->SetVelocity({0.0f, 0.0f, c.carSpeedZ});
    float highest = 0.0f;
    // The shell reaches 1 and the box 0.5 from their centres, so the gap is 3 - 1.5 = 1.5, covered
    // in 0.3 seconds at speed 5. The steps must last longer than that.
    for (int frame = 0; frame < 50; ++frame) {
      StepFixed(test);
      // The peak is kept, not the last value, because later contacts can change the box's speed
      // again.
      highest = std::max(highest, box->Velocity().y);
    }
    EXPECT_NE(box->Velocity().z, 0.0f);  // the two did touch
    // The limits are 4.8 and 0.6, not exact values, because the contact itself also changes the
    // box's speed.
    if (c.bumped)
      EXPECT_GT(highest, 0.8f * 6.0f);
    else
      EXPECT_LT(highest, 0.1f * 6.0f);
  }
}

TEST(SimpleCarController, DrivesMotorWheelsAndMovesEveryWheelVisual) {
  test::TestEngine test;
  Car car;
  CarOptions options;
  options.motorTorque = 7.0f;
  options.frontLeftVisual = false;
  options.eulerDegrees = {0.0f, 30.0f, 0.0f};
  test.Build([&](Scene& scene) { car = Car::Build(scene, "Car", options); });
  StepFixed(test, 2);

  EXPECT_EQ(car.wheels[0]->motorTorque, 0.0f);  // the front axle does not drive
  EXPECT_EQ(car.wheels[1]->motorTorque, 0.0f);
  EXPECT_EQ(car.wheels[2]->motorTorque, 7.0f);
  EXPECT_EQ(car.wheels[3]->motorTorque, 7.0f);

  EXPECT_EQ(car.wheels[0]->GetTransform().ChildCount(), 0);
  // Must simply return: with no child and no named visual there is nothing to place.
  car.controller->ApplyLocalPositionToVisuals(*car.wheels[0]);  // a wheel with no visual
  for (size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    glm::vec3 position;
    glm::quat rotation;
    car.wheels[i]->GetWorldPose(position, rotation);
    const Transform& visual = car.wheels[i]->GetTransform().GetChild(0);
    EXPECT_LT(glm::distance(visual.Position(), position), kTolerance);
    // A quaternion and its negative describe the same turn, so the size of the dot product is
    // compared: near 1 means equal rotations.
    EXPECT_GT(std::abs(glm::dot(visual.Rotation(), rotation)), 1.0f - kTolerance);
  }
}

TEST(SimpleCarController, PutsEveryWheelVisualAtItsWheelsWorldPose) {
  struct Case {
    const char* name;
    bool underTurnedParent;
    glm::vec3 wheelScale;  // not 1: the visuals are placed through world poses
  };
  const Case cases[] = {
      {"car at the root", false, glm::vec3(1.0f)},
      {"car under a turned, moved parent", true, glm::vec3(1.0f)},
      {"wheel objects scaled", true, {1.0f, 1.5f, 0.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    Car car;
    CarOptions options;
    options.motorTorque = 7.0f;
    // Only basic steering turns the wheels, and without a turned wheel a visual that ignored the
    // steer angle would pass.
    options.velocitySteering = false;
    options.eulerDegrees = {0.0f, 30.0f, 0.0f};
    test.Build([&](Scene& scene) {
      car = Car::Build(scene, "Car", options);
      if (c.underTurnedParent) {
        GameObject& parent = scene.CreateObject("Spawner");
        parent.GetTransform().localPosition = {5.0f, 1.0f, -3.0f};
        parent.GetTransform().SetLocalEulerAngles({0.0f, 40.0f, 0.0f});
        car.root->GetTransform().SetParent(&parent.GetTransform());
      }
      // The visual is a child of the wheel, so a scale of 1.5 in Y would stretch a plain local
      // offset. The world position has to come out right all the same.
      for (WheelCollider* wheel : car.wheels) wheel->GetTransform().localScale = c.wheelScale;
    });
    StepFixed(test, 5);
    ASSERT_NE(car.wheels[0]->steerAngle, 0.0f) << "the front visuals turn with the steer";
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // Within a step the visuals are placed before physics moves the wheels on, so they are
      // placed again here to match the pose read next.
      car.controller->ApplyLocalPositionToVisuals(*car.wheels[i]);
      glm::vec3 position;
      glm::quat rotation;
      car.wheels[i]->GetWorldPose(position, rotation);
      const Transform& visual = car.wheels[i]->GetTransform().GetChild(0);
      EXPECT_LT(glm::distance(visual.Position(), position), kTolerance);
      EXPECT_GT(std::abs(glm::dot(visual.Rotation(), rotation)), 1.0f - kTolerance);
    }
  }
}

TEST(SimpleCarController, MovesTheNamedVisualsOfWheelsOnTheCarsOwnObject) {
  test::TestEngine test;
  Car car;
  CarOptions options;
  options.wheelsOnBody = true;
  options.frontLeftVisual = false;  // that wheel has none: the car's first child must stay
  options.velocitySteering = false;
  options.eulerDegrees = {0.0f, 30.0f, 0.0f};
  GameObject* shell = nullptr;
  test.Build([&](Scene& scene) {
    car = Car::Build(scene, "Car", options);
    shell = &scene.CreateObject("Shell", car.root);
    // As the first child of the object that all four wheels share, the shell is what a controller
    // picking child 0 would move by mistake.
    shell->GetTransform().SetAsFirstSibling();
    shell->GetTransform().localPosition = {0.0f, 0.5f, 0.0f};
  });
  StepFixed(test, 5);
  ASSERT_NE(car.wheels[1]->steerAngle, 0.0f) << "the front visuals turn with the steer";
  // The next step's FixedUpdate puts each visual at its wheel's pose as the last step left it,
  // in the car's frame.
  std::array<glm::vec3, 4> positions{};
  std::array<glm::quat, 4> rotations{};
  for (size_t i = 1; i < 4; ++i) ASSERT_TRUE(car.wheels[i]->GetLocalPose(positions[i], rotations[i]));
  StepFixed(test, 1);
  EXPECT_EQ(shell->GetTransform().localPosition, glm::vec3(0.0f, 0.5f, 0.0f));
  // The glm constructor takes w first, so this is the identity, a turn of nothing.
  EXPECT_EQ(shell->GetTransform().localRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  for (size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Transform& visual = car.visuals[i]->GetTransform();
    // Compared exactly: the pose must be stored as it was read in the car's frame. A detour
    // through world space would bring rounding errors.
    EXPECT_EQ(visual.localPosition, positions[i]);
    EXPECT_EQ(visual.localRotation, rotations[i]);
    EXPECT_NE(visual.localPosition, glm::vec3(0.0f, 3.0f, 0.0f)) << "it moved";
  }
}

TEST(SimpleCarController, WheeledCarDrivesForwardAgainstTheBelt) {
  struct Case {
    const char* name;
    float motorTorque;
    bool forward;
  };
  const Case cases[] = {
      {"motor off: the belt carries it back", 0.0f, false},
      {"motor on: it drives up the belt", 5.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    Car car;
    ConveyorScript* belt = nullptr;
    CarOptions options;
    options.position = {0.0f, 0.6f, 0.0f};
    options.eulerDegrees = {0.0f, 180.0f, 0.0f};  // facing world -Z, as spawned
    // The wheels need weight on the floor to grip, otherwise the motor could not move the car.
    options.gravity = true;
    options.mass = 10.0f;
    // With both kinds of steering out of play, only the motor and the belt move the car along.
    options.maxSteeringAngle = 0.0f;
    options.velocitySteering = false;
    options.motorTorque = c.motorTorque;
    test.Build([&](Scene& scene) {
      GameObject& floor = scene.CreateObject("Floor");
      // Half the height of 1 above -0.5 puts the floor's top at Y = 0.
      floor.GetTransform().localPosition = {0.0f, -0.5f, 0.0f};
      floor.AddComponent<BoxCollider>().size = {20.0f, 1.0f, 200.0f};
      GameObject& beltObject = scene.CreateObject("Belt");
      beltObject.GetTransform().localPosition = {0.0f, 0.75f, 0.0f};
      auto& trigger = beltObject.AddComponent<BoxCollider>();
      // A trigger carries no weight: the car stands on the floor, and this volume, reaching from Y
      // = 0 to 1.5, only finds out who is on the belt.
      trigger.isTrigger = true;
      trigger.size = {20.0f, 1.5f, 200.0f};
      beltObject.AddComponent<MeshRenderer>();
      belt = &beltObject.AddComponent<ConveyorScript>();
      belt->conveyorDriveSpeed = 3.0f;
      car = Car::Build(scene, "Car", options);
    });
    test.StepSeconds(3.0f);

    // If the belt had not caught the car, driving forward would prove nothing about driving
    // against it.
    EXPECT_FALSE(belt->listOfRigidbodiesOnConveyor.empty());
    const float z = car.root->GetTransform().Position().z;
    // The car faces -Z and the belt carries towards +Z, so progress shows as a falling Z.
    if (c.forward)
      EXPECT_LT(z, -2.0f);
    else
      EXPECT_GT(z, 0.5f);
    // An up axis with Y above 0.98 means a tilt of less than about 11.5 degrees.
    EXPECT_GT(car.root->GetTransform().Up().y, 0.98f);  // still on its wheels
  }
}

TEST(CarController, PushesAlongItsForwardAxisEveryStep) {
  test::TestEngine test;
  Rigidbody* body = nullptr;
  CarController* controller = nullptr;
  test.Build([&](Scene& scene) {
    body = &AddBox(scene, "Car", {0.0f, 0.0f, 0.0f});
    body->mass = 2.0f;
    body->GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});  // forward is world +X
    controller = &body->GetGameObject().AddComponent<CarController>();
    controller->rig = body;
    controller->forwardForce = 3.0f;
  });
  StepFixed(test, 10);
  const glm::vec3 v = body->Velocity();
  // Force over mass is 3 / 2 = 1.5, so ten steps add 15 times the step length. The full sum shows
  // that the push came in each step and that no drag took any away.
  EXPECT_NEAR(v.x, 10 * 3.0f / 2.0f * kFixedStep, kTolerance);
  EXPECT_NEAR(v.y, 0.0f, kTolerance);
  EXPECT_NEAR(v.z, 0.0f, kTolerance);
}

TEST(CarController, GivesNoForceWhenItsForwardAxisHasNoDirection) {
  test::TestEngine test;
  Rigidbody* body = nullptr;
  test.Build([&](Scene& scene) {
    body = &AddBox(scene, "Body", {0.0f, 0.0f, 0.0f});
    // The pushing object is not the body's, so its broken rotation reaches no physics.
    GameObject& pusher = scene.CreateObject("Pusher");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A rotation of NaN gives a forward axis of NaN, which cannot be normalised. A force built
    // from it would turn the body's velocity into NaN for good.
    pusher.GetTransform().localRotation = glm::quat(nan, nan, nan, nan);
    auto& controller = pusher.AddComponent<CarController>();
    controller.rig = body;
    controller.forwardForce = 3.0f;
  });
  StepFixed(test, 5);
  const glm::vec3 v = body->Velocity();
  // Also catches a NaN velocity, because NaN compares unequal to everything, zero included.
  EXPECT_EQ(v, glm::vec3(0.0f));
}

}  // namespace
}  // namespace bd
