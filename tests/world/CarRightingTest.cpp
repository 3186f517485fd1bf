#include "world/CarRighting.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"
#include "world/SimpleCarController.h"

namespace bd {
namespace {

// Degrees between the object's up axis and the world's.
float TiltOf(const GameObject& object) {
  const glm::vec3 up = object.GetTransform().Up();
  return std::acos(std::clamp(glm::normalize(up).y, -1.0f, 1.0f)) * 57.29578f;
}

// The righting as a car has it: run by the car's controller, here one with no wheels and no
// steering force, so only the righting turns the body.
CarRighting& AddRighting(GameObject& car) {
  car.AddComponent<SimpleCarController>();
  return car.AddComponent<CarRighting>();
}

struct Scene1 {
  GameObject* car = nullptr;
  CarRighting* righting = nullptr;
};

// A car-sized box with gravity on a wide floor, turned by `euler` degrees.
Scene1 BuildCarOnFloor(test::TestEngine& test, glm::vec3 euler, float rightingDelay = 1.0f) {
  Scene1 built;
  test.Build([&](Scene& scene) {
    GameObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().localPosition = {0.0f, -0.5f, 0.0f};
    floor.AddComponent<BoxCollider>().size = {40.0f, 1.0f, 40.0f};
    GameObject& car = scene.CreateObject("Car");
    car.GetTransform().localPosition = {0.0f, 1.0f, 0.0f};
    car.GetTransform().SetLocalEulerAngles(euler);
    auto& body = car.AddComponent<Rigidbody>();
    body.mass = 5.0f;
    body.sleepingAllowed = false;
    car.AddComponent<BoxCollider>().size = {1.6f, 0.6f, 3.0f};
    built.righting = &AddRighting(car);
    built.righting->rightingDelay = rightingDelay;
    built.car = &car;
  });
  return built;
}

TEST(CarRighting, ATippedCarIsBackOnItsWheelsAfterTheDelay) {
  struct Case {
    const char* name;
    glm::vec3 euler;
  };
  const Case cases[] = {
      {"on its side", {0.0f, 0.0f, 90.0f}},
      {"on its other side", {0.0f, 30.0f, -90.0f}},
      {"on its roof", {180.0f, 0.0f, 0.0f}},
      {"standing on its nose", {90.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    const Scene1 built = BuildCarOnFloor(test, c.euler);
    test.StepSeconds(0.8f);  // it has landed and lies tipped, the delay not yet over
    EXPECT_GE(TiltOf(*built.car), CarRighting::kTippedDegrees);
    test.StepSeconds(3.0f);
    EXPECT_LT(TiltOf(*built.car), CarRighting::kRightedDegrees);
    EXPECT_FALSE(built.righting->IsRighting());
  }
}

TEST(CarRighting, RunsOnlyWhileEnabledAndOnlyOnACarWithItsController) {
  struct Case {
    const char* name;
    bool enabled;
    bool controller;
    bool righted;
  } cases[] = {{"enabled", true, true, true},
               {"disabled", false, true, false},
               {"no controller to run it", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    const Scene1 built = BuildCarOnFloor(test, {0.0f, 0.0f, 90.0f});
    built.righting->SetEnabled(c.enabled);
    if (!c.controller) built.car->GetComponent<SimpleCarController>()->SetEnabled(false);
    test.StepSeconds(4.0f);
    EXPECT_EQ(TiltOf(*built.car) < CarRighting::kRightedDegrees, c.righted) << TiltOf(*built.car);
  }
}

TEST(CarRighting, LeavesACarThatLeansLessThanTippedAlone) {
  test::TestEngine test;
  // Lifted at one side by a block: it leans 20 degrees and stays so.
  GameObject* car = nullptr;
  test.Build([&](Scene& scene) {
    GameObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().localPosition = {0.0f, -0.5f, 0.0f};
    floor.AddComponent<BoxCollider>().size = {40.0f, 1.0f, 40.0f};
    car = &scene.CreateObject("Car");
    car->GetTransform().localPosition = {0.0f, 2.0f, 0.0f};
    car->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 20.0f});
    auto& body = car->AddComponent<Rigidbody>();
    body.useGravity = false;  // held where it is: only the righting could turn it
    car->AddComponent<BoxCollider>().size = {1.6f, 0.6f, 3.0f};
    AddRighting(*car).rightingDelay = 0.5f;
  });
  test.StepSeconds(3.0f);
  EXPECT_NEAR(TiltOf(*car), 20.0f, 0.5f);
  EXPECT_NEAR(car->GetTransform().Position().y, 2.0f, 1e-3f);
}

TEST(CarRighting, WaitsForTheDelayBeforeItRolls) {
  test::TestEngine test;
  const Scene1 built = BuildCarOnFloor(test, {0.0f, 0.0f, 90.0f}, /*rightingDelay=*/5.0f);
  test.StepSeconds(4.0f);
  EXPECT_GE(TiltOf(*built.car), 80.0f);
  test.StepSeconds(4.0f);
  EXPECT_LT(TiltOf(*built.car), CarRighting::kRightedDegrees);
}

// Degrees between the object's forward axis, flattened, and up the belt (world -Z).
float HeadingOff(const GameObject& object) {
  glm::vec3 forward = object.GetTransform().Forward();
  forward.y = 0.0f;
  return std::acos(std::clamp(-glm::normalize(forward).z, -1.0f, 1.0f)) * 57.29578f;
}

TEST(CarRighting, ACarKnockedSidewaysTurnsBackUpTheBelt) {
  struct Case {
    const char* name;
    float yaw;  // degrees; 180 faces up the belt, as cars are spawned
    float offAfter;
  };
  const Case cases[] = {
      {"facing up the belt", 180.0f, 0.0f},  {"a little off: left alone", 174.0f, 6.0f},
      {"sideways to one side", 90.0f, 0.0f}, {"sideways to the other", -90.0f, 0.0f},
      {"facing down the belt", 10.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    const Scene1 built = BuildCarOnFloor(test, {0.0f, c.yaw, 0.0f});
    test.StepSeconds(3.0f);
    EXPECT_LT(TiltOf(*built.car), CarRighting::kRightedDegrees);
    if (c.offAfter > 0.0f)
      EXPECT_NEAR(HeadingOff(*built.car), c.offAfter, 0.5f);
    else
      EXPECT_LT(HeadingOff(*built.car), CarRighting::kHeadingDeadbandDegrees + 0.5f);
  }
}

}  // namespace
}  // namespace bd
