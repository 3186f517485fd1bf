/*
 * Checks a bubble that carries a bomb along x and, when tapped, asks for a rewarded video whose
 * completion drops a nuke. A tap goes from a screen point through the input to the bubble and on
 * to the scripted kit; the answer comes a frame later and leads to the drop. BubbleScene adds the
 * bubble to the nuke scene and steps one frame, so each test starts with a bubble that is already
 * placed.
 */
#include "actions/FloatingBombBubble.h"

#include <cmath>

#include <gtest/gtest.h>

#include "NukeTestScene.h"
#include "engine/uikit/PointerRouter.h"

namespace bd {
namespace {

using test::NukeTestScene;

constexpr float kStartX = 6.0f;
constexpr float kEndX = -6.0f;
constexpr float kLocalZ = 2.5f;

// The nuke scene with a bubble drifting in the space of a turned parent, 20 units below the
// camera, with heights drawn between `low` and `high`.
struct BubbleScene : NukeTestScene {
  // The base is built first, so `dropper` and `camera` exist by the time the bubble is wired up.
  explicit BubbleScene(bool withKit = true, float low = 1.0f, float high = 3.0f, float speed = 2.0f)
      : NukeTestScene(withKit) {
    PointerRouter::Install(engine.engine());
    engine.Build([&](Scene& scene) {
      GameObject& space = scene.CreateObject("Space");
      space.GetTransform().localPosition = {0.0f, 20.0f, 0.0f};
      space.GetTransform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
      GameObject& object = scene.CreateObject("Bubble", &space);
      object.GetTransform().localPosition = {0.0f, 0.0f, kLocalZ};
      object.AddComponent<SphereCollider>().radius = 1.0f;
      GameObject& bomb = scene.CreateObject("Bomb", &object);
      bubble = &object.AddComponent<FloatingBombBubble>();
      bubble->bombRenderer = &bomb;
      bubble->bubbleHorizontalSpeed = speed;
      bubble->minBubbleInitialPosition = {-99.0f, low};  // its x is not used
      bubble->maxBubbleInitialPosition = {kStartX, high};
      bubble->bubbleMaxX = kEndX;
      bubble->bombRotateSpeed = {0.0f, 90.0f, 0.0f};
      bubble->nukeObject = dropper;
    });
    engine.Step();
  }

  glm::vec3 Local() const { return bubble->GetTransform().localPosition; }
  // The screen point is worked out anew for each tap because the bubble drifts. The press is
  // handled in the step; the release is only fed here and waits for the caller's next step.
  void TapBubble() {
    engine->GetInput().FeedPointerDown(
        glm::vec2(camera->WorldToScreenPoint(bubble->GetTransform().Position())));
    engine.Step();
    engine->GetInput().FeedPointerUp(engine->GetInput().PointerPosition());
  }

  FloatingBombBubble* bubble = nullptr;
};

TEST(FloatingBombBubble, DriftsTowardsSmallerXBobbingWhileTheBombTurns) {
  BubbleScene game;
  EXPECT_TRUE(game.bubble->canMoveBubble);
  const glm::vec3 start = game.bubble->initialLocalPosition;
  EXPECT_GE(start.y, 1.0f);
  EXPECT_LE(start.y, 3.0f);
  EXPECT_FLOAT_EQ(start.z, kLocalZ);
  const glm::quat bombBefore = game.bubble->bombRenderer->GetTransform().localRotation;

  game.engine.Step(60);
  const double now = game.engine->GetTime().Now();
  // The set-up frame may have moved the bubble already: one frame at 2 units per second is 0.033,
  // inside the 0.05 allowed.
  EXPECT_NEAR(game.Local().x, kStartX - 2.0f, 0.05f);
  EXPECT_NEAR(game.Local().y, start.y + std::sin(now) / 10.0, 1e-4);
  EXPECT_FLOAT_EQ(game.Local().z, kLocalZ);
  // A quarter turn about the bomb's own Y in one second.
  const glm::quat turn = glm::inverse(bombBefore) * game.bubble->bombRenderer->GetTransform().localRotation;
  EXPECT_NEAR(glm::degrees(glm::angle(turn)), 90.0f, 2.0f);
}

TEST(FloatingBombBubble, APassEndsOnceXReachesTheEndAndTheNextStartsAtOnce) {
  struct Case {
    float end;
    bool restarts;
  };
  // Frames of 0.25 s at 4 units per second move exactly 1 unit: after three, x = 3.
  for (Case c : {Case{3.0f, true}, Case{2.9f, false}, Case{3.1f, true}}) {
    SCOPED_TRACE(c.end);
    BubbleScene game(true, 1.0f, 3.0f, 4.0f);
    game.bubble->bubbleMaxX = c.end;
    // Back to x = 6, so that any drift in the set-up frame does not count and x goes 5, 4, 3 in
    // the three frames. Ends of 3.0 and 3.1 are reached by 3, and that same frame puts x back to
    // 6; 2.9 is not reached.
    game.bubble->SetBubblePosition();
    game.engine.Step(3, 0.25f);
    EXPECT_FLOAT_EQ(game.Local().x, c.restarts ? kStartX : 3.0f);
  }
}

TEST(FloatingBombBubble, EqualBoundsStartEveryPassAtTheSameHeight) {
  BubbleScene game(true, 2.0f, 2.0f, 12.0f);  // a pass a second
  float lowest = 10.0f, highest = -10.0f;
  // 600 frames are 10 s, longer than the sine's period of about 6.3 s, so the bob gets to both 2 -
  // 0.1 and 2 + 0.1 in the course of some ten passes.
  for (int i = 0; i < 600; ++i) {
    game.engine.Step();
    EXPECT_FLOAT_EQ(game.bubble->initialLocalPosition.y, 2.0f);
    lowest = std::min(lowest, game.Local().y);
    highest = std::max(highest, game.Local().y);
  }
  EXPECT_NEAR(lowest, 1.9f, 0.01f);
  EXPECT_NEAR(highest, 2.1f, 0.01f);
}

TEST(FloatingBombBubble, EachCompletedVideoDropsANukeWithTheRewardSound) {
  BubbleScene game;
  game.TapBubble();
  EXPECT_EQ(game.kit->Record().rewardedRequests, 1);
  EXPECT_TRUE(game.Nukes().empty());
  game.engine.Step();
  ASSERT_EQ(game.Nukes().size(), 1u);
  EXPECT_EQ(game.Sounds("e4"), 1);

  // Neither hidden nor slowed: a second press at once gives a second nuke.
  const float x = game.Local().x;
  game.TapBubble();
  game.engine.Step();
  EXPECT_EQ(game.Nukes().size(), 2u);
  EXPECT_EQ(game.Sounds("e4"), 2);
  EXPECT_LT(game.Local().x, x);
  EXPECT_EQ(game.bubble->presses, 2);
}

TEST(FloatingBombBubble, AClosedVideoDropsNothing) {
  BubbleScene game;
  game.kit->SetRewardedAnswer(RewardedAnswer::Fail);
  game.TapBubble();
  game.engine.Step(5);
  // The recorded answer proves that the kit did reply, so the missing nuke is not just a late one.
  EXPECT_EQ(game.kit->Record().rewardedAnswers, std::vector<bool>{false});
  EXPECT_TRUE(game.Nukes().empty());
  EXPECT_EQ(game.Sounds("e4"), 0);
}

TEST(FloatingBombBubble, APressWithoutTheKitDoesNothing) {
  // `kit` stays null here, so this test must not read its record; the press is counted all the
  // same.
  BubbleScene game(false);
  game.TapBubble();
  game.engine.Step(5);
  EXPECT_EQ(game.bubble->presses, 1);
  EXPECT_TRUE(game.Nukes().empty());
  EXPECT_EQ(game.Sounds("e4"), 0);
}

}  // namespace
}  // namespace bd
