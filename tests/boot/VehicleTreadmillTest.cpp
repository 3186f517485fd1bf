/*
 * Checks two behaviours of the vehicle component: painting with a team's material reaches only the
 * renderer it was given, and a vehicle built into a running engine has its rigid body held
 * kinematic. The first test calls the painting method directly on hand-wired objects, while the
 * second lets the engine's build and stepping drive the component.
 */
#include "boot/VehicleTreadmill.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

TEST(VehicleTreadmill, SetupTeamColorGivesTheBodyItsTeamsMaterial) {
  Material teamA, teamB;
  teamA.color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
  teamB.color = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
  teamB.texture = "belt_stripes";
  // Each pass builds its own engine, so paint from team A cannot carry over. Only team B has a
  // texture, which makes the texture check tell the materials apart as well.
  for (const bool isA : {true, false}) {
    SCOPED_TRACE(isA ? "team A" : "team B");
    test::TestEngine t;
    GameObject& vehicle = t.scene().CreateObject("Vehicle");
    auto& body = t.scene().CreateObject("Body", &vehicle).AddComponent<MeshRenderer>();
    auto& other = t.scene().CreateObject("Cabin", &vehicle).AddComponent<MeshRenderer>();
    auto& car = vehicle.AddComponent<VehicleTreadmill>();
    car.vehicleBody = &body;
    car.isTeamA = isA;
    car.SetupTeamColor(teamA, teamB);
    EXPECT_EQ(body.GetMaterial().color, (isA ? teamA : teamB).color);
    EXPECT_EQ(body.GetMaterial().texture, (isA ? teamA : teamB).texture);
    EXPECT_EQ(other.GetMaterial().color, glm::vec4(1.0f));  // only the body is painted
  }
}

TEST(VehicleTreadmill, HoldsItsBodyFrozenUntilTheMatchStarts) {
  test::TestEngine t;
  Rigidbody* body = nullptr;
  t.Build([&body](Scene& scene) {
    GameObject& vehicle = scene.CreateObject("Vehicle");
    body = &vehicle.AddComponent<Rigidbody>();
    vehicle.AddComponent<VehicleTreadmill>().myRB = body;
  });
  EXPECT_TRUE(body->isKinematic);
  const glm::vec3 start = body->GetTransform().Position();
  t.StepSeconds(0.5f);
  EXPECT_EQ(body->GetTransform().Position(), start);  // no fall under gravity
}

}  // namespace
}  // namespace bd
