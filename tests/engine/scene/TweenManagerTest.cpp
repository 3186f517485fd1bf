/*
 * Pins down how tweens start, advance, loop, complete and are cancelled, with values worked out by
 * hand for chosen time steps. A call such as Scale or Value adds a tween to a manager and returns
 * it for further settings; Advance then moves it on, writes the eased value and calls OnComplete
 * after the last loop. Tests either advance a manager directly or step the engine, which drives
 * its own manager with scaled frame time and with fixed physics steps. Targets are scene objects
 * or components, and destroying one ends its tweens.
 */
#include "engine/scene/TweenManager.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/UiTweens.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

constexpr float kTolerance = 1e-4f;

void ExpectScale(const GameObject& object, float expected) {
  const glm::vec3 s = object.GetTransform().localScale;
  EXPECT_NEAR(s.x, expected, kTolerance);
  EXPECT_NEAR(s.y, expected, kTolerance);
  EXPECT_NEAR(s.z, expected, kTolerance);
}

// Objects come from a headless scene; most tests drive their own manager with exact steps.
class TweenManagerTest : public ::testing::Test {
 protected:
  GameObject& MakeObject(const std::string& name = "target") { return engine.scene().CreateObject(name); }

  // Declared before the manager, so it is destroyed after it: the tweens go while the scene and
  // the objects they target still exist.
  test::TestEngine engine;
  TweenManager tweens;
};

struct EaseCase {
  Ease ease;
  float fraction;
  float expected;  // eased share of the way at `fraction` of the time
};

TEST_F(TweenManagerTest, FollowsTheEasingCurveAtFractionsOfTheDuration) {
  // The shares follow from the curves: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and InOutSine
  // there is (1 - cos 45 degrees) / 2. OutBack and OutElastic pass 1 before settling, so values
  // above the target are expected.
  const EaseCase cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::Linear, 0.5f, 0.5f},
      {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutElastic, 1.0f, 1.0f},
  };
  for (const EaseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << EaseName(c.ease) << " at " << c.fraction);
    TweenManager local;
    float value = -1.0f;
    local.Value(10.0f, 20.0f, 2.0f, [&](float v) { value = v; }).SetEase(c.ease);
    local.Advance(2.0f * c.fraction);
    EXPECT_NEAR(value, 10.0f + 10.0f * c.expected, 1e-4f);
  }
}

TEST_F(TweenManagerTest, PulsesOutAndBackWithoutEndWhenYoyoIsEndless) {
  GameObject& button = MakeObject("button");
  bool completed = false;
  // This is the engine's own manager, so stepping the engine advances it. The count of -1 means
  // the loops have no end.
  engine->Tweens()
      .Scale(button, glm::vec3(1.1f), 0.25f)
      .SetLoops(LoopType::Yoyo, -1)
      .SetId(button.InstanceId())
      .OnComplete([&] { completed = true; });

  // Frames of an eighth of a second: each leg takes two of them.
  const float expected[] = {1.05f, 1.1f, 1.05f, 1.0f, 1.05f, 1.1f, 1.05f, 1.0f};
  for (float scale : expected) {
    engine.Step(1, 0.125f);
    ExpectScale(button, scale);
  }
  // Four frames make one pulse out and back, so 800 frames are 200 whole pulses and end where they
  // began, at scale 1.
  engine.Step(800, 0.125f);  // a hundred seconds later it still pulses
  ExpectScale(button, 1.0f);
  engine.Step(1, 0.125f);
  ExpectScale(button, 1.05f);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(engine->Tweens().IsTweening(button.InstanceId()));
}

TEST_F(TweenManagerTest, TakesTheDefaultLinearEasing) {
  GameObject& object = MakeObject();
  Tween& tween = tweens.Scale(object, glm::vec3(2.0f), 1.0f);
  EXPECT_EQ(tween.GetEase(), Ease::Linear);
  tweens.Advance(0.3f);
  ExpectScale(object, 1.3f);
}

struct LoopCase {
  const char* name;
  LoopType type;
  // A Yoyo loop is a way out and a way back: 2 loops of a 1 s tween take 4 s and end on the start
  // value 0. A Restart loop is one way, so 3 take 3 s.
  int count;
  float totalSeconds;  // until the last loop ends
  float finalValue;
  float probeSeconds;  // a time before the end, past the first loop when there are loops
  float valueAtProbe;  // shows the restart's jump back and the yoyo's way back
};

TEST_F(TweenManagerTest, CompletesOnceWithTheExactFinalValueAfterTheLastLoop) {
  const LoopCase cases[] = {
      {"no loops", LoopType::None, 1, 1.0f, 1.0f, 0.9f, 0.9f},
      {"restart 3", LoopType::Restart, 3, 3.0f, 1.0f, 1.25f, 0.25f},
      {"yoyo 2", LoopType::Yoyo, 2, 4.0f, 0.0f, 1.25f, 0.75f},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    TweenManager local;
    float value = -1.0f;
    int completions = 0;
    local.Value(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).SetLoops(c.type, c.count).OnComplete([&] {
      EXPECT_EQ(value, c.finalValue) << "final value set before OnComplete";
      ++completions;
    });

    // Two uneven frames; one that crosses the end of a loop carries the rest into the next.
    local.Advance(0.75f);
    // In the looping cases this step of 0.5 s crosses the end at 1 s with 0.25 s left over:
    // Restart is then at 0.25, Yoyo on its way back at 0.75.
    local.Advance(c.probeSeconds - 0.75f);
    EXPECT_NEAR(value, c.valueAtProbe, kTolerance);

    // Stops 0.01 s short of the end; the next step passes it by 0.01 s, and the value must still
    // equal the end value exactly.
    local.Advance(c.totalSeconds - c.probeSeconds - 0.01f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(local.Count(), 1u);
    local.Advance(0.02f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, c.finalValue);
    EXPECT_EQ(local.Count(), 0u);
    local.Advance(5.0f);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweenManagerTest, CancelByIdLeavesTheValueAndNeverCompletes) {
  GameObject& object = MakeObject();
  int completions = 0;
  tweens.Scale(object, glm::vec3(2.0f), 1.0f).SetId(42).OnComplete([&] { ++completions; });
  tweens.Scale(MakeObject("other"), glm::vec3(2.0f), 1.0f).SetId(42);
  tweens.Scale(MakeObject("unrelated"), glm::vec3(2.0f), 1.0f).SetId(7);
  tweens.Advance(0.5f);

  EXPECT_EQ(tweens.Cancel(42), 2);
  EXPECT_FALSE(tweens.IsTweening(42));
  EXPECT_TRUE(tweens.IsTweening(7));
  tweens.Advance(1.0f);
  ExpectScale(object, 1.5f);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.Cancel(42), 0);
}

TEST_F(TweenManagerTest, RestartingAPulseUnderTheSameIdLeavesOneRunning) {
  GameObject& button = MakeObject("button");
  const uint64_t id = button.InstanceId();
  auto startPulse = [&] {
    // The order matters: the old pulse stops first so it cannot write again, and the scale is
    // reset before the new tween takes its start value from it. Without the reset, a restart after
    // 0.2 s would run from 1.08 rather than 1.
    tweens.Cancel(id);
    button.GetTransform().localScale = glm::vec3(1.0f);
    tweens.Scale(button, glm::vec3(1.1f), 0.25f).SetLoops(LoopType::Yoyo, -1).SetId(id);
  };
  startPulse();
  tweens.Advance(0.2f);
  startPulse();

  EXPECT_EQ(tweens.Count(), 1u);
  tweens.Advance(0.125f);
  ExpectScale(button, 1.05f);  // only the new pulse writes
}

TEST_F(TweenManagerTest, CancelsByTargetAndByUniqueId) {
  GameObject& object = MakeObject();
  auto& rect = MakeObject("panel").AddComponent<RectTransform>();
  // The number is kept rather than the tween, because it is still used after the tween has been
  // cancelled. Unlike an id from SetId it stands for a single tween, so the second CancelUnique
  // returns false.
  const uint64_t scale = tweens.Scale(object, glm::vec3(2.0f), 1.0f).UniqueId();
  tweens.Move(object, glm::vec3(5.0f), 1.0f);
  UiTweens::MoveAnchored(tweens, rect, glm::vec2(100.0f), 1.0f);

  // A component is a target of its own: cancelling its object does not reach it.
  EXPECT_EQ(tweens.CancelTarget(rect.GetGameObject()), 0);
  EXPECT_TRUE(tweens.CancelUnique(scale));
  EXPECT_FALSE(tweens.CancelUnique(scale));
  EXPECT_TRUE(tweens.IsTweeningTarget(object));
  EXPECT_EQ(tweens.CancelTarget(object), 1);
  EXPECT_FALSE(tweens.IsTweeningTarget(object));
  EXPECT_EQ(tweens.CancelTarget(rect), 1);
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenManagerTest, EndsSilentlyWhenTheTargetIsDestroyed) {
  GameObject& object = MakeObject();
  auto& group = MakeObject("owner").AddComponent<CanvasGroup>();
  int completions = 0;
  int updates = 0;
  tweens.Scale(object, glm::vec3(2.0f), 1.0f).OnComplete([&] { ++completions; });
  tweens
      .Value(
          0.0f, 1.0f, 1.0f, [&](float) { ++updates; }, &group)
      .OnComplete([&] { ++completions; });
  tweens.Advance(0.5f);
  EXPECT_EQ(updates, 1);

  engine.scene().Destroy(object);
  engine.scene().Destroy(group.GetGameObject());
  // Checked straight after Destroy, before the manager advances: the tweens no longer count,
  // though the objects' memory is still there.
  EXPECT_EQ(tweens.Count(), 0u);
  tweens.Advance(1.0f);
  engine.Step();  // the objects' memory goes at the end of this frame
  tweens.Advance(1.0f);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(updates, 1);
}

TEST_F(TweenManagerTest, FreezesWhileTheTimeScaleIsZero) {
  GameObject& object = MakeObject();
  engine->Tweens().Scale(object, glm::vec3(2.0f), 0.5f);
  engine->Tweens().Scale(MakeObject("late"), glm::vec3(2.0f), 0.5f).SetDelay(0.25f);
  engine->GetTime().SetTimeScale(0.0f);
  engine.Step(60);
  ExpectScale(object, 1.0f);
  EXPECT_EQ(engine->Tweens().Count(), 2u);

  engine->GetTime().SetTimeScale(1.0f);
  engine.Step(1, 0.25f);
  ExpectScale(object, 1.5f);
}

TEST_F(TweenManagerTest, AdvancesAFixedStepTweenOnlyOnFixedSteps) {
  float fixedValue = 0.0f;
  float frameValue = 0.0f;
  engine->Tweens().Value(0.0f, 1.0f, 0.1f, [&](float v) { fixedValue = v; }).SetUseFixedStep(true);
  engine->Tweens().Value(0.0f, 1.0f, 0.1f, [&](float v) { frameValue = v; });

  engine.Step(1, 0.01f);  // shorter than the 0.02 s physics step: no fixed step yet
  EXPECT_EQ(fixedValue, 0.0f);
  EXPECT_NEAR(frameValue, 0.1f, kTolerance);
  // The two frames of 0.01 s add up to one fixed step, which moves the tween by 0.02 s of its 0.1
  // s, so both tweens meet at 0.2.
  engine.Step(1, 0.01f);  // now one fixed step is due
  EXPECT_NEAR(fixedValue, 0.2f, kTolerance);
  EXPECT_NEAR(frameValue, 0.2f, kTolerance);

  // Per-frame advances leave it alone.
  engine->Tweens().Advance(1.0f);
  EXPECT_NEAR(fixedValue, 0.2f, kTolerance);
}

TEST_F(TweenManagerTest, ReadsTheStartValueWhenTheDelayEnds) {
  GameObject& object = MakeObject();
  tweens.MoveLocal(object, glm::vec3(10.0f, 0.0f, 0.0f), 1.0f).SetDelay(0.5f);
  tweens.Advance(0.25f);
  object.GetTransform().localPosition.x = 4.0f;  // moved while the tween waits
  tweens.Advance(0.25f + 0.5f);                  // the delay ends; half a second plays
  // The start is read as 4 when the delay ends, so half way to 10 is 4 + 6 * 0.5 = 7. A start of 0
  // taken at creation would give 5.
  EXPECT_NEAR(object.GetTransform().localPosition.x, 7.0f, kTolerance);
}

TEST_F(TweenManagerTest, RunsATweenCreatedInsideOnCompleteFromTheNextPass) {
  GameObject& panel = MakeObject("panel");
  GameObject& title = MakeObject("title");
  bool chainEnded = false;
  tweens.Scale(panel, glm::vec3(2.0f), 0.5f).OnComplete([&] {
    tweens.Scale(title, glm::vec3(3.0f), 0.5f).OnComplete([&] { chainEnded = true; });
  });

  // The 0.25 s left over from the panel is not passed on. If it were, the title would already be
  // half way, at scale 2.
  tweens.Advance(0.75f);  // the panel ends; the title's tween waits for the next pass
  ExpectScale(panel, 2.0f);
  ExpectScale(title, 1.0f);
  tweens.Advance(0.25f);
  ExpectScale(title, 2.0f);
  tweens.Advance(0.25f);
  EXPECT_TRUE(chainEnded);
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenManagerTest, HonoursCancelsMadeInsideCallbacksDuringThePass) {
  GameObject& later = MakeObject("later");
  int laterCompletions = 0;
  int selfCompletions = 0;
  // Created first and run first in the pass: its completion cancels id 9 before that tween gets
  // its turn.
  tweens.Value(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] { tweens.Cancel(9); });
  tweens.Scale(later, glm::vec3(2.0f), 0.5f).SetId(9).OnComplete([&] { ++laterCompletions; });
  // An update that cancels its own tween stops it before it can complete.
  uint64_t self = 0;
  // The callback captures self by reference because the id is known only once the chain has
  // returned. This works as long as the first update waits for Advance.
  self = tweens.Value(0.0f, 1.0f, 0.5f, [&](float) { tweens.CancelUnique(self); })
             .OnComplete([&] { ++selfCompletions; })
             .UniqueId();

  tweens.Advance(1.0f);
  EXPECT_EQ(laterCompletions, 0);
  EXPECT_EQ(selfCompletions, 0);
  ExpectScale(later, 1.0f);  // cancelled before its turn in the same pass
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenManagerTest, DrivesEachKindOfTargetHalfWay) {
  GameObject& parent = MakeObject("parent");
  // Puts the parent away from the origin, so a world move and a local move of the child give
  // different results: half way from world x 100 to 110 is 105.
  parent.GetTransform().localPosition = glm::vec3(100.0f, 0.0f, 0.0f);
  GameObject& mover = engine.scene().CreateObject("mover", &parent);
  GameObject& local = MakeObject("local");
  GameObject& camera = MakeObject("camera");
  camera.GetTransform().localPosition = glm::vec3(0.0f, 5.0f, -10.0f);
  GameObject& spinner = MakeObject("spinner");
  spinner.GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 350.0f, 0.0f));
  GameObject& turner = MakeObject("turner");
  auto& rect = MakeObject("rect").AddComponent<RectTransform>();
  auto& group = MakeObject("group").AddComponent<CanvasGroup>();
  auto& image = MakeObject("image").AddComponent<Image>();

  tweens.Move(mover, glm::vec3(110.0f, 4.0f, 0.0f), 1.0f);
  tweens.MoveLocal(local, glm::vec3(2.0f, 4.0f, 6.0f), 1.0f);
  tweens.MoveX(camera, 20.0f, 1.0f);
  tweens.Rotate(spinner, glm::vec3(0.0f, 10.0f, 0.0f), 1.0f);
  tweens.RotateQuaternion(turner, Transform::QuatFromEuler(glm::vec3(0.0f, 90.0f, 0.0f)), 1.0f);
  UiTweens::MoveAnchored(tweens, rect, glm::vec2(200.0f, -100.0f), 1.0f);
  UiTweens::Fade(tweens, group, 0.0f, 1.0f);
  UiTweens::Fade(tweens, image, 0.5f, 1.0f);
  tweens.Advance(0.5f);

  const glm::vec3 moved = mover.GetTransform().Position();
  EXPECT_NEAR(moved.x, 105.0f, 1e-2f);
  EXPECT_NEAR(moved.y, 2.0f, 1e-2f);
  EXPECT_NEAR(local.GetTransform().localPosition.z, 3.0f, 1e-2f);
  EXPECT_NEAR(camera.GetTransform().Position().x, 10.0f, 1e-2f);
  // 350 to 10 degrees turns through 0, not back through 180.
  const glm::quat spun = spinner.GetTransform().localRotation;
  // The dot of two unit quaternions is 1 or -1 for the same turn, so the absolute value accepts
  // either sign. Half way along the 20 degrees from 350 to 10 is 0, the identity.
  EXPECT_NEAR(std::abs(glm::dot(spun, glm::quat(1.0f, 0.0f, 0.0f, 0.0f))), 1.0f, 1e-4f);
  const glm::quat half = Transform::QuatFromEuler(glm::vec3(0.0f, 45.0f, 0.0f));
  EXPECT_NEAR(std::abs(glm::dot(turner.GetTransform().localRotation, half)), 1.0f, 1e-4f);
  EXPECT_NEAR(rect.anchoredPosition.x, 100.0f, 1e-2f);
  EXPECT_NEAR(rect.anchoredPosition.y, -50.0f, 1e-2f);
  EXPECT_NEAR(group.alpha, 0.5f, 1e-3f);
  EXPECT_NEAR(image.color.a, 0.75f, 1e-3f);
  EXPECT_EQ(image.color.r, 1.0f);

  camera.GetTransform().localPosition.y = 7.0f;  // someone else moves the camera's height
  tweens.Advance(0.25f);
  // Three quarters of the way from 0 to 20. The height set in between has to survive, so the tween
  // may write x but not put back a whole position from its start.
  EXPECT_NEAR(camera.GetTransform().Position().x, 15.0f, 1e-2f);
  EXPECT_EQ(camera.GetTransform().Position().y, 7.0f);
  EXPECT_EQ(camera.GetTransform().Position().z, -10.0f);
}

}  // namespace
}  // namespace bd
