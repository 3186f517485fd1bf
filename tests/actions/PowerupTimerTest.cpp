/*
 * Runs a timed powerup's countdown on a stepped engine clock, checking its label text, its single
 * end event and what a restart does. TimerScene wires a timer, its manager, a button and a label
 * into a fresh scene, so the tests that need one share no state. StartCoinsPowerupTimer fixes an
 * absolute end time, later engine steps refresh the label, and the step that passes the end raises
 * the event. A listener records the timer's state at that moment, which lets a test tell what
 * happened before the event from what followed it.
 */
#include "actions/PowerupTimer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/PowerupManager.h"
#include "core/GameEventListener.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/RectTransform.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

TEST(PowerupTimer, FormatSecondsGivesMinutesAndSeconds) {
  struct Case {
    int seconds;
    const char* text;
  };
  // Minutes never roll over into hours and are padded to two digits at least: 3600 gives "60:00",
  // and 59999 = 999 * 60 + 59 gives "999:59".
  const Case cases[] = {
      {75, "01:15"},    {5, "00:05"},  {0, "00:00"},   {9, "00:09"},    {10, "00:10"},
      {59, "00:59"},    {60, "01:00"}, {599, "09:59"}, {600, "10:00"},  {3599, "59:59"},
      {6000, "100:00"}, {61, "01:01"}, {605, "10:05"}, {3600, "60:00"}, {59999, "999:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(PowerupTimer::FormatSeconds(c.seconds), c.text);
  }
}

// A timer with its manager and a button, and the ended event counted by a listener that also
// notes what the timer looked like when the event arrived.
struct TimerScene {
  explicit TimerScene(int duration) {
    engine.Build([&](Scene& scene) {
      GameObject& canvas = scene.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      GameObject& button = scene.CreateObject("Button", &canvas);
      auto& rect = button.AddComponent<RectTransform>();
      rect.sizeDelta = {300.0f, 150.0f};
      button.AddComponent<Button>();
      GameObject& circle = scene.CreateObject("Circle", &button);
      auto& circleRect = circle.AddComponent<RectTransform>();
      circleRect.sizeDelta = {100.0f, 100.0f};
      GameObject& label = scene.CreateObject("Label", &button);
      text = &label.AddComponent<Text>();

      GameObject& object = scene.CreateObject("Powerup");
      manager = &object.AddComponent<PowerupManager>();
      timer = &object.AddComponent<PowerupTimer>();
      // Manager and timer point at each other, so both must exist before either is wired.
      manager->powerupTimer = timer;
      manager->coinsPowerupRect = &rect;
      manager->coinsPowerupWhiteCircleRect = &circleRect;
      manager->coinsPowerupClickedEvent = &clicked;
      timer->powerupManager = manager;
      timer->coinsPowerupDurationText = text;
      timer->coinsPowerupDuration = duration;
      timer->coinsPowerupEndedEvent = &ended;
      // The lambda keeps `this` and reads the members when the event fires, so a TimerScene has to
      // stay where it was built.
      object.AddComponent<GameEventListener>(&ended, std::vector<EventResponse>{[this](const EventArgs*) {
        ++endings;
        activeAtEnd = timer->coinsPowerupActive;
        textAtEnd = text->GetText();
      }});
    });
    // One frame passes before a test looks at the scene, so the idle text can be read straight
    // after construction.
    engine.Step();
  }

  // Both events stand before the engine: members are destroyed in reverse order, so the scene's
  // listener goes while `ended` still exists.
  GameEvent clicked;
  GameEvent ended;
  TestEngine engine;
  PowerupManager* manager = nullptr;
  PowerupTimer* timer = nullptr;
  Text* text = nullptr;
  int endings = 0;
  // Starts as true so that the later check for false can pass only if the listener ran.
  bool activeAtEnd = true;
  std::string textAtEnd;
};

TEST(PowerupTimer, ShowsTheDurationWhileIdle) {
  TimerScene game(30);
  EXPECT_EQ(game.text->GetText(), "30 seconds");
  EXPECT_FALSE(game.timer->coinsPowerupActive);
  game.engine.StepSeconds(2.0f);
  EXPECT_EQ(game.text->GetText(), "30 seconds");
}

TEST(PowerupTimer, CountsDownAndEndsAtTheEndTime) {
  TimerScene game(75);
  const double start = game.engine->GetTime().Now();
  game.timer->StartCoinsPowerupTimer();
  EXPECT_TRUE(game.timer->coinsPowerupActive);
  EXPECT_DOUBLE_EQ(game.timer->coinsPowerupTimer, start + 75.0);

  game.engine.Step();
  EXPECT_EQ(game.text->GetText(), "01:14");  // 74.98 s left, truncated
  // One frame and 60 s after the start about 14.98 s remain, which truncates to 14.
  game.engine.StepSeconds(60.0f);
  EXPECT_EQ(game.text->GetText(), "00:14");
  EXPECT_EQ(game.endings, 0);

  // Brings the total to 75 s and one frame, just past the end time.
  game.engine.StepSeconds(15.0f);
  EXPECT_EQ(game.endings, 1);
  // Inactive before the event goes out; the idle text comes after it, and is what shows.
  EXPECT_FALSE(game.activeAtEnd);
  EXPECT_EQ(game.textAtEnd, "00:00");
  EXPECT_EQ(game.text->GetText(), "75 seconds");
  EXPECT_FALSE(game.timer->coinsPowerupActive);
  EXPECT_FALSE(game.manager->GetButton()->GetInteractable());  // told to slide out
  // A finished timer stays finished; further frames must not raise the event again.
  game.engine.StepSeconds(5.0f);
  EXPECT_EQ(game.endings, 1);
}

TEST(PowerupTimer, ZeroDurationEndsAtTheFirstCountdownStep) {
  TimerScene game(0);
  // The end time equals the present time here, so a single frame is enough to finish.
  game.timer->StartCoinsPowerupTimer();
  game.engine.Step();
  EXPECT_EQ(game.endings, 1);
  EXPECT_EQ(game.text->GetText(), "0 seconds");
  EXPECT_FALSE(game.timer->coinsPowerupActive);
}

TEST(PowerupTimer, ARestartMovesTheEndTime) {
  TimerScene game(10);
  game.timer->StartCoinsPowerupTimer();
  game.engine.StepSeconds(8.0f);
  // The end moves from 10 s to 18 s after the first start. At 16 s the old end is long past
  // without an event, and the last 2.1 s reach 18.1 s.
  game.timer->StartCoinsPowerupTimer();
  game.engine.StepSeconds(8.0f);
  EXPECT_EQ(game.endings, 0);
  EXPECT_EQ(game.text->GetText(), "00:01");
  game.engine.StepSeconds(2.1f);
  EXPECT_EQ(game.endings, 1);
}

}  // namespace
}  // namespace bd
