/*
 * Follows a nuke from its drop to its explosion: it hangs as a kinematic body under a countdown,
 * falls when that ends, and explodes at its first contact with the floor or another body.
 * NukeTestScene supplies the engine, the dropper that creates nukes and keeps the totals, and
 * counts of sounds and impacts. The explosion destroys the nuke's object, so the tests hold it
 * through a Ref, which turns false at that point, and step the engine until it does. Raw pointers
 * and references into the nuke may be used only while that Ref is true.
 */
#include "actions/TheNuke.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NukeTestScene.h"
#include "engine/scene/Transform.h"

namespace bd {
namespace {

using test::NukeTestScene;

TEST(TheNuke, HangsUnderACountdownOfWholeSecondsThenFalls) {
  NukeTestScene game;
  GameObject* nuke = game.dropper->DoDrop();
  ASSERT_NE(nuke, nullptr);
  Ref<GameObject> handle(nuke);
  TheNuke& theNuke = *nuke->GetComponent<TheNuke>();
  Rigidbody& body = *nuke->GetComponent<Rigidbody>();

  std::vector<std::string> shown;
  int hangingFrames = 0;
  // The handle is tested first because theNuke dangles once the object is destroyed. 400 frames,
  // about 6.7 s, keep a stuck countdown from looping forever.
  while (handle && theNuke.counting && hangingFrames < 400) {
    game.engine.Step();
    if (!handle) break;
    const std::string& text = theNuke.countdownText->GetText();
    // Only changes of text are kept, so a second shown for sixty frames gives one entry.
    if (shown.empty() || shown.back() != text) shown.push_back(text);
    EXPECT_NEAR(nuke->GetTransform().Position().y, test::kNukeTestDropPoint.y, 1e-4f);
    ++hangingFrames;
  }
  ASSERT_TRUE(handle);
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0", ""}));
  // Allows two frames, about 0.03 s, for the countdown ending between steps.
  EXPECT_NEAR(hangingFrames / 60.0, TheNuke::kCountdownSeconds, 2.0 / 60.0);
  EXPECT_FALSE(body.isKinematic);
  EXPECT_GT(game.engine->GetTime().Now(), theNuke.timer);

  // A third of a second of falling moves the nuke clearly below its drop point but not yet to the
  // floor.
  game.engine.Step(20);
  ASSERT_TRUE(handle);
  EXPECT_LT(nuke->GetTransform().Position().y, test::kNukeTestDropPoint.y - 0.5f);
}

TEST(TheNuke, PulsesItsLabelThreeTimes) {
  NukeTestScene game;
  GameObject* nuke = game.dropper->DoDrop();
  Transform& label = nuke->GetComponent<TheNuke>()->countdownText->GetTransform();
  struct Sample {
    float at;
    float scale;
  };
  // Up to 1.2 in half a second, back in the next, three times; then it rests at 1.
  const Sample samples[] = {{0.25f, 1.1f}, {0.5f, 1.2f}, {1.0f, 1.0f}, {1.5f, 1.2f},
                            {2.5f, 1.2f},  {3.0f, 1.0f}, {3.5f, 1.0f}};
  float elapsed = 0.0f;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.at);
    // Sample times count from the drop, so only the gap since the previous sample is stepped.
    game.engine.StepSeconds(s.at - elapsed);
    elapsed = s.at;
    EXPECT_NEAR(label.localScale.x, s.scale, 0.02f);
  }
}

TEST(TheNuke, ExplodesAtItsFirstContactAndShovesTheCarsWithinThirtyUnits) {
  NukeTestScene game;
  // The nuke lands at about (3, 0.5, -2).
  Rigidbody& near = game.AddCar({23.0f, 0.8f, -2.0f});        // 19.5 units to its box
  Rigidbody& far = game.AddCar({3.0f + 31.5f, 0.8f, -2.0f});  // 31 units to its box
  // One body with three boxes along z, its centre 18 units from the landing point, to show that
  // shoves are dealt per collider and not per car.
  Rigidbody& three =
      game.AddCar({3.0f, 0.8f, -20.0f}, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.5f}, {0.0f, 0.0f, -1.5f}});
  GameObject* nuke = game.dropper->DoDrop();
  Ref<GameObject> handle(nuke);
  // Taken before the blast, since the nuke cannot be asked for its parts afterwards.
  Ref<ParticleSystem> effect(nuke->GetComponent<TheNuke>()->nukeParticles);
  Ref<WorldText> label(nuke->GetComponent<TheNuke>()->countdownText);

  game.engine.StepSeconds(TheNuke::kCountdownSeconds + 0.2f);
  ASSERT_TRUE(handle);  // falling
  EXPECT_EQ(game.Sounds("e1"), 0);
  for (int i = 0; i < 120 && handle; ++i) game.engine.Step();
  ASSERT_FALSE(handle) << "the nuke never touched the floor";
  EXPECT_FALSE(label);  // went with the nuke

  ASSERT_TRUE(effect);  // set free and left behind
  EXPECT_EQ(effect->GetTransform().Parent(), nullptr);
  EXPECT_TRUE(effect->IsAlive());
  EXPECT_NEAR(effect->GetTransform().Position().y, 0.5f, 0.3f);

  game.engine.Step(2);
  // The car lies along x from the nuke but the shove is read along z, so this is not a push
  // straight away from the blast.
  EXPECT_GT(near.Velocity().z, 0.1f);
  EXPECT_FLOAT_EQ(far.Velocity().z, 0.0f);
  // Three colliders: three shoves, three sounds and three impacts for that car alone.
  EXPECT_NEAR(three.Velocity().z, 3.0f * near.Velocity().z, 1e-3f);
  EXPECT_NE(three.AngularVelocity().y, 0.0f);
  // One collider of the near car plus three of the other make 4; the far car adds nothing.
  // carsShoved counts bodies, hence 2.
  EXPECT_EQ(game.Sounds("e1"), 4);
  EXPECT_EQ(game.MediumImpacts(), 4);
  EXPECT_EQ(game.dropper->nukesExploded, 1);
  EXPECT_EQ(game.dropper->carCollidersShoved, 4);
  EXPECT_EQ(game.dropper->carsShoved, 2);
}

TEST(TheNuke, ABodyTouchingAHangingNukeSetsItOffAtOnce) {
  NukeTestScene game;
  GameObject* nuke = game.dropper->DoDrop();
  Ref<GameObject> handle(nuke);
  game.engine.Step();
  // Starts four units to the side at the nuke's own height; at 8 units per second it arrives in
  // about half a second, within the 60 frames allowed.
  Rigidbody& car = game.AddCar(test::kNukeTestDropPoint + glm::vec3(-4.0f, 0.0f, 0.0f));
  car.SetVelocity({8.0f, 0.0f, 0.0f});
  for (int i = 0; i < 60 && handle; ++i) game.engine.Step();
  ASSERT_FALSE(handle);
  EXPECT_LT(game.engine->GetTime().Now(), 2.0);  // long before the countdown's end
  EXPECT_EQ(game.dropper->nukesExploded, 1);
  EXPECT_GE(game.Sounds("e1"), 1);
}

TEST(TheNuke, DropEndsTheCountdownAtOnce) {
  NukeTestScene game;
  GameObject* nuke = game.dropper->DoDrop();
  game.engine.Step();
  TheNuke& theNuke = *nuke->GetComponent<TheNuke>();
  // Must take effect within the call: the three checks below run without a frame in between.
  theNuke.Drop();
  EXPECT_FALSE(theNuke.counting);
  EXPECT_EQ(theNuke.countdownText->GetText(), "");
  EXPECT_FALSE(nuke->GetComponent<Rigidbody>()->isKinematic);
  game.engine.Step(10);
  EXPECT_EQ(theNuke.countdownText->GetText(), "");  // the countdown does not come back
}

TEST(TheNuke, TwoNukesCountAndExplodeIndependently) {
  NukeTestScene game;
  Ref<GameObject> first(game.dropper->DoDrop());
  // The 1.5 s head start makes the first nuke show "2" while the second shows "4", and leaves the
  // second still hanging when the first explodes.
  game.engine.StepSeconds(1.5f);
  Ref<GameObject> second(game.dropper->DoDrop());
  game.engine.Step();
  ASSERT_EQ(game.Nukes().size(), 2u);
  EXPECT_EQ(first->GetComponent<TheNuke>()->countdownText->GetText(), "2");
  EXPECT_EQ(second->GetComponent<TheNuke>()->countdownText->GetText(), "4");

  for (int i = 0; i < 300 && first; ++i) game.engine.Step();
  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->GetComponent<TheNuke>()->counting);
  EXPECT_TRUE(second->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_EQ(game.dropper->nukesExploded, 1);
  for (int i = 0; i < 300 && second; ++i) game.engine.Step();
  EXPECT_FALSE(second);
  EXPECT_EQ(game.dropper->nukesExploded, 2);
  EXPECT_EQ(game.dropper->nukesDropped, 2);
}

}  // namespace
}  // namespace bd
