/*
 * Drives a small four-wheeled car and checks the wheel collider's suspension, motor, brake,
 * steering, reported poses and its part in queries and triggers. CarScene builds the floor and the
 * car and lets it settle, so a test starts from rest, sets torque, steer or velocity, advances
 * fixed steps and reads the body, the transforms or the wheel poses. The wheels act on the car
 * through its Rigidbody, and one without a body does nothing. Ground contact and poses describe
 * the last step taken, so a change to the scene must be followed by a step before they are read.
 */
#include "engine/physics/WheelCollider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;
using ::testing::Contains;
using ::testing::ElementsAre;

constexpr float kStep = Time::kDefaultFixedStep;
// Given to every wheel of the car and used in the expectations: it turns torque into force, travel
// into spin, and is the height of a wheel's centre on flat ground.
constexpr float kRadius = 0.35f;
constexpr float kMountHeight = 0.4f;  // wheel mounts above the car's origin
// Distance of either axle from the car's origin along Z, which makes a wheelbase of 2.2.
constexpr float kAxleZ = 1.1f;

// A four-wheeled car on a large static floor whose top is at y = 0: a chassis box above
// the wheels, front wheels at +Z. Frames are exactly one physics step each.
struct CarScene {
  // Comes first because `world` is initialised from it, and because the scene it holds is where
  // the objects behind the pointers below are created.
  TestEngine t;
  PhysicsWorld& world = PhysicsWorld::Of(t.engine());
  GameObject* car = nullptr;
  Rigidbody* body = nullptr;
  // Motor() and Steer() pick axles by index, so this order has to match the order of the mounts in
  // the constructor.
  std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right

  // With `wheelsOnBody` the wheels are components of the car's own object, mounted by their
  // `center`, instead of each on a child object placed at the mount.
  explicit CarScene(float mass = 100.0f, bool wheelsOnBody = false) {
    Scene& scene = t.scene();
    GameObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().localPosition = {0, -0.5f, 0};
    floor.AddComponent<BoxCollider>().size = {400, 1, 400};
    car = &scene.CreateObject("Car");
    car->GetTransform().localPosition = {0, 0.3f, 0};
    GameObject& chassis = scene.CreateObject("Chassis", car);
    // Centre 0.7 less half of the height 0.5 puts the underside 0.45 above the car's origin. The
    // length of 3 puts the front face 1.5 ahead of it. Tests below use both numbers.
    chassis.GetTransform().localPosition = {0, 0.7f, 0};
    chassis.AddComponent<BoxCollider>().size = {1.6f, 0.5f, 3.0f};
    const glm::vec3 mounts[4] = {{-0.8f, kMountHeight, kAxleZ},
                                 {0.8f, kMountHeight, kAxleZ},
                                 {-0.8f, kMountHeight, -kAxleZ},
                                 {0.8f, kMountHeight, -kAxleZ}};
    for (int i = 0; i < 4; ++i) {
      WheelCollider* wheel = nullptr;
      if (wheelsOnBody) {
        wheel = &car->AddComponent<WheelCollider>();
        wheel->center = mounts[i];
      } else {
        GameObject& w = scene.CreateObject("Wheel" + std::to_string(i), car);
        w.GetTransform().localPosition = mounts[i];
        wheel = &w.AddComponent<WheelCollider>();
      }
      wheel->radius = kRadius;
      wheels[static_cast<size_t>(i)] = wheel;
    }
    // Added last, so the body takes up the chassis and wheels that already exist beneath it.
    body = &car->AddComponent<Rigidbody>();
    body->mass = mass;
    Steps(50);  // settle on the suspension
  }
  void Steps(int n) { t.Step(n, kStep); }
  // The torque is per wheel. An axle that is not selected is set to 0, so a call replaces the
  // earlier setting instead of adding to it.
  void Motor(float torque, bool front, bool rear) {
    for (int i = 0; i < 4; ++i)
      wheels[static_cast<size_t>(i)]->motorTorque = (i < 2 ? front : rear) ? torque : 0.0f;
  }
  // Turns the front pair alone; the rear wheels keep pointing along the car.
  void Steer(float degrees) { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }
  glm::vec3 Position() const { return car->GetTransform().Position(); }
};

TEST(WheelCollider, HoldsTheCarUpWithEachWheelOnTheGround) {
  CarScene s;
  for (WheelCollider* wheel : s.wheels) {
    EXPECT_TRUE(wheel->IsGrounded());
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    // The pose gives the wheel's centre, so on a floor at y = 0 its height equals the radius.
    EXPECT_NEAR(position.y, kRadius, 0.01f) << "the wheel touches the floor";
    glm::vec3 mount = wheel->GetTransform().Position();
    EXPECT_NEAR(position.x, mount.x, 1e-3f);
    EXPECT_NEAR(position.z, mount.z, 1e-3f);
    EXPECT_LT(position.y, mount.y);
  }
  EXPECT_NEAR(s.body->Velocity().y, 0.0f, 0.05f);
  // 0.45 is the height of the chassis' underside above the car's origin. Without this check a car
  // resting on its belly could pass as resting on its wheels.
  EXPECT_GT(s.Position().y + 0.45f, 0.05f) << "the chassis clears the floor";
}

TEST(WheelCollider, RestsAtTheSameHeightWhateverTheMass) {
  // One scene per car. Equal heights at 1 kg and 1500 kg mean that the spring force has to scale
  // with the load: a fixed stiffness would let the heavy car sink much further.
  CarScene light(1.0f);
  CarScene heavy(1500.0f);
  EXPECT_NEAR(light.Position().y, heavy.Position().y, 0.005f);
}

TEST(WheelCollider, DrivesForwardWithTheForceOfTorqueOverRadius) {
  const float mass = 100.0f;
  CarScene s(mass);
  // 2 m/s² from four driven wheels: force = 4 · torque / radius.
  const float torque = 2.0f * mass * kRadius / 4.0f;
  s.Motor(torque, true, true);
  const glm::vec3 start = s.Position();
  s.Steps(50);
  // The expected 2 m/s and 1 m mean that the 50 steps add up to one second. The tolerance leaves
  // room for what the tyres and suspension lose.
  EXPECT_NEAR(s.body->Velocity().z, 2.0f, 0.15f);
  EXPECT_NEAR(s.Position().z - start.z, 1.0f, 0.15f);
  EXPECT_NEAR(s.Position().x, start.x, 0.02f);
  EXPECT_GT(s.car->GetTransform().Up().y, 0.99f) << "stays upright";
  EXPECT_GT(s.wheels[0]->Rpm(), 0.0f);
}

TEST(WheelCollider, WorldPoseFollowsTheWheelAsItRolls) {
  CarScene s;
  // Drives the rear pair while wheel 0, a front one, is watched. Its spin can therefore come from
  // the ground alone, not from a motor.
  s.Motor(20.0f, false, true);
  glm::vec3 before;
  glm::quat spinBefore;
  s.wheels[0]->GetWorldPose(before, spinBefore);
  const float startZ = s.Position().z;
  s.Steps(40);
  glm::vec3 after;
  glm::quat rotation;
  s.wheels[0]->GetWorldPose(after, rotation);
  const float travelled = s.Position().z - startZ;
  // Guards the spin check: on a car that had hardly moved, a wheel that never turned would pass as
  // well.
  ASSERT_GT(travelled, 0.2f);
  EXPECT_NEAR(after.z - before.z, travelled, 0.01f);
  EXPECT_NEAR(after.y, kRadius, 0.02f);
  // Rolled forward by travelled / radius: the wheel's top swings towards +Z.
  const float turned = travelled / kRadius;
  // Undoing the car's rotation leaves the wheel's own spin. After 0.35 of travel the wheel has
  // turned by 1 radian and its top points to {0, 0.54, 0.84}. The 0.97 allows an error of about 14
  // degrees.
  glm::vec3 top = glm::inverse(s.car->GetTransform().Rotation()) * rotation * glm::vec3(0, 1, 0);
  EXPECT_GT(glm::dot(top, glm::vec3(0, std::cos(turned), std::sin(turned))), 0.97f);
}

TEST(WheelCollider, TurnsTheCarTowardsTheSteerAngle) {
  for (float degrees : {20.0f, -20.0f}) {
    SCOPED_TRACE(degrees);
    CarScene s;
    s.Steer(degrees);
    s.Motor(15.0f, false, true);
    s.Steps(100);
    // Mirrors the left turn onto the right one, so the same checks serve both signs.
    const float side = degrees > 0 ? 1.0f : -1.0f;
    EXPECT_GT(s.car->GetTransform().Forward().x * side, 0.2f) << "positive angles turn right, towards +X";
    EXPECT_GT(s.Position().x * side, 0.2f);
    glm::vec3 position;
    glm::quat rotation;
    s.wheels[0]->GetWorldPose(position, rotation);
    // The axle is untouched by the spin: compare it with the car's right axis.
    glm::vec3 wheelRight = rotation * glm::vec3(1, 0, 0);
    glm::vec3 carRight = s.car->GetTransform().Right();
    // The Y part of the cross product and the dot product act as sine and cosine, which gives a
    // signed angle. A turn to the right comes out positive, the same sign as steerAngle.
    float relative =
        glm::degrees(std::atan2(glm::cross(carRight, wheelRight).y, glm::dot(carRight, wheelRight)));
    EXPECT_NEAR(relative, degrees, 1.0f) << "the pose includes the steer";
  }
}

TEST(WheelCollider, RollsFreelyUntilBraked) {
  for (float brake : {0.0f, 400.0f}) {
    SCOPED_TRACE(brake);
    CarScene s;
    // Starts the car rolling without a motor, so rolling loss or the brakes account for any change
    // of speed. Over the run the free car may lose 0.2 of its 3 m/s, while the braked one must
    // lose at least 2.7.
    s.body->SetVelocity({0, 0, 3});
    for (WheelCollider* wheel : s.wheels) wheel->brakeTorque = brake;
    s.Steps(50);
    if (brake == 0.0f) {
      EXPECT_GT(s.body->Velocity().z, 2.8f);
    } else {
      EXPECT_LT(std::abs(s.body->Velocity().z), 0.3f);
    }
  }
}

TEST(WheelCollider, LosesTheGroundWhenLiftedAndHangsAtFullLength) {
  CarScene s;
  s.car->GetTransform().localPosition = {0, 20, 0};
  s.body->SetVelocity({0, 0, 0});
  // A single step must be enough for the wheels to notice that the ground is gone and for the
  // suspension to extend.
  s.Steps(1);
  for (WheelCollider* wheel : s.wheels) {
    EXPECT_FALSE(wheel->IsGrounded());
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    // With nothing under it the wheel hangs the full suspensionDistance below its mount, not at
    // the length it had on the ground.
    EXPECT_NEAR(wheel->GetTransform().Position().y - position.y, wheel->suspensionDistance, 1e-3f);
  }
}

// The wheels' ground follows the world between steps: ground met by moving (pairs the
// broadphase makes after the step) and ground taken away (pairs it ends) count at the very
// next step.
TEST(WheelCollider, FindsTheGroundAsItStandsAtEachStep) {
  struct Case {
    const char* what;
    bool grounded;  // after one step
    // A plain function pointer, which the lambdas below can convert to because they capture
    // nothing. Whatever they change has to come in through the parameters.
    void (*change)(CarScene& s, GameObject& far);
  };
  const Case cases[] = {
      {"moved onto a floor far away", true,
       [](CarScene& s, GameObject&) {
         // Keeps the settled height. The far floor's top is also at y = 0, so the wheels arrive at
         // the right distance and one step can find the ground.
         s.car->GetTransform().localPosition = {1000, s.Position().y, 0};
       }},
      {"moved over nothing", false,
       [](CarScene& s, GameObject&) {
         // The main floor ends at x = 200 and the far one begins at 990, so at 500 there is
         // nothing below the car.
         s.car->GetTransform().localPosition = {500, s.Position().y, 0};
       }},
      {"moved onto a floor that is then disabled", false,
       [](CarScene& s, GameObject& far) {
         s.car->GetTransform().localPosition = {1000, s.Position().y, 0};
         // Switched off after the move but before the step, so the wheels must not count ground
         // that was there when the car was placed.
         far.GetComponent<BoxCollider>()->SetEnabled(false);
       }},
      {"floor under it destroyed", false,
       [](CarScene& s, GameObject&) { s.t.scene().Destroy(*s.t.scene().Find("Floor")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarScene s;
    GameObject& far = s.t.scene().CreateObject("Far floor");
    far.GetTransform().localPosition = {1000, -0.5f, 0};
    far.AddComponent<BoxCollider>().size = {20, 1, 20};
    // Lets the far floor enter the world before the change under test is made.
    s.Steps(2);
    const float rest = s.Position().y;
    c.change(s, far);
    // Exactly one step: a wheel that learned of the change one step late would fail here.
    s.Steps(1);
    for (WheelCollider* wheel : s.wheels) EXPECT_EQ(wheel->IsGrounded(), c.grounded);
    if (c.grounded) {
      s.Steps(50);
      EXPECT_NEAR(s.Position().y, rest, 0.02f) << "rides on the far floor";
      EXPECT_NEAR(s.Position().x, 1000.0f, 0.1f);
    }
  }
}

TEST(WheelCollider, GivesItsPoseInItsOwnObjectsFrameUnlessScaled) {
  struct Case {
    const char* name;
    glm::vec3 wheelScale;
    glm::vec3 carScale;
    bool bodyEnabled;
    bool local;  // a local pose is given
  };
  const Case cases[] = {
      {"rolling and steering", glm::vec3(1.0f), glm::vec3(1.0f), true, true},
      {"wheel object scaled", {1.0f, 2.0f, 1.0f}, glm::vec3(1.0f), true, false},
      {"car scaled", glm::vec3(1.0f), glm::vec3(1.5f), true, false},
      {"no body: the mount point", {1.0f, 2.0f, 1.0f}, glm::vec3(1.5f), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarScene s;
    s.Steer(15.0f);
    s.Motor(20.0f, false, true);
    for (WheelCollider* wheel : s.wheels) {
      // Scales are set after the car has settled, and the steps below take them in.
      wheel->GetTransform().localScale = c.wheelScale;
      // A centre other than zero, so a pose that left the offset out would not match.
      wheel->center = {0.0f, 0.05f, 0.0f};
    }
    s.car->GetTransform().localScale = c.carScale;
    s.body->SetEnabled(c.bodyEnabled);
    s.Steps(20);
    for (const WheelCollider* wheel : s.wheels) {
      glm::vec3 world, local;
      glm::quat worldRotation, localRotation;
      wheel->GetWorldPose(world, worldRotation);
      // The return value says whether a local pose exists. With a body, scale on the wheel or on
      // the car rules it out; without one the pose is just the mount point, so scale does not
      // matter.
      ASSERT_EQ(wheel->GetLocalPose(local, localRotation), c.local);
      // Where no pose is given, the outputs have nothing to compare.
      if (!c.local) continue;
      const Transform& frame = wheel->GetTransform();
      EXPECT_LT(glm::distance(frame.TransformPoint(local), world), 1e-4f);
      // A quaternion and its negative are the same rotation, so the absolute value of the dot
      // product is compared with 1.
      EXPECT_GT(std::abs(glm::dot(frame.Rotation() * localRotation, worldRotation)), 1.0f - 1e-5f);
      if (!c.bodyEnabled) {
        // Exact equality, since without a body nothing is computed: the local pose is the centre
        // itself with no rotation, in spite of the motor and steer set above.
        EXPECT_EQ(local, wheel->center);
        EXPECT_EQ(localRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
      }
    }
  }
}

TEST(WheelCollider, RidesTheSameOnTheBodysOwnObjectAsOnAChildAtTheMount) {
  CarScene child(100.0f, false);
  CarScene own(100.0f, true);
  // Both cars get the same inputs and step counts, so a difference can come only from how the
  // wheels are mounted.
  for (CarScene* s : {&child, &own}) {
    s->Steer(10.0f);
    s->Motor(20.0f, false, true);
    s->Steps(40);
  }
  EXPECT_LT(glm::distance(child.Position(), own.Position()), 1e-5f);
  // Two cars that both stood still would also agree, so this checks that there was a drive to
  // compare. The point is the car's starting place in the constructor.
  EXPECT_GT(glm::distance(own.Position(), glm::vec3(0.0f, 0.3f, 0.0f)), 0.1f) << "it drove";
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(own.wheels[i]->IsGrounded());
    glm::vec3 world, expected, local;
    glm::quat worldRotation, expectedRotation, localRotation;
    own.wheels[i]->GetWorldPose(world, worldRotation);
    child.wheels[i]->GetWorldPose(expected, expectedRotation);
    EXPECT_LT(glm::distance(world, expected), 1e-4f);
    // The local pose is in the car's frame, where a visual under the car shows it.
    ASSERT_TRUE(own.wheels[i]->GetLocalPose(local, localRotation));
    EXPECT_LT(glm::distance(own.car->GetTransform().TransformPoint(local), world), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(own.car->GetTransform().Rotation() * localRotation, worldRotation)),
              1.0f - 1e-5f);
  }
}

TEST(WheelCollider, LeavesTheBodysSolidsToCollideAndStopAtAWall) {
  CarScene s;
  // A wall ahead across the floor: the chassis (1.5 to its front) must stop at its face.
  GameObject& wall = s.t.scene().CreateObject("Wall");
  // Centred at z = 4 and 0.5 thick, so the near face is at 3.75. With its front 1.5 ahead, the car
  // should stop at about z = 2.25.
  wall.GetTransform().localPosition = {0.0f, 1.0f, 4.0f};
  wall.AddComponent<BoxCollider>().size = {10.0f, 2.0f, 0.5f};
  s.Motor(150.0f, true, true);
  s.Steps(150);
  EXPECT_GT(s.Position().z, 1.5f) << "it drove up to the wall";
  EXPECT_LT(s.Position().z + 1.5f, 4.0f) << "the wall stopped it (without it the car would be far past)";
}

TEST(WheelCollider, CountsAsASphereForQueries) {
  CarScene s;
  glm::vec3 position;
  glm::quat rotation;
  s.wheels[3]->GetWorldPose(position, rotation);
  // The probe's centre is 0.4 from the wheel's centre and its radius is 0.1, so it reaches in to
  // 0.3, just inside the wheel's 0.35.
  EXPECT_THAT(s.world.OverlapSphere(position + glm::vec3(kRadius + 0.05f, 0, 0), 0.1f),
              Contains(static_cast<Collider*>(s.wheels[3])));
  auto hit = s.world.Raycast(position + glm::vec3(5, 0, 0), {-1, 0, 0}, 10.0f);
  ASSERT_TRUE(hit.has_value());
  // The index comes to 3, the same wheel whose pose set up the ray. The ray starts 5 away from its
  // centre and meets the surface one radius earlier, at 4.65.
  EXPECT_EQ(hit->collider, s.wheels[1 + 2]);
  EXPECT_EQ(hit->rigidbody, s.body);
  EXPECT_NEAR(hit->distance, 5.0f - kRadius, 1e-3f);
}

// Counts trigger entries by the entering collider's object name.
class EntryCounter : public Component {
 public:
  std::vector<std::string> entered;
  // Records the name of the collider's own object, which is why the chassis shows up under its
  // name and not as the car that carries the body.
  void OnTriggerEnter(Collider& other) override { entered.push_back(other.GetGameObject().name); }
};

TEST(WheelCollider, StaysOutOfTriggerVolumes) {
  CarScene s;
  GameObject& volume = s.t.scene().CreateObject("Volume");
  auto& box = volume.AddComponent<BoxCollider>();
  // Reaches 5 in every direction from the origin, so the chassis, the wheels and part of the floor
  // all lie inside it.
  box.size = glm::vec3(10.0f);
  box.isTrigger = true;
  auto& counter = volume.AddComponent<EntryCounter>();
  s.Steps(1);
  // The match is exact: one entry for the chassis and none for a wheel, nor for the static floor
  // that overlaps the volume too.
  EXPECT_THAT(counter.entered, ElementsAre("Chassis"));
}

TEST(WheelCollider, DoesNothingWithoutABody) {
  // Uses the bare engine because CarScene gives its car a body in the constructor.
  TestEngine t;
  GameObject& lone = t.scene().CreateObject("Lone");
  lone.GetTransform().localPosition = {1, 2, 3};
  auto& wheel = lone.AddComponent<WheelCollider>();
  wheel.motorTorque = 100.0f;
  t.Step(5, kStep);
  glm::vec3 position;
  glm::quat rotation;
  // With no body the pose falls back to the mount point, here the object's own position because
  // the centre was left alone.
  wheel.GetWorldPose(position, rotation);
  EXPECT_EQ(position, glm::vec3(1, 2, 3));
  EXPECT_FALSE(wheel.IsGrounded());
  // A wheel without a body cannot be found by queries either, while one on a car is met as a
  // sphere.
  EXPECT_TRUE(PhysicsWorld::Of(t.engine()).OverlapSphere({1, 2, 3}, 1.0f).empty());
}

}  // namespace
}  // namespace bd
