/*
 * Moves a camera along x from treadmill to treadmill and checks where it stands after a known
 * number of frames. Tests call the move methods or feed arrow keys, then step the engine so that
 * the tween advances; at 60 frames a second, 30 steps cover the half-second move. Targets are
 * counted from the camera's x at start, which is why the expected values build on kStart.
 */
#include "ui/CameraController.h"

#include <gtest/gtest.h>

#include "engine/base/Ease.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

constexpr float kSpacing = 20.0f;
constexpr float kDuration = 0.5f;
// None of the axes is zero, so a move that measured x from the origin or reset y or z would be
// noticed.
const glm::vec3 kStart(3.0f, 17.0f, 40.0f);

// A camera object off the origin, with treadmills 20 units apart and half-second moves.
class CameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test.Build([&](Scene& scene) {
      camera = &scene.CreateObject("MainCamera");
      camera->GetTransform().localPosition = kStart;
      controller = &camera->AddComponent<CameraController>();
      controller->spacingBetweenTreadmills = kSpacing;
      controller->movementDuration = kDuration;
    });
    test.Step();
  }

  glm::vec3 Position() { return camera->GetTransform().Position(); }
  // The release follows the step, so the key is down for that one frame and the next call counts
  // as a new press.
  void PressKey(Key key) {
    test->GetInput().FeedKeyDown(key);
    test.Step();
    test->GetInput().FeedKeyUp(key);
  }

  test::TestEngine test;
  GameObject* camera = nullptr;
  CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, StaysAtItsScenePositionAtStartAndTakesItAsTreadmillZero) {
  test.Step(10);
  EXPECT_EQ(Position(), kStart);
  EXPECT_FLOAT_EQ(controller->initialX, kStart.x);
  EXPECT_EQ(controller->currentTreadmillIndex, 0);
}

TEST_F(CameraControllerTest, MoveEasesOutCubicAlongXOverTheDurationLeavingYAndZ) {
  controller->MoveToNextTreadmill();
  test.Step(15);  // 0.25 s, half the move
  // Ease-out cubic at half time is 1 - 0.5^3 = 0.875, which puts the camera at 3 + 20 * 0.875 =
  // 20.5.
  const float half = kStart.x + kSpacing * EaseAt(Ease::OutCubic, 0.5f);
  EXPECT_NEAR(Position().x, half, 1e-3f);
  EXPECT_GT(Position().x, kStart.x + kSpacing * 0.5f);  // ease-out: past the middle already
  EXPECT_FLOAT_EQ(Position().y, kStart.y);
  EXPECT_FLOAT_EQ(Position().z, kStart.z);
  test.Step(15);
  EXPECT_FLOAT_EQ(Position().x, kStart.x + kSpacing);
  EXPECT_FALSE(test->Tweens().IsTweeningTarget(*camera));

  controller->MoveToPreviousTreadmill();
  test.Step(30);
  EXPECT_FLOAT_EQ(Position().x, kStart.x);
}

TEST_F(CameraControllerTest, ASecondMoveDuringTheFirstStartsFromWhereTheCameraIs) {
  controller->MoveToNextTreadmill();
  test.Step(6);
  const float between = Position().x;
  test->Tweens().Scale(*camera, glm::vec3(2.0f), 5.0f);  // anything else running on the camera goes too
  controller->MoveToNextTreadmill();
  // The first move and the scale tween are both gone, and only the new move is left on the camera.
  EXPECT_EQ(test->Tweens().Count(), 1u);
  test.Step();
  EXPECT_GT(Position().x, between);  // no jump back to the start
  EXPECT_LT(Position().x, kStart.x + 2 * kSpacing);
  test.Step(30);
  // The target follows from the index and not from the point of interruption: 3 + 2 * 20 = 43.
  EXPECT_FLOAT_EQ(Position().x, kStart.x + 2 * kSpacing);
  EXPECT_EQ(controller->currentTreadmillIndex, 2);
}

TEST_F(CameraControllerTest, ArrowKeysMoveItWithoutBounds) {
  // The presses come one frame apart, far quicker than a move, so each interrupts the one before.
  // The index still counts all five, and the camera ends at 3 + 5 * 20 = 103.
  for (int i = 0; i < 5; ++i) PressKey(Key::Right);
  test.Step(30);
  EXPECT_EQ(controller->currentTreadmillIndex, 5);
  EXPECT_FLOAT_EQ(Position().x, kStart.x + 5 * kSpacing);

  for (int i = 0; i < 7; ++i) PressKey(Key::Left);
  test.Step(30);
  // From 5, seven presses to the left give -2, so x ends at 3 - 40 = -37. Neither end stops the
  // camera.
  EXPECT_EQ(controller->currentTreadmillIndex, -2);
  EXPECT_FLOAT_EQ(Position().x, kStart.x - 2 * kSpacing);
}

TEST_F(CameraControllerTest, BothArrowKeysInOneFrameMoveRightOnly) {
  test->GetInput().FeedKeyDown(Key::Right);
  test->GetInput().FeedKeyDown(Key::Left);
  test.Step();
  EXPECT_EQ(controller->currentTreadmillIndex, 1);
}

}  // namespace
}  // namespace bd
