/*
 * Places a rig and a camera on one object, gives the rig lists of scene objects and checks where
 * it would put the camera and where it ends up. Targets gather in the fixture's list and reach the
 * rig only through SetTargets. WantedFraming then answers from the objects' current state without
 * a frame having to run, while the camera itself moves through SnapToTargets at once or through
 * engine steps gradually. With no live target there is no framing and the camera stays put.
 */
#include "engine/scene/MultiTargetCamera.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// A camera looking down at 50 degrees on a portrait viewport, with the rig on it.
class MultiTargetCameraTest : public ::testing::Test {
 protected:
  MultiTargetCameraTest() {
    GameObject& object = t.scene().CreateObject("Camera");
    object.GetTransform().SetLocalEulerAngles({50.0f, 0.0f, 0.0f});
    camera = &object.AddComponent<Camera>();
    camera->fieldOfView = 50.0f;
    camera->SetViewportSize({540.0f, 960.0f});
    rig = &object.AddComponent<MultiTargetCamera>();
    rig->padding = 1.0f;
    rig->minDistance = 2.0f;
    rig->maxDistance = 500.0f;
  }
  // Adds to the fixture's list only, so SetTargets has to be called afterwards for the rig to
  // follow the new object.
  GameObject& Target(glm::vec3 at) {
    GameObject& object = t.scene().CreateObject("Target");
    object.GetTransform().localPosition = at;
    targets.emplace_back(&object);
    return object;
  }
  // True when `p` projects inside the viewport, in front of the camera.
  bool InView(glm::vec3 p) const {
    // The depth test matters because a point behind the camera can still project to x and y values
    // within the viewport.
    const glm::vec3 s = camera->WorldToScreenPoint(p);
    return s.z > 0.0f && s.x >= 0.0f && s.x <= 540.0f && s.y >= 0.0f && s.y <= 960.0f;
  }

  test::TestEngine t;
  Camera* camera = nullptr;
  MultiTargetCamera* rig = nullptr;
  std::vector<Ref<GameObject>> targets;
};

TEST_F(MultiTargetCameraTest, FramesEverySpreadOfTargetsWithTheirPaddingInView) {
  struct Case {
    const char* name;
    std::vector<glm::vec3> points;
  };
  const Case cases[] = {
      {"one", {{3.0f, 0.0f, 2.0f}}},
      {"wide row", {{-12.0f, 0.0f, 0.0f}, {12.0f, 0.0f, 0.0f}}},
      {"deep column", {{0.0f, 0.0f, -15.0f}, {0.0f, 0.0f, 15.0f}}},
      {"scattered, some high", {{-4.0f, 6.0f, 1.0f}, {5.0f, -2.0f, -3.0f}, {1.0f, 0.0f, 9.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the references only: objects of earlier cases stay in the scene, but the rig no longer
    // gets them.
    targets.clear();
    for (const glm::vec3& p : c.points) Target(p);
    rig->SetTargets(targets);
    rig->SnapToTargets();
    for (const glm::vec3& p : c.points) {
      EXPECT_TRUE(InView(p));
      // The padding is kept: a point a padding's width to either side still shows.
      EXPECT_TRUE(InView(p + camera->GetTransform().Right() * 0.95f));
      // 0.95 stays just inside the padding of 1, so rounding at the viewport's edge can't decide
      // the result.
      EXPECT_TRUE(InView(p - camera->GetTransform().Right() * 0.95f));
    }
  }
}

TEST_F(MultiTargetCameraTest, ZoomsInWhenTargetsBunchAndOutWhenTheySpread) {
  GameObject& a = Target({-2.0f, 0.0f, 0.0f});
  Target({2.0f, 0.0f, 0.0f});
  rig->SetTargets(targets);
  const float near = rig->WantedFraming()->distance;
  // The gap grows from 4 to 22 units. No second SetTargets is needed, since the framing reads
  // positions anew.
  a.GetTransform().localPosition = glm::vec3(-20.0f, 0.0f, 0.0f);
  const float far = rig->WantedFraming()->distance;
  EXPECT_GT(far, near + 10.0f);
  rig->maxDistance = 30.0f;
  EXPECT_FLOAT_EQ(rig->WantedFraming()->distance, 30.0f);  // clamped
}

TEST_F(MultiTargetCameraTest, MovesSmoothlyTowardsTheFramingAndSettlesThere) {
  GameObject& mover = Target({0.0f, 0.0f, 0.0f});
  rig->SetTargets(targets);
  rig->SnapToTargets();
  const glm::vec3 start = camera->GetTransform().Position();
  mover.GetTransform().localPosition = glm::vec3(10.0f, 0.0f, 0.0f);
  const glm::vec3 goal = rig->WantedFraming()->Position(camera->GetTransform().Forward());
  t.Step(1);
  const glm::vec3 afterOne = camera->GetTransform().Position();
  EXPECT_GT(glm::distance(afterOne, start), 0.01f);
  // One target moved 10 units shifts the goal by 10, so after one step more than 5 units must
  // remain.
  EXPECT_GT(glm::distance(afterOne, goal), 0.5f * glm::distance(start, goal));  // no jump
  t.StepSeconds(4.0f);
  EXPECT_LT(glm::distance(camera->GetTransform().Position(), goal), 0.01f);
}

TEST_F(MultiTargetCameraTest, LeavesOutTargetsThatAreGoneAndHoldsStillWithNone) {
  GameObject& stays = Target({0.0f, 0.0f, 0.0f});
  GameObject& hidden = Target({30.0f, 0.0f, 0.0f});
  GameObject& destroyed = Target({-30.0f, 0.0f, 0.0f});
  rig->SetTargets(targets);
  const float all = rig->WantedFraming()->distance;
  hidden.SetActive(false);
  t.scene().Destroy(destroyed);
  EXPECT_EQ(rig->LiveTargetCount(), 1);
  EXPECT_LT(rig->WantedFraming()->distance, all);
  // All three targets are also centred on 0, but dropping just one of the outer two would pull the
  // centre aside.
  EXPECT_NEAR(rig->WantedFraming()->center.x, 0.0f, 1e-4f);

  t.scene().Destroy(stays);
  EXPECT_FALSE(rig->WantedFraming().has_value());
  const glm::vec3 before = camera->GetTransform().Position();
  t.Step(10);
  // Compared exactly, so even a tiny drift over the ten steps would fail.
  EXPECT_EQ(camera->GetTransform().Position(), before);
}

TEST_F(MultiTargetCameraTest, ReplacingTheTargetsRetargetsTheCamera) {
  Target({-10.0f, 0.0f, 0.0f});
  rig->SetTargets(targets);
  EXPECT_NEAR(rig->WantedFraming()->center.x, -10.0f, 1e-4f);
  targets.clear();
  Target({10.0f, 0.0f, 0.0f});
  rig->SetTargets(targets);
  // The first object is still alive at -10; had the new list been added to the old one, the centre
  // would be near 0.
  EXPECT_NEAR(rig->WantedFraming()->center.x, 10.0f, 1e-4f);
  EXPECT_EQ(rig->Targets().size(), 1u);
}

}  // namespace
}  // namespace bd
