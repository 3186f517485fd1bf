/*
 * Checks an object that swings to a target rotation and back on a press anywhere on the screen.
 * The fixture sets a 60 degree yaw and 0.2 s each way; the tests then feed presses, step time and
 * read the yaw, the pendingAnim flag and the number of running tweens.
 */
#include "boot/InteractiveObject.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

constexpr float kSwingSeconds = 0.2f;

class InteractiveObjectTest : public ::testing::Test {
 protected:
  InteractiveObjectTest() {
    GameObject& object = t.scene().CreateObject("Flipper");
    flipper = &object.AddComponent<InteractiveObject>();
    flipper->aV3 = glm::vec3(0.0f, 60.0f, 0.0f);
    flipper->TimeA = kSwingSeconds;
  }
  // Maps angles above 180 to negative ones, so a rest angle of 359.999 reads as -0.001 and passes
  // the comparisons with 0.
  float Yaw() const {
    const float yaw = flipper->GetTransform().LocalEulerAngles().y;
    return yaw > 180.0f ? yaw - 360.0f : yaw;
  }
  void Press(glm::vec2 at = {100.0f, 100.0f}) { t.Press(at); }
  void Release(glm::vec2 at = {100.0f, 100.0f}) { t.Release(at); }

  test::TestEngine t;
  InteractiveObject* flipper = nullptr;
};

TEST_F(InteractiveObjectTest, APressAnywhereSwingsOutToTheTargetAndBack) {
  for (const glm::vec2 at : {glm::vec2(5.0f, 5.0f), glm::vec2(1000.0f, 1800.0f)}) {
    SCOPED_TRACE(at.x);
    Press(at);
    EXPECT_TRUE(flipper->pendingAnim);
    t.StepSeconds(kSwingSeconds - 1.0f / 60.0f);
    // One frame short of the end: at even speed a 1/60 s frame covers 5 of the 60 degrees, which
    // the tolerance of 6.5 allows.
    EXPECT_NEAR(Yaw(), 60.0f, 6.5f);  // at (about) the far end
    t.StepSeconds(kSwingSeconds + 0.05f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);  // back where it started
    EXPECT_FALSE(flipper->pendingAnim);
    Release(at);
  }
}

TEST_F(InteractiveObjectTest, IgnoresPressesWhileASwingRunsAndSwingsOnceAPress) {
  Press();
  Release();
  Press();  // mid-swing: ignored
  Release();
  EXPECT_EQ(t->Tweens().Count(), 1u);
  t.StepSeconds(2.0f * kSwingSeconds + 0.05f);
  EXPECT_FALSE(flipper->pendingAnim);
  EXPECT_EQ(t->Tweens().Count(), 0u);
  t.StepSeconds(0.5f);  // the ignored press left nothing queued
  EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
  Release();  // a release alone does nothing
  EXPECT_FALSE(flipper->pendingAnim);
  Press();
  EXPECT_TRUE(flipper->pendingAnim);
}

TEST_F(InteractiveObjectTest, TheSwingAdvancesOnThePhysicsStep) {
  // A physics step now takes 0.1 s: two frames make 0.033 s and owe none, seven make 0.117 s and
  // owe one.
  t->GetTime().SetFixedDeltaTime(0.1f);
  Press();
  const float before = Yaw();
  t.Step(2);  // frames of 1/60 s owe no physics step yet
  EXPECT_FLOAT_EQ(Yaw(), before);
  t.Step(5);
  EXPECT_GT(Yaw(), before + 1.0f);
}

}  // namespace
}  // namespace bd
