/*
 * Follows a coins powerup button from its hidden start to the end of its countdown. The manager
 * slides the button in after a delay; a click asks the kit for a rewarded video, and a completed
 * one raises `clicked`, whose listener starts the timer. When the time is up `ended` is raised,
 * and its listener has the manager send the button away. PowerupScene wires this loop by hand, and
 * the tests depend on frames stepped in order: set-up, wait, slide, click, answer.
 */
#include "actions/PowerupManager.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "actions/PowerupTimer.h"
#include "core/GameEventListener.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/RectTransform.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

constexpr glm::vec2 kShown(-40.0f, 300.0f);
constexpr float kButtonWidth = 300.0f;
constexpr float kCircleWidth = 120.0f;
constexpr int kDuration = 20;

// The kit is owned by the services handed to the engine; `kit` only observes it and is left as it
// was when no kit is wanted.
EngineServices WithKit(ScriptedPublisherKit*& kit, bool present) {
  EngineServices services;
  if (present) {
    auto owned = std::make_unique<ScriptedPublisherKit>();
    kit = owned.get();
    services.publisherKit = std::move(owned);
  }
  return services;
}

// The powerup's button on a canvas with its manager and timer, the two events answered as
// the game answers them, and a scripted kit unless `withKit` is false.
struct PowerupScene {
  explicit PowerupScene(bool withKit = true) : engine(WithKit(kit, withKit)) {
    engine.Build([&](Scene& scene) {
      GameObject& canvas = scene.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      GameObject& buttonObject = scene.CreateObject("CoinsPowerupButton", &canvas);
      rect = &buttonObject.AddComponent<RectTransform>();
      rect->anchorMin = rect->anchorMax = {1.0f, 0.5f};
      rect->anchoredPosition = kShown;
      rect->sizeDelta = {kButtonWidth, 150.0f};
      button = &buttonObject.AddComponent<Button>();
      button->SetInteractable(false);
      GameObject& circle = scene.CreateObject("WhiteCircle", &buttonObject);
      auto& circleRect = circle.AddComponent<RectTransform>();
      circleRect.sizeDelta = {kCircleWidth, kCircleWidth};
      text = &scene.CreateObject("Duration", &buttonObject).AddComponent<Text>();

      GameObject& object = scene.CreateObject("CoinsPowerup");
      manager = &object.AddComponent<PowerupManager>();
      timer = &object.AddComponent<PowerupTimer>();
      manager->powerupTimer = timer;
      manager->coinsPowerupRect = rect;
      manager->coinsPowerupWhiteCircleRect = &circleRect;
      manager->coinsPowerupClickedEvent = &clicked;
      timer->powerupManager = manager;
      timer->coinsPowerupDurationText = text;
      timer->coinsPowerupDuration = kDuration;
      timer->coinsPowerupEndedEvent = &ended;
      // The lambdas hold `this`, so the scene must stay where it was built and not be copied or
      // moved.
      button->onClick.Add([this] { manager->CoinsTimesTwoPowerupButtonPressedCallback(); });
      // The counters stand first in each list and only observe; the second response does the work,
      // `clicked` starting the timer and `ended` calling the manager.
      object.AddComponent<GameEventListener>(
          &clicked,
          std::vector<EventResponse>{[this](const EventArgs*) { ++starts; },
                                     Respond<PowerupTimer>(timer, &PowerupTimer::StartCoinsPowerupTimer)});
      object.AddComponent<GameEventListener>(
          &ended,
          std::vector<EventResponse>{[this](const EventArgs*) { ++endings; },
                                     Respond<PowerupManager>(manager, &PowerupManager::EndCoinsPowerup)});
    });
  }

  // With the constants above, x is -40 + 300 + 60 = 320 and y stays 300.
  glm::vec2 Hidden() const { return kShown + glm::vec2(kButtonWidth + 0.5f * kCircleWidth, 0.0f); }
  // Past the set-up frame and the 15 s wait, and through the slide-in.
  void UntilOffered() {
    engine.Step(2);
    engine.StepSeconds(PowerupManager::kFirstOfferDelay + PowerupManager::kSlideSeconds + 0.1f);
  }
  // The step between down and up gives the manager a frame in which to see the key.
  void PressKey(Key key) {
    engine->GetInput().FeedKeyDown(key);
    engine.Step();
    engine->GetInput().FeedKeyUp(key);
  }

  // Both events are declared before `engine`, so they outlive the listeners that point to them.
  GameEvent clicked;
  GameEvent ended;
  // Has to come before `engine`: WithKit fills it while the engine is being initialised, and with
  // a later declaration `= nullptr` would wipe the pointer afterwards.
  ScriptedPublisherKit* kit = nullptr;
  TestEngine engine;
  RectTransform* rect = nullptr;
  Button* button = nullptr;
  Text* text = nullptr;
  PowerupManager* manager = nullptr;
  PowerupTimer* timer = nullptr;
  int starts = 0;
  int endings = 0;
};

TEST(PowerupManager, HidesTheButtonOneFrameAfterStartAndOffersItFifteenSecondsLater) {
  PowerupScene game;
  game.engine.Step();  // Start: the set-up waits a frame for the layout
  EXPECT_EQ(game.rect->anchoredPosition, kShown);
  // Out of sight and out of reach already in that frame, whatever it lasts.
  EXPECT_EQ(game.rect->GetDrawnRect().Size(), glm::vec2(0.0f));
  game.engine.Step();
  EXPECT_EQ(game.manager->coinsPowerupInitialPosition, kShown);
  EXPECT_EQ(game.rect->anchoredPosition, game.Hidden());  // at once, no slide
  // The drawn size was zero only while the button still stood at its shown place; once it is moved
  // away the scale is normal.
  EXPECT_EQ(game.rect->GetTransform().localScale, glm::vec3(1.0f));

  game.engine.StepSeconds(PowerupManager::kFirstOfferDelay - 0.1f);
  EXPECT_EQ(game.rect->anchoredPosition, game.Hidden());
  EXPECT_FALSE(game.button->GetInteractable());

  // 0.35 s from a point 0.1 s before the offer is 0.25 s into the slide; the 30 frames below add
  // 0.5 s and see it end.
  game.engine.StepSeconds(0.35f);  // sliding in, ease-out-back overshoots the goal
  bool overshot = false;
  for (int i = 0; i < 30; ++i) {
    // The button comes from x = 320 down to -40, so anything below -41 is past the goal.
    overshot = overshot || game.rect->anchoredPosition.x < kShown.x - 1.0f;
    // Usable implies fully shown, checked in each of these frames.
    EXPECT_FALSE(game.button->GetInteractable() && game.rect->anchoredPosition != kShown);
    game.engine.Step();
  }
  EXPECT_TRUE(overshot);
  EXPECT_EQ(game.rect->anchoredPosition, kShown);
  EXPECT_TRUE(game.button->GetInteractable());
  EXPECT_EQ(game.text->GetText(), "20 seconds");
}

TEST(PowerupManager, HiddenPositionAddsTheButtonWidthAndHalfTheCircle) {
  struct Case {
    float button;
    float circle;
    glm::vec2 shown;
  };
  // No frame is stepped, so the manager's set-up does not replace the position given here. In the
  // second case x is -20 + 360 + 85 = 425, with y unchanged at 330.
  for (Case c : {Case{300.0f, 120.0f, {0.0f, 0.0f}}, Case{360.0f, 170.0f, {-20.0f, 330.0f}},
                 Case{200.0f, 0.0f, {15.0f, -40.0f}}}) {
    SCOPED_TRACE(c.button);
    PowerupScene game;
    game.rect->sizeDelta.x = c.button;
    game.manager->coinsPowerupWhiteCircleRect->sizeDelta.x = c.circle;
    game.manager->coinsPowerupInitialPosition = c.shown;
    EXPECT_EQ(game.manager->GetCoinsPowerupHiddenPosition(),
              c.shown + glm::vec2(c.button + 0.5f * c.circle, 0.0f));
  }
}

TEST(PowerupManager, ACompletedVideoRaisesTheStartAndRunsTheCountdown) {
  PowerupScene game;
  game.UntilOffered();
  ASSERT_TRUE(game.button->Click());
  EXPECT_EQ(game.kit->Record().rewardedRequests, 1);
  EXPECT_EQ(game.starts, 0);                    // the answer comes from a later tick
  EXPECT_TRUE(game.button->GetInteractable());  // not disabled while the video runs

  game.engine.Step();
  EXPECT_EQ(game.starts, 1);
  EXPECT_FALSE(game.button->GetInteractable());
  EXPECT_TRUE(game.timer->coinsPowerupActive);
  // The field holds the end time, not the time left; 0.02 allows for one frame of 1/60 s.
  EXPECT_NEAR(game.timer->coinsPowerupTimer, game.engine->GetTime().Now() + kDuration, 0.02);
  EXPECT_EQ(game.rect->anchoredPosition, kShown);  // stays on screen while it runs
  game.engine.Step();
  // A frame later about 19.98 s are left, and the clock drops the fraction.
  EXPECT_EQ(game.text->GetText(), "00:19");

  game.engine.StepSeconds(static_cast<float>(kDuration));
  EXPECT_EQ(game.endings, 1);
  EXPECT_EQ(game.text->GetText(), "20 seconds");
  game.engine.StepSeconds(PowerupManager::kSlideSeconds + 0.1f);
  EXPECT_EQ(game.rect->anchoredPosition, game.Hidden());
  EXPECT_FALSE(game.button->GetInteractable());
  // Offered once per run: nothing brings it back.
  game.engine.StepSeconds(20.0f);
  // 20 s is longer than the first offer's 15 s wait, so a repeated offer would show up by now.
  EXPECT_EQ(game.rect->anchoredPosition, game.Hidden());
}

TEST(PowerupManager, AClosedVideoLeavesTheButtonUsable) {
  PowerupScene game;
  game.UntilOffered();
  game.kit->SetRewardedAnswer(RewardedAnswer::Fail);
  ASSERT_TRUE(game.button->Click());
  // Three frames give the answer, which takes one frame after a completed video, ample time to
  // arrive.
  game.engine.Step(3);
  EXPECT_EQ(game.starts, 0);
  EXPECT_TRUE(game.button->GetInteractable());
  EXPECT_FALSE(game.timer->coinsPowerupActive);
  EXPECT_EQ(game.rect->anchoredPosition, kShown);

  game.kit->SetRewardedAnswer(RewardedAnswer::Succeed);
  ASSERT_TRUE(game.button->Click());
  game.engine.Step();
  EXPECT_EQ(game.starts, 1);
}

TEST(PowerupManager, APressWithoutTheKitDoesNothing) {
  // `kit` is null here; `presses` is what shows that the click reached the manager.
  PowerupScene game(false);
  game.UntilOffered();
  ASSERT_TRUE(game.button->Click());
  game.engine.Step(3);
  EXPECT_EQ(game.starts, 0);
  EXPECT_FALSE(game.timer->coinsPowerupActive);
  EXPECT_TRUE(game.button->GetInteractable());
  EXPECT_EQ(game.manager->presses, 1);
}

TEST(PowerupManager, AHideDuringTheSlideInKeepsTheButtonUnusableUntilTheNextSlideCompletes) {
  PowerupScene game;
  game.UntilOffered();
  game.PressKey(Key::H);
  EXPECT_FALSE(game.button->GetInteractable());
  game.engine.StepSeconds(0.6f);
  EXPECT_EQ(game.rect->anchoredPosition, game.Hidden());

  game.PressKey(Key::S);
  game.engine.StepSeconds(0.2f);
  EXPECT_FALSE(game.button->Click());  // mid-slide: the hide made it unusable
  game.PressKey(Key::H);               // cancels the slide-in, which never completes
  game.engine.StepSeconds(0.6f);
  // Were the cancelled slide still to complete, it would make the hidden button usable here.
  EXPECT_FALSE(game.button->GetInteractable());
  game.PressKey(Key::S);
  game.engine.StepSeconds(0.6f);
  EXPECT_EQ(game.rect->anchoredPosition, kShown);
  EXPECT_TRUE(game.button->GetInteractable());
  EXPECT_EQ(game.kit->Record().rewardedRequests, 0);
}

TEST(PowerupManager, DeveloperKeysMoveTheButtonButNeverStartOrEndThePowerup) {
  PowerupScene game;
  game.UntilOffered();
  ASSERT_TRUE(game.button->Click());
  game.engine.Step();
  ASSERT_EQ(game.starts, 1);

  // S during the powerup: the button slides in place and becomes usable again...
  game.PressKey(Key::S);
  game.engine.StepSeconds(0.6f);
  EXPECT_TRUE(game.button->GetInteractable());
  EXPECT_TRUE(game.timer->coinsPowerupActive);
  // ...and a second video starts it again from now.
  game.engine.StepSeconds(5.0f);
  ASSERT_TRUE(game.button->Click());
  game.engine.Step();
  EXPECT_EQ(game.starts, 2);
  // The end is set afresh, not extended: with about 14 s of the first run left, adding would give
  // some 34 s from now instead of 20.
  EXPECT_NEAR(game.timer->coinsPowerupTimer, game.engine->GetTime().Now() + kDuration, 0.02);

  // H while it runs hides the button; the countdown goes on and still ends.
  game.PressKey(Key::H);
  game.engine.StepSeconds(1.0f);
  EXPECT_EQ(game.rect->anchoredPosition, game.Hidden());
  EXPECT_TRUE(game.timer->coinsPowerupActive);
  game.engine.StepSeconds(static_cast<float>(kDuration));
  // One ending for two starts: 21 s after the second start its countdown is over, and the first
  // never ended by itself.
  EXPECT_EQ(game.endings, 1);
  EXPECT_FALSE(game.timer->coinsPowerupActive);
}

}  // namespace
}  // namespace bd
