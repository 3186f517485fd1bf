// The settings popup: the stored choices and their inverted meaning, applying them to the
// haptics switch and the audio pause from creation on, the toggles, and showing the popup.
#include "ui/SettingsPopup.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameEventListener.h"
#include "engine/scene/AudioSource.h"
#include "support/TestEngine.h"
#include "ui/CanvasGroupVisibility.h"

namespace bd {
namespace {

constexpr const char* kOff = "toggle_off";  // the feature is on
constexpr const char* kOn = "toggle_on";    // the feature is off

// A probe built before the popup in the same scene: plays a sound and a light impact in its
// Start, that is in the first frame.
class FirstFrameFeedback : public Component {
 public:
  const AudioClip* clip = nullptr;
  void Start() override {
    GetScene().CreateObject("Voice").AddComponent<AudioSource>();
    AudioSource* voice = GetScene().Find("Voice")->GetComponent<AudioSource>();
    voice->clip = clip;
    voice->Play();
    GetEngine().Haptics().LightImpact();
  }
};

// A settings popup on a profile prepared by `profile`, with listeners that record the
// values its two events carry.
class Settings {
 public:
  // The profile is written before Build because the popup reads its keys during creation; a null
  // profile leaves the store without keys. No frame is run here, so a test can inspect the state
  // from creation before it calls Step. The listeners capture this, so the object has to stay
  // where it was constructed.
  explicit Settings(std::function<void(PreferenceStore&)> profile = nullptr, bool shown = false) {
    if (profile) profile(test->Prefs());
    clip = &test->GetAssets().GetOrCreate<AudioClip>("beep", "beep", std::vector<float>(441, 0.1f), 44100);
    test.Build([&](Scene& scene) {
      scene.CreateObject("Probe").AddComponent<FirstFrameFeedback>().clip = clip;
      scene.CreateObject("Listeners")
          .AddComponent<GameEventListener>(
              &vibrationEvent, std::vector<EventResponse>{[this](const EventArgs* args) {
                // The cast is to a reference, so an event carrying anything but a bool throws
                // std::bad_cast and fails the test instead of recording a wrong value.
                vibrationValues.push_back(dynamic_cast<const TypeArgs<bool>&>(*args).value);
              }});
      scene.CreateObject("Listeners2")
          .AddComponent<GameEventListener>(
              &soundEvent, std::vector<EventResponse>{[this](const EventArgs* args) {
                soundValues.push_back(dynamic_cast<const TypeArgs<bool>&>(*args).value);
              }});
      GameObject& root = scene.CreateObject("SettingsPopup");
      group = &root.AddComponent<CanvasGroup>();
      // The group gets its visibility before the popup is added, so the last test can tell whether
      // creation changes it.
      SetGroupShown(*group, shown);
      popup = &root.AddComponent<SettingsPopup>();
      // The fields are wired after AddComponent, yet both pictures already match before any Step,
      // so the popup has to apply its choices after these assignments and before the first frame.
      popup->settingsCG = group;
      popup->vibrationsToggleImage = &scene.CreateObject("Vibrations", &root).AddComponent<Image>();
      popup->soundsToggleImage = &scene.CreateObject("Sounds", &root).AddComponent<Image>();
      popup->toggleOffSprite = kOff;
      popup->toggleOnSprite = kOn;
      popup->vibrationStateChangedEvent = &vibrationEvent;
      popup->soundStateChangedEvent = &soundEvent;
    });
  }

  // A missing key gives nullopt, which differs from a stored 0, so comparing with 0 also proves
  // that the key was written. Should GetInt use its fallback, -1 matches neither value the popup
  // writes.
  std::optional<int32_t> Stored(const char* key) {
    if (!test->Prefs().HasKey(key)) return std::nullopt;
    return test->Prefs().GetInt(key, -1);
  }
  std::string VibrationsPicture() const { return popup->vibrationsToggleImage->sprite; }
  std::string SoundsPicture() const { return popup->soundsToggleImage->sprite; }

  GameEvent vibrationEvent;  // outlive the engine, as application assets do
  GameEvent soundEvent;
  // Members are destroyed in reverse order, so standing below the two events makes the engine and
  // its listeners go first.
  test::TestEngine test;
  const AudioClip* clip = nullptr;
  CanvasGroup* group = nullptr;
  SettingsPopup* popup = nullptr;
  std::vector<bool> vibrationValues;
  std::vector<bool> soundValues;
};

std::function<void(PreferenceStore&)> Stores(int32_t vibrations, int32_t sounds) {
  return [=](PreferenceStore& s) {
    s.SetInt(SettingsPopup::kVibrationsKey, vibrations);
    s.SetInt(SettingsPopup::kSoundsKey, sounds);
  };
}

// The flags are true when a feature is off, and only a stored integer 1 sets them. With Stores(1,
// 0) vibrationState is true, haptics are disabled and the vibrations picture is kOn, while the
// audio keeps running.
TEST(SettingsPopup, AppliesTheStoredChoicesFromCreationWhereOnlyOneMeansOff) {
  struct Case {
    const char* name;
    std::function<void(PreferenceStore&)> profile;
    bool vibrationsOff;
    bool soundsOff;
  };
  const Case cases[] = {
      {"first launch (no keys)", nullptr, false, false},
      {"both 0", Stores(0, 0), false, false},
      {"vibrations off", Stores(1, 0), true, false},
      {"sounds off", Stores(0, 1), false, true},
      {"both off", Stores(1, 1), true, true},
      {"2 reads as on", Stores(2, 2), false, false},
      {"-1 reads as on", Stores(-1, -1), false, false},
      {"unreadable values (text) read as on",
       [](PreferenceStore& s) {
         // The digit is stored as text, so it has to be treated like an absent choice and not be
         // converted to the 1 that means off.
         s.SetString(SettingsPopup::kVibrationsKey, "1");
         s.SetString(SettingsPopup::kSoundsKey, "1");
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s(c.profile);
    // Before the first frame: the popup applied the choices when it was created.
    EXPECT_EQ(s.popup->vibrationState, c.vibrationsOff);
    EXPECT_EQ(s.popup->soundState, c.soundsOff);
    EXPECT_EQ(s.test->Haptics().IsEnabled(), !c.vibrationsOff);
    EXPECT_EQ(s.test->Audio().IsPaused(), c.soundsOff);
    EXPECT_EQ(s.VibrationsPicture(), c.vibrationsOff ? kOn : kOff);
    EXPECT_EQ(s.SoundsPicture(), c.soundsOff ? kOn : kOff);

    // The first frame's feedback already follows them.
    s.test.Step();
    // Stops the test when nothing was played, since the next line indexes the first entry. A sound
    // started during the pause is still recorded, merely as not audible, whereas an impact with
    // haptics disabled is not counted at all.
    ASSERT_EQ(s.test->Audio().Played().size(), 1u);
    EXPECT_EQ(s.test->Audio().Played()[0].audible, !c.soundsOff);
    EXPECT_EQ(s.test->Haptics().FiredCount(), c.vibrationsOff ? 0u : 1u);
    EXPECT_TRUE(s.vibrationValues.empty());  // loading announces nothing
    EXPECT_TRUE(s.soundValues.empty());
  }
}

TEST(SettingsPopup, SoundsTogglePausesAudioStoresBothKeysAndAnnouncesTheFlag) {
  Settings s;
  s.test.Step();
  // The flag goes from false to true, and the event carries it as it is: true tells listeners that
  // sounds are now off.
  s.popup->ChangeSoundsState();
  EXPECT_TRUE(s.test->Audio().IsPaused());
  EXPECT_EQ(s.SoundsPicture(), kOn);
  EXPECT_EQ(s.VibrationsPicture(), kOff);
  EXPECT_EQ(s.Stored(SettingsPopup::kSoundsKey), 1);
  // This key was absent until now; the press writes the untouched flag too, so 0 appears where
  // Stored would have given nullopt.
  EXPECT_EQ(s.Stored(SettingsPopup::kVibrationsKey), 0);
  EXPECT_EQ(s.soundValues, std::vector<bool>{true});

  s.popup->ChangeSoundsState();
  EXPECT_FALSE(s.test->Audio().IsPaused());
  EXPECT_EQ(s.SoundsPicture(), kOff);
  EXPECT_EQ(s.Stored(SettingsPopup::kSoundsKey), 0);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(s.soundValues, (std::vector<bool>{true, false}));
  EXPECT_TRUE(s.vibrationValues.empty());
  EXPECT_TRUE(s.test->Haptics().IsEnabled());
}

TEST(SettingsPopup, VibrationsToggleSwitchesHapticsButLeavesSoundsPlaying) {
  Settings s;
  s.test.Step();
  s.test->Haptics().ClearFired();
  s.popup->ChangeVibrationsState();
  EXPECT_FALSE(s.test->Haptics().IsEnabled());
  EXPECT_EQ(s.VibrationsPicture(), kOn);
  EXPECT_EQ(s.Stored(SettingsPopup::kVibrationsKey), 1);
  EXPECT_EQ(s.Stored(SettingsPopup::kSoundsKey), 0);
  EXPECT_EQ(s.vibrationValues, std::vector<bool>{true});

  EXPECT_FALSE(s.test->Audio().IsPaused());  // a purchase through the shop: see the popups' scenario

  s.popup->ChangeVibrationsState();
  EXPECT_TRUE(s.test->Haptics().IsEnabled());
  EXPECT_EQ(s.Stored(SettingsPopup::kVibrationsKey), 0);
  EXPECT_EQ(s.vibrationValues, (std::vector<bool>{true, false}));
}

// A 2 loads as false for both flags, so the pressed one flips to true and is stored as 1, while
// the other is written back as 0 and keeps its meaning of on.
TEST(SettingsPopup, APressOfEitherToggleRewritesAStoredTwoAsZeroOrOne) {
  struct Case {
    const char* name;
    void (SettingsPopup::*press)();
    int32_t vibrations;
    int32_t sounds;
  };
  const Case cases[] = {
      {"vibrations pressed", &SettingsPopup::ChangeVibrationsState, 1, 0},
      {"sounds pressed", &SettingsPopup::ChangeSoundsState, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s(Stores(2, 2));
    (s.popup->*c.press)();
    EXPECT_EQ(s.Stored(SettingsPopup::kVibrationsKey), c.vibrations);
    EXPECT_EQ(s.Stored(SettingsPopup::kSoundsKey), c.sounds);
  }
}

TEST(SettingsPopup, KeepsTheSceneVisibilityAtCreationAndShowsOrHidesItsGroup) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown in the scene" : "hidden in the scene");
    Settings s(nullptr, shown);
    s.test.Step();
    EXPECT_EQ(s.group->alpha, shown ? 1.0f : 0.0f);
    EXPECT_EQ(s.popup->IsShown(), shown);
    // Called from both starting states, so Show must also leave an already visible group visible.
    s.popup->Show();
    EXPECT_EQ(s.group->alpha, 1.0f);
    EXPECT_TRUE(s.group->interactable);
    EXPECT_TRUE(s.group->blocksRaycasts);
    s.popup->Hide();
    EXPECT_EQ(s.group->alpha, 0.0f);
    EXPECT_FALSE(s.group->interactable);
    EXPECT_FALSE(s.group->blocksRaycasts);
    EXPECT_FALSE(s.popup->IsShown());
  }
}

}  // namespace
}  // namespace bd
