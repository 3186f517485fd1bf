// The popups of the Main scene as a player meets them, driven by taps: the level-up popup
// and its two rewards, the welcome-back popup across two launches, the settings that hold
// across a restart, and pictures of the popups drawn under the offscreen video driver.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/GameAssets.h"
#include "boot/MainScene.h"
#include "core/AmountNotation.h"
#include "core/CarProgress.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/render/GlRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/uikit/Canvas.h"
#include "engine/window/OffscreenGl.h"
#include "support/BorrowedStore.h"
#include "support/CarPurchase.h"
#include "support/GameTuning.h"
#include "ui/CarScrollView.h"
#include "ui/CarUiContainer.h"
#include "support/ScenarioLaunch.h"
#include "ui/LevelManagerUI.h"
#include "ui/LevelUpPopup.h"
#include "ui/SettingsPopup.h"
#include "ui/ToggleSwitchLook.h"
#include "ui/WelcomeBackPopup.h"
#include "world/Car.h"

namespace bd {
namespace {

enum class Kit { Absent, Scripted };

// One launch of the game on a profile that outlives it; the first frame runs unless asked
// not to. With a renderer the frames are drawn into the current GL context.
class Launch : public test::ScenarioLaunch {
 public:
  explicit Launch(PreferenceStore& profile, Kit kit = Kit::Absent, bool runFirstFrame = true,
                  glm::ivec2 framebuffer = {0, 0})
      : ScenarioLaunch({.profile = &profile,
                        .kit = kit == Kit::Scripted ? std::make_unique<ScriptedPublisherKit>() : nullptr,
                        // Pictures are taken without the first steps' hints: a clean screen.
                        .settings = {.screenshotDir = {}, .hints = framebuffer.x <= 0},
                        .framebuffer = framebuffer,
                        .firstFrames = runFirstFrame ? 1 : 0}) {}

  Button& ButtonNamed(const char* name) {
    GameObject* object = scene().Find(name);
    EXPECT_NE(object, nullptr) << name;
    return *object->GetComponent<Button>();
  }
  BigAmount Coins() { return MoneyManager::instance->GetCoins(); }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f) + 1); }

  // A finger on the centre of `button` as drawn, lifted in the next frame. Returns the coins
  // the release frame paid, so the cars that fall meanwhile do not count.
  BigAmount Tap(Button& button) {
    const glm::vec2 at = WidgetCentre(button.GetGameObject());
    engine->GetInput().FeedPointerDown(at);
    Frames(1);
    const BigAmount before = Coins();
    engine->GetInput().FeedPointerUp(at);
    Frames(1);
    return Coins() + -before;
  }

  // Buys until the bar is full, then presses the level-up button.
  void LevelUpByTap() {
    MoneyManager::instance->IncreaseCoins(1'000'000);
    while (LevelManager::instance->progressionPercent < 1.0f) BuyCarLevel(0);
    Frames(2);
    Tap(*Find<LevelManagerUI>().levelUpButton);
  }
};

bool FullyBuilt(const RewardPopup& popup) {
  return popup.IsShown() && popup.buttonsContainer->GetTransform().localScale.x == 1.0f &&
         popup.congratulationsText->GetTransform().localScale.x == 1.0f;
}

TEST(Popups, LevelUpPressOpensTheLevelUpPopupAndClaimPaysFiveTimesTheHighestPrice) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile);
  auto& popup = game.Find<LevelUpPopup>();
  EXPECT_FALSE(popup.IsShown());
  game.LevelUpByTap();
  EXPECT_EQ(LevelManager::instance->GetLevel(), 1);
  EXPECT_TRUE(popup.IsShown());
  EXPECT_FALSE(game.Find<WelcomeBackPopup>().IsShown());  // first launch
  game.Seconds(popup.BuildUpSeconds() + 0.2f);
  ASSERT_TRUE(FullyBuilt(popup));
  EXPECT_EQ(popup.levelText->GetText(), "Level 2!");  // the level the press raised
  const BigAmount reward = LevelManager::instance->GetLevelReward();
  EXPECT_EQ(reward, LevelManager::instance->highestVehiclePrice * BigAmount(5));
  EXPECT_EQ(popup.takeMoneyText->GetText(), "$" + FormatBigAmount(reward));
  EXPECT_EQ(popup.rewardVideoText->GetText(), "$" + FormatBigAmount(reward * BigAmount(3)));

  const size_t sounds = game.engine->Audio().Played().size();
  EXPECT_EQ(game.Tap(*popup.takeMoneyButton), reward);
  EXPECT_FALSE(popup.IsShown());
  EXPECT_EQ(popup.buttonsContainer->GetTransform().localScale.x, 0.0f);
  EXPECT_EQ(game.engine->Audio().Played().size(), sounds);    // no sound for the plain reward
  EXPECT_EQ(game.Tap(*popup.takeMoneyButton), BigAmount(0));  // hidden: nothing to press
}

TEST(Popups, TheLevelUpPressRaisesTheLevelBeforeTheUnlockReadsIt) {
  // Card i of the first shop opens at level i: a press at level 4 must open card 5 at once,
  // which only an unlock that runs after the level went up can see.
  auto profile = PreferenceStore::CreateInMemory();
  profile->SetInt(LevelManager::kLevelKey, 4);
  Launch game(*profile);
  EXPECT_NE(profile->GetInt(CarScrollView::CarUnlockedKey(0, 5), 0), 1);
  game.LevelUpByTap();
  EXPECT_EQ(LevelManager::instance->GetLevel(), 5);
  EXPECT_EQ(profile->GetInt(CarScrollView::CarUnlockedKey(0, 5), 0), 1);
  EXPECT_NE(profile->GetInt(CarScrollView::CarUnlockedKey(0, 6), 0), 1);
  EXPECT_TRUE(game.Find<LevelUpPopup>().IsShown());
}

TEST(Popups, VideoButtonPaysFifteenTimesOnlyForAWatchedVideoAndDoesNothingWithoutTheKit) {
  struct Case {
    const char* name;
    Kit kit;
    RewardedAnswer answer;
    bool paid;
  };
  const Case cases[] = {
      {"video watched", Kit::Scripted, RewardedAnswer::Succeed, true},
      {"video failed", Kit::Scripted, RewardedAnswer::Fail, false},
      {"no publisher kit", Kit::Absent, RewardedAnswer::Succeed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto profile = PreferenceStore::CreateInMemory();
    Launch game(*profile, c.kit);
    if (game.kit != nullptr) game.kit->SetRewardedAnswer(c.answer);
    auto& popup = game.Find<LevelUpPopup>();
    game.LevelUpByTap();
    game.Seconds(popup.BuildUpSeconds() + 0.2f);
    ASSERT_TRUE(FullyBuilt(popup));
    const BigAmount reward = LevelManager::instance->GetLevelReward();
    const BigAmount videoReward = LevelManager::instance->GetLevelVideoReward();
    EXPECT_EQ(videoReward, reward * BigAmount(3));

    const BigAmount before = game.Coins();
    game.Tap(*popup.rewardVideoButton);
    game.Frames(2);  // the kit answers at the start of a later frame
    if (game.kit != nullptr) {
      EXPECT_EQ(game.kit->Record().rewardedRequests, 1);
    }
    if (c.paid) {
      EXPECT_EQ(game.Coins(), before + videoReward);
      EXPECT_FALSE(popup.IsShown());
      EXPECT_EQ(game.engine->Audio().Played().back().clip, "reward");
      continue;
    }
    EXPECT_EQ(game.Coins(), before);
    EXPECT_TRUE(FullyBuilt(popup));  // both choices still there
    EXPECT_EQ(game.Tap(*popup.takeMoneyButton), reward);
    EXPECT_FALSE(popup.IsShown());
  }
}

TEST(Popups, WelcomeBackStaysHiddenAtTheFirstLaunchAndBuildsUpAtTheNext) {
  auto profile = PreferenceStore::CreateInMemory();
  {
    Launch first(*profile);
    auto& popup = first.Find<WelcomeBackPopup>();
    first.Seconds(popup.BuildUpSeconds());
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(popup.popupPanel->GetTransform().localScale.x, 0.0f);
    EXPECT_EQ(profile->GetInt(WelcomeBackPopup::kFirstWelcomeBackKey, 0), 1);
    first.BuyCarLevel(0);  // a highest price, so the reward is not zero
  }
  Launch second(*profile);
  auto& popup = second.Find<WelcomeBackPopup>();
  EXPECT_TRUE(popup.IsShown());  // from the first frame
  EXPECT_FALSE(second.Find<LevelUpPopup>().IsShown());
  second.Seconds(popup.BuildUpSeconds() + 0.2f);
  ASSERT_TRUE(FullyBuilt(popup));
  EXPECT_EQ(popup.welcomeBackText->GetText(), "Welcome back!");
  const BigAmount reward = LevelManager::instance->GetLevelReward();
  EXPECT_GT(reward, BigAmount(0));
  EXPECT_EQ(popup.takeMoneyText->GetText(), "$" + FormatBigAmount(reward));
  EXPECT_EQ(second.Tap(*popup.takeMoneyButton), reward);
  EXPECT_FALSE(popup.IsShown());
}

TEST(Popups, SettingsSwitchedOffByTapsHoldFromTheFirstFrameOfTheNextLaunch) {
  auto profile = PreferenceStore::CreateInMemory();
  {
    Launch first(*profile);
    auto& settings = first.Find<SettingsPopup>();
    EXPECT_FALSE(settings.IsShown());
    first.Tap(first.ButtonNamed("SoundsToggle"));  // closed: the toggle cannot be reached
    EXPECT_FALSE(settings.soundState);
    first.Tap(first.ButtonNamed("SettingsButton"));
    ASSERT_TRUE(settings.IsShown());
    first.Tap(first.ButtonNamed("SoundsToggle"));
    first.Tap(first.ButtonNamed("VibrationsToggle"));
    EXPECT_TRUE(first.engine->Audio().IsPaused());
    EXPECT_FALSE(first.engine->Haptics().IsEnabled());
    first.Tap(first.ButtonNamed("SettingsCloseButton"));
    EXPECT_FALSE(settings.IsShown());
    EXPECT_EQ(profile->GetInt(SettingsPopup::kSoundsKey, -1), 1);
    EXPECT_EQ(profile->GetInt(SettingsPopup::kVibrationsKey, -1), 1);
  }
  Launch second(*profile, Kit::Absent, /*runFirstFrame=*/false);
  // Applied while the scene was built, before its first frame.
  EXPECT_TRUE(second.engine->Audio().IsPaused());
  EXPECT_FALSE(second.engine->Haptics().IsEnabled());
  auto& settings = second.Find<SettingsPopup>();
  EXPECT_EQ(settings.soundsToggleImage->sprite, settings.toggleOnSprite);
  EXPECT_EQ(settings.vibrationsToggleImage->sprite, settings.toggleOnSprite);
  second.Frames(1);
  auto& welcome = second.Find<WelcomeBackPopup>();  // the second launch greets first
  second.Seconds(welcome.BuildUpSeconds() + 0.2f);
  second.Tap(*welcome.takeMoneyButton);
  ASSERT_FALSE(welcome.IsShown());
  second.Tap(second.ButtonNamed("NextTreadmillButton"));  // the navigation sound
  ASSERT_FALSE(second.engine->Audio().Played().empty());
  for (const PlayedSound& sound : second.engine->Audio().Played()) EXPECT_FALSE(sound.audible) << sound.clip;
  EXPECT_EQ(second.engine->Haptics().FiredCount(), 0u);

  // Switched back on from the popup: stored as 0 and playing again.
  second.Tap(second.ButtonNamed("SettingsButton"));
  second.Tap(second.ButtonNamed("SoundsToggle"));
  EXPECT_EQ(profile->GetInt(SettingsPopup::kSoundsKey, -1), 0);
  EXPECT_EQ(profile->GetInt(SettingsPopup::kVibrationsKey, -1), 1);
  EXPECT_FALSE(second.engine->Audio().IsPaused());
}

TEST(Popups, WithVibrationsSwitchedOffAPurchaseAndABlastStillSoundButNeverVibrate) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile);
  game.Tap(game.ButtonNamed("SettingsButton"));
  game.Tap(game.ButtonNamed("VibrationsToggle"));
  game.Tap(game.ButtonNamed("SettingsCloseButton"));
  ASSERT_FALSE(game.engine->Haptics().IsEnabled());
  auto audible = [&] {
    const auto& played = game.engine->Audio().Played();
    return std::count_if(played.begin(), played.end(), [](const PlayedSound& s) { return s.audible; });
  };

  const auto beforePurchase = audible();
  CarUiContainer* card = game.scene().FindFirst<CarUiContainer>();  // the first car of the first shop
  ASSERT_NE(card, nullptr);
  game.Tap(*card->GetPurchaseButton());
  ASSERT_EQ(card->carLevelText->GetText(), "lv. 2");  // bought
  EXPECT_GT(audible(), beforePurchase);

  game.Seconds(4.0f);  // the bought car rides the belt
  Car* car = game.scene().FindFirst<Car>();
  ASSERT_NE(car, nullptr);
  const glm::vec2 at(Camera::Main(game.scene())->WorldToScreenPoint(car->GetTransform().Position()));
  const auto beforeBlast = audible();
  game.engine->GetInput().FeedPointerDown(at);
  game.Frames(1);
  game.engine->GetInput().FeedPointerUp(at);
  game.Frames(1);
  EXPECT_GT(audible(), beforeBlast);  // the blast sound
  EXPECT_EQ(game.engine->Haptics().FiredCount(), 0u);
}

// Pictures of the popups as a player sees them, in a 540 x 960 offscreen frame, saved as PNGs
// for a look (BELTDROP_PICTURES or beltdrop-pictures in the temp folder). Skipped where no GL 3.3 context can
// be made.
class PopupPictures : public ::testing::Test {
 protected:
  static constexpr glm::ivec2 kSize{540, 960};
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "GL pixel tests run in the build without sanitizers";
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gl = OffscreenGl::Create(kSize);
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 core context under the offscreen driver";
    const char* dir = std::getenv("BELTDROP_PICTURES");
    folder = dir != nullptr && *dir != '\0' ? std::filesystem::path(dir)
                                            : std::filesystem::temp_directory_path() / "beltdrop-pictures";
  }
  // The pixel under a canvas point (origin bottom-left) of `game`'s main canvas.
  glm::u8vec4 PixelAt(Launch& game, glm::vec2 canvasPoint) {
    const Canvas* canvas = game.scene().Find("Canvas")->GetComponent<Canvas>();
    const glm::vec2 screen = canvas->CanvasToScreen(canvasPoint);
    return game.renderer->ReadPixel({static_cast<int>(screen.x), kSize.y - 1 - static_cast<int>(screen.y)});
  }
  glm::vec2 CentreOf(Component& widget) {
    return widget.GetGameObject().GetComponent<RectTransform>()->GetDrawnRect().Center();
  }
  std::filesystem::path Save(Launch& game, const std::string& name) {
    const std::filesystem::path file = folder / name;
    EXPECT_TRUE(game.renderer->SaveScreenshot(file));
    std::cout << "picture: " << file.string() << "\n";
    return file;
  }

  std::unique_ptr<OffscreenGl> gl;  // outlives every launch, which frees its GL objects with it
  std::filesystem::path folder;
};

TEST_F(PopupPictures, LevelUpPopupFullyBuiltDimsTheGameAndShowsBothRewards) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile, Kit::Absent, true, kSize);
  game.Frames(30);
  const glm::vec2 corner(60.0f, 60.0f);  // bottom-left: the world, then the backdrop over it
  const glm::u8vec4 before = PixelAt(game, corner);
  auto& popup = game.Find<LevelUpPopup>();
  game.LevelUpByTap();
  game.Seconds(popup.BuildUpSeconds() + 0.2f);
  ASSERT_TRUE(FullyBuilt(popup));
  Save(game, "levelup-popup.png");

  const glm::u8vec4 dimmed = PixelAt(game, corner);
  EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, (before.r + before.g + before.b) / 2);
  const glm::u8vec4 claim = PixelAt(game, CentreOf(*popup.takeMoneyButton) + glm::vec2(0.0f, 55.0f));
  EXPECT_GT(claim.g, claim.r + 40);  // green
  const glm::u8vec4 video = PixelAt(game, CentreOf(*popup.rewardVideoButton) + glm::vec2(0.0f, 55.0f));
  EXPECT_GT(video.r, video.b + 80);  // orange
}

TEST_F(PopupPictures, SettingsWithoutASoundDeviceSayThatSoundIsUnavailable) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile, Kit::Absent, true, kSize);
  game.engine->Audio().SetOutputAvailable(false);  // as a window whose audio device did not open
  game.Frames(10);
  game.Tap(game.ButtonNamed("SettingsButton"));
  game.Frames(2);
  Save(game, "settings-no-sound.png");
  auto& settings = game.Find<SettingsPopup>();
  EXPECT_FALSE(settings.soundState) << "the player's choice is kept as it was";
  const auto& look = *settings.soundsToggleImage->GetGameObject().GetComponent<ToggleSwitchLook>();
  EXPECT_TRUE(look.ShowsUnavailable());
  EXPECT_EQ(look.label->GetText(), ToggleSwitchLook::kOffLabel);
  ASSERT_NE(game.scene().Find("SoundsUnavailable"), nullptr) << "the note shows";
  const glm::u8vec4 sounds = PixelAt(game, CentreOf(*settings.soundsToggleImage) + glm::vec2(60.0f, 36.0f));
  EXPECT_LT(std::max({sounds.r, sounds.g, sounds.b}), 110) << "a dim track";
  const glm::u8vec4 vibrations =
      PixelAt(game, CentreOf(*settings.vibrationsToggleImage) + glm::vec2(-60.0f, 36.0f));
  EXPECT_GT(vibrations.g, vibrations.r + 40) << "vibrations are not touched";
}

TEST_F(PopupPictures, SettingsPopupShowsBothSwitchesOverTheGame) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile, Kit::Absent, true, kSize);
  game.Frames(10);
  game.Tap(game.ButtonNamed("SettingsButton"));
  game.Tap(game.ButtonNamed("SoundsToggle"));  // one switch off, one on
  game.Frames(2);
  Save(game, "settings-popup.png");
  auto& settings = game.Find<SettingsPopup>();
  const glm::u8vec4 on = PixelAt(game, CentreOf(*settings.vibrationsToggleImage) + glm::vec2(-60.0f, 36.0f));
  EXPECT_GT(on.g, on.r + 40);  // green track
  const glm::u8vec4 off = PixelAt(game, CentreOf(*settings.soundsToggleImage) + glm::vec2(60.0f, 36.0f));
  EXPECT_LT(std::abs(off.r - off.b), 50);  // grey track
}

}  // namespace
}  // namespace bd
