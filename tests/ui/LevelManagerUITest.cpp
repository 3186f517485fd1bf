/*
 * Checks how the level bar turns a level and a fill into text, slider, button state and a pulsing
 * button. UpdateUI is the way in: a full bar enables the button and starts a looping scale tween,
 * and a click raises the level-up event, plays a sound and ends the pulse. The tests advance frame
 * by frame, with 60 frames to a second, and read the tween through the button object's instance
 * id.
 */
#include "ui/LevelManagerUI.h"

#include <gtest/gtest.h>

#include "actions/SoundManager.h"
#include "core/GameEventListener.h"
#include "engine/scene/AudioSource.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// A level bar with its widgets and a sound manager whose clips are named by index.
class LevelManagerUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 5; ++i)
      clips.push_back(&test->GetAssets().GetOrCreate<AudioClip>(
          "clip" + std::to_string(i), "clip" + std::to_string(i), std::vector<float>(4410, 0.1f), 44100));
    test.Build([&](Scene& scene) {
      GameObject& sound = scene.CreateObject("Sound");
      auto& manager = sound.AddComponent<SoundManager>();
      manager.sfxSource.emplace_back(&scene.CreateObject("Voice", &sound).AddComponent<AudioSource>());
      manager.sfx = clips;

      GameObject& bar = scene.CreateObject("LevelBar");
      ui = &bar.AddComponent<LevelManagerUI>();
      ui->levelUpButtonClickedEvent = &levelUp;
      ui->levelText = &scene.CreateObject("Text", &bar).AddComponent<Text>();
      ui->levelProgressionSlider = &scene.CreateObject("Slider", &bar).AddComponent<Slider>();
      button = &scene.CreateObject("Button", &bar).AddComponent<Button>();
      // Begins unusable, so that a usable button later can be credited to UpdateUI.
      button->SetInteractable(false);
      ui->levelUpButton = button;
    });
  }

  float ButtonScale() { return button->GetTransform().localScale.x; }
  // Looks the pulse up by the instance id of the button's object, the same id a test can pass to
  // Cancel.
  bool Pulsing() { return test->Tweens().IsTweening(button->GetGameObject().InstanceId()); }

  GameEvent levelUp;  // outlives the engine, as application assets do
  std::vector<const AudioClip*> clips;
  test::TestEngine test;
  LevelManagerUI* ui = nullptr;
  Button* button = nullptr;
};

TEST_F(LevelManagerUITest, PartialBarShowsLevelAndFillWithAStillUnusableButton) {
  test.Step();
  // Levels are passed counting from 0 and shown one higher, so 4 becomes "Level 5".
  ui->UpdateUI(4, 0.35f);
  EXPECT_EQ(ui->levelText->GetText(), "Level 5");
  EXPECT_FLOAT_EQ(ui->levelProgressionSlider->Value(), 0.35f);
  EXPECT_FALSE(button->GetInteractable());
  // Ten frames would be enough for a pulse started by mistake to change the scale.
  test.Step(10);
  EXPECT_FALSE(Pulsing());
  EXPECT_FLOAT_EQ(ButtonScale(), 1.0f);
}

TEST_F(LevelManagerUITest, FullBarMakesTheButtonUsableAndPulseBetweenOneAndOnePointOne) {
  test.Step();
  ui->UpdateUI(0, 1.0f);
  EXPECT_TRUE(button->GetInteractable());
  test.Step(15);  // 0.25 s: at the top
  EXPECT_NEAR(ButtonScale(), 1.1f, 1e-3f);
  test.Step(15);  // 0.5 s: back to 1
  EXPECT_NEAR(ButtonScale(), 1.0f, 1e-3f);
  // 45 frames are 0.75 s, the top of the second round, which shows that the pulse loops instead of
  // ending after one.
  test.Step(15);
  EXPECT_NEAR(ButtonScale(), 1.1f, 1e-3f);
  EXPECT_TRUE(Pulsing());
}

TEST_F(LevelManagerUITest, RepeatedFullUpdatesLeaveOnePulse) {
  test.Step();
  ui->UpdateUI(0, 1.0f);
  // Seven frames leave the button part of the way up, so a restart that kept the current scale
  // would fail the check below.
  test.Step(7);
  ui->UpdateUI(0, 1.0f);
  EXPECT_FLOAT_EQ(ButtonScale(), 1.0f);  // restarted from (1, 1, 1)
  // Cancel returns how many tweens it ended: 2 would mean the second update had stacked a pulse on
  // the first.
  EXPECT_EQ(test->Tweens().Cancel(button->GetGameObject().InstanceId()), 1);
}

TEST_F(LevelManagerUITest, ClickRaisesTheEventWhilePulsingThenPlaysLevelUpSoundAndStops) {
  bool pulsingWhenAnswered = false;
  // Starts at -1 so that a listener that never ran cannot pass for one that ran before any sound.
  int soundsWhenAnswered = -1;
  test.scene().CreateObject("Answer").AddComponent<GameEventListener>(
      &levelUp, std::vector<EventResponse>{[&](const EventArgs*) {
        pulsingWhenAnswered = Pulsing();
        soundsWhenAnswered = static_cast<int>(test->Audio().Played().size());
        // An empty bar disables the button but does not stop the pulse by itself; ending it is
        // left to the rest of the click, after the event.
        ui->UpdateUI(1, 0.0f);  // what the level-up does
      }});
  test.Step();
  ui->UpdateUI(0, 1.0f);
  test.Step(5);
  EXPECT_TRUE(button->Click());
  EXPECT_TRUE(pulsingWhenAnswered);
  EXPECT_EQ(soundsWhenAnswered, 0);
  ASSERT_EQ(test->Audio().Played().size(), 1u);
  EXPECT_EQ(test->Audio().Played()[0].clip, "clip3");
  EXPECT_FALSE(Pulsing());
  EXPECT_FLOAT_EQ(ButtonScale(), 1.0f);
  EXPECT_FALSE(button->GetInteractable());
  EXPECT_EQ(ui->levelText->GetText(), "Level 2");
}

// Contrast to the click test: UpdateUI alone takes away the use of the button, and the pulse goes
// on because no click came to end it.
TEST_F(LevelManagerUITest, BarThatEmptiesWithoutAClickStopsBeingUsableButKeepsPulsing) {
  test.Step();
  ui->UpdateUI(0, 1.0f);
  ui->UpdateUI(0, 0.5f);
  EXPECT_FALSE(button->GetInteractable());
  EXPECT_TRUE(Pulsing());
}

// Here UpdateUI runs while the scene is still being built, before the bar's own start, and the
// pulse it asks for must survive that start.
TEST(LevelManagerUIStart, GameStartedWithAFullBarPulsesFromTheFirstFrame) {
  test::TestEngine test;
  LevelManagerUI* ui = nullptr;
  Button* button = nullptr;
  test.Build([&](Scene& scene) {
    ui = &scene.CreateObject("LevelBar").AddComponent<LevelManagerUI>();
    button = &scene.CreateObject("Button").AddComponent<Button>();
    ui->levelUpButton = button;
    ui->UpdateUI(2, 1.0f);  // what LevelManager does while waking up
  });
  test.Step(15);
  EXPECT_TRUE(test->Tweens().IsTweening(button->GetGameObject().InstanceId()));
  EXPECT_GT(button->GetTransform().localScale.x, 1.05f);
  // A single action on the button: starting with a full bar must not hook up the click twice, or
  // one press would level up twice.
  EXPECT_EQ(button->onClick.Count(), 1u);
}

}  // namespace
}  // namespace bd
