// A mesh group's parts: fixed parts ride the object's matrix, wheel parts are drawn where
// their wheel collider is when the frame is drawn, and a wheel that is gone hides its part.
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshGroup.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

constexpr float kTolerance = 1e-4f;

// The model matrix `pose` with each axis scaled by `scale`.
glm::mat4 Scaled(glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
  // Multiplying each rotation column by its own factor gives rotation times scale, so the scale
  // works along the part's own axes before it is turned. The position is written afterwards as the
  // last column, which leaves it unscaled.
  glm::mat4 m = glm::mat4_cast(rotation);
  for (int axis = 0; axis < 3; ++axis) m[axis] *= scale[axis];
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

// Matrices are indexed column first, so a failure message of "3,1" means the y of the translation.
void ExpectNear(const glm::mat4& actual, const glm::mat4& expected) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], kTolerance) << c << "," << r;
}

TEST(MeshGroup, FixedPartsRideTheObjectsMatrix) {
  test::TestEngine test;
  // The pointer is set inside the build callback and used after it, once the scene stands.
  MeshGroup* group = nullptr;
  test.Build([&](Scene& scene) {
    GameObject& object = scene.CreateObject("Model");
    object.GetTransform().localPosition = {1.0f, 2.0f, 3.0f};
    object.GetTransform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    object.GetTransform().localScale = glm::vec3(2.0f);
    group = &object.AddComponent<MeshGroup>();
    group->Add(MeshKind::Box, {0.0f, 0.5f, 0.2f}, {1.0f, 0.4f, 2.0f}, glm::vec4(1.0f));
  });
  const glm::mat4 world = group->GetTransform().LocalToWorld();
  glm::mat4 model;
  // The part offset is in the object's own space: at scale 2 the half unit up becomes one unit, so
  // the part's centre sits at world y 2 + 2 * 0.5 = 3.
  ASSERT_TRUE(group->PartMatrix(group->parts[0], world, model));
  ExpectNear(model,
             world * Scaled({0.0f, 0.5f, 0.2f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), {1.0f, 0.4f, 2.0f}));
}

TEST(MeshGroup, WheelPartsAreDrawnAtTheirWheelsPoseOnScaledAndUnscaledCars) {
  struct Case {
    const char* name;
    float carScale;  // not 1: the part is placed through the wheel's world pose
  } cases[] = {{"unscaled car", 1.0f}, {"scaled car", 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    MeshGroup* group = nullptr;
    WheelCollider* wheel = nullptr;
    test.Build([&](Scene& scene) {
      // The box is 1 high and centred at -0.5, so its top face lies at y = 0 under the car.
      GameObject& ground = scene.CreateObject("Ground");
      ground.GetTransform().localPosition = {0.0f, -0.5f, 0.0f};
      ground.AddComponent<BoxCollider>().size = {20.0f, 1.0f, 20.0f};
      GameObject& car = scene.CreateObject("Car");
      car.GetTransform().localPosition = {0.0f, 0.6f, 0.0f};
      car.GetTransform().SetLocalEulerAngles({0.0f, 40.0f, 0.0f});
      car.GetTransform().localScale = glm::vec3(c.carScale);
      car.AddComponent<Rigidbody>();
      car.AddComponent<BoxCollider>().size = {1.0f, 0.3f, 2.0f};
      wheel = &car.AddComponent<WheelCollider>();
      wheel->center = {0.5f, 0.0f, 0.7f};
      wheel->radius = 0.25f;
      group = &car.AddComponent<MeshGroup>();
      group->AddWheel(*wheel, {0.3f, 0.5f, 0.5f}, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    });
    // Torque makes the wheel spin and the steer angle turns it sideways, so a part that merely
    // copied the car's rotation would not match.
    wheel->motorTorque = 5.0f;
    wheel->steerAngle = 20.0f;
    // Ten frames of one fixed step each, 0.2 s in all.
    test.Step(10, Time::kDefaultFixedStep);
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    ASSERT_NE(wheel->poseInternal.rotation, 0.0f) << "the wheel spins, so the part turns with it";
    glm::mat4 model;
    ASSERT_TRUE(group->PartMatrix(group->parts[0], group->GetTransform().LocalToWorld(), model));
    // The world pose holds only position and rotation, so the car's scale has to be put into the
    // size by hand: at 1.5 a part of 0.3 x 0.5 x 0.5 is drawn as 0.45 x 0.75 x 0.75.
    ExpectNear(model, Scaled(position, rotation, glm::vec3(0.3f, 0.5f, 0.5f) * c.carScale));
  }
}

TEST(MeshGroup, APartWhoseWheelIsGoneIsNotDrawn) {
  test::TestEngine test;
  MeshGroup* group = nullptr;
  GameObject* wheelObject = nullptr;
  test.Build([&](Scene& scene) {
    GameObject& car = scene.CreateObject("Car");
    group = &car.AddComponent<MeshGroup>();
    // The wheel sits on a child object so that it can be destroyed while the car and its group
    // live on.
    wheelObject = &scene.CreateObject("Wheel", &car);
    group->AddWheel(wheelObject->AddComponent<WheelCollider>(), glm::vec3(0.5f), glm::vec4(1.0f));
  });
  glm::mat4 model;
  // Checked first, so that the later false can be put down to the destroyed wheel.
  EXPECT_TRUE(group->PartMatrix(group->parts[0], glm::mat4(1.0f), model));
  // No frame is stepped after this, so the part has to notice the loss at once and not at the next
  // update.
  test.scene().Destroy(*wheelObject);
  EXPECT_FALSE(group->PartMatrix(group->parts[0], glm::mat4(1.0f), model));
}

}  // namespace
}  // namespace bd
