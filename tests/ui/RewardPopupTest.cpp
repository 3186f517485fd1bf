// The two reward popups: hidden look, the build-up chain, the "$" texts, the level title,
// taking the reward, the rewarded video (kit absent, success, failure) and the welcome-back
// rule of the first launch.
#include "ui/RewardPopup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/SoundManager.h"
#include "core/AmountNotation.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/AudioSource.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/PointerRouter.h"
#include "support/TestEngine.h"
#include "ui/LevelUpPopup.h"
#include "ui/WelcomeBackPopup.h"

namespace bd {
namespace {

// Both times are given to the popup by the rig, so the tests know the schedule: the backdrop fades
// for 0.25 s, then five widgets grow for 0.2 s each.
constexpr float kFade = 0.25f;
constexpr float kStep = 0.2f;
// 0.25 + 5 * 0.2 = 1.25 s, or 75 frames at 60 a second.
constexpr float kBuildUp = kFade + 5.0f * kStep;

enum class Kind { LevelUp, WelcomeBack };
enum class Kit { Absent, Present };

// A canvas with a wallet, the level manager (highest price 200), a sound manager whose clips
// are named "clip0".."clip4", and one reward popup with all its widgets.
class Popups {
 public:
  // Builds the rig in an order that matters: the kit goes into the services before the engine
  // exists, and `profile` writes the saved preferences before the scene does, so start methods
  // already read them. An empty `profile` leaves the store as a first launch finds it.
  explicit Popups(Kind kind, Kit kit = Kit::Absent, std::function<void(PreferenceStore&)> profile = nullptr) {
    EngineServices services;
    if (kit == Kit::Present) {
      auto scripted = std::make_unique<ScriptedPublisherKit>();
      // The parameter hides the member of the same name, hence `this->`. The pointer is taken
      // before the services take over ownership.
      this->kit = scripted.get();
      services.publisherKit = std::move(scripted);
    }
    test = std::make_unique<test::TestEngine>(std::move(services));
    if (profile) profile((*test)->Prefs());
    PointerRouter::Install(test->engine());
    for (int i = 0; i < 5; ++i)
      clips.push_back(&(*test)->GetAssets().GetOrCreate<AudioClip>(
          "clip" + std::to_string(i), "clip" + std::to_string(i), std::vector<float>(441, 0.1f), 44100));
    test->Build([&](Scene& scene) {
      GameObject& managers = scene.CreateObject("Managers");
      wallet = &managers.AddComponent<MoneyManager>();
      levels = &managers.AddComponent<LevelManager>();
      GameObject& sound = scene.CreateObject("Sound");
      auto& manager = sound.AddComponent<SoundManager>();
      manager.sfxSource.emplace_back(&scene.CreateObject("Voice", &sound).AddComponent<AudioSource>());
      manager.sfx = clips;

      GameObject& canvas = scene.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      GameObject& root = scene.CreateObject("Popup", &canvas);
      // Root and backdrop fill the canvas, so a shown popup catches presses everywhere and not
      // just on its panel.
      root.AddComponent<RectTransform>().StretchToParent();
      if (kind == Kind::LevelUp) {
        auto& levelUp = root.AddComponent<LevelUpPopup>();
        levelUp.levelText = &Widget<Text>(scene, "Title", root);
        popup = &levelUp;
      } else {
        auto& welcome = root.AddComponent<WelcomeBackPopup>();
        welcome.welcomeBackText = &Widget<Text>(scene, "Title", root);
        welcome.welcomeBackText->SetText("Welcome back!");
        popup = &welcome;
      }
      popup->touchGuard = &root.AddComponent<CanvasGroup>();
      // Replaces the popup's own times, so the schedule the tests compute from holds.
      popup->baseContainerAppearTime = kFade;
      popup->popupPanelAppearTime = kStep;
      GameObject& backdrop = scene.CreateObject("Backdrop", &root);
      backdrop.AddComponent<RectTransform>().StretchToParent();
      popup->baseContainer = &backdrop.AddComponent<Image>();
      popup->popupPanel = &Widget<Image>(scene, "Panel", backdrop);
      popup->carContainer = &Widget<Image>(scene, "Car", backdrop);
      popup->congratulationsText = &Widget<Text>(scene, "Congratulations", backdrop);
      GameObject& row = scene.CreateObject("Row", &backdrop);
      popup->buttonsContainer = &row.AddComponent<RectTransform>();
      row.GetComponent<RectTransform>()->sizeDelta = glm::vec2(800.0f, 300.0f);
      // Buttons are 300 wide in a row of 800: centred at -200 and 200 they cover -350 to -50 and
      // 50 to 350, so they do not overlap and a press at one centre cannot hit the other.
      take = &MakeButton(scene, row, "Take", {-200.0f, 0.0f});
      video = &MakeButton(scene, row, "Video", {200.0f, 0.0f});
      popup->takeMoneyButton = take;
      popup->rewardVideoButton = video;
      popup->takeMoneyText = &Widget<Text>(scene, "TakeText", take->GetGameObject());
      popup->rewardVideoText = &Widget<Text>(scene, "VideoText", video->GetGameObject());
    });
    // Sets the price behind the amounts in the tests: 5 * 200 = 1000 for taking the reward and 15
    // * 200 = 3000 for the video.
    levels->highestVehiclePrice = BigAmount(200);
    test->Step();  // starts
  }

  template <class T>
  static T& Widget(Scene& scene, const std::string& name, GameObject& parent) {
    GameObject& object = scene.CreateObject(name, &parent);
    object.AddComponent<RectTransform>().sizeDelta = glm::vec2(300.0f, 120.0f);
    return object.AddComponent<T>();
  }
  // The image comes first and gives the button its size and something for the pointer to hit.
  static Button& MakeButton(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 at) {
    Image& image = Widget<Image>(scene, name, parent);
    image.GetGameObject().GetComponent<RectTransform>()->anchoredPosition = at;
    return image.GetGameObject().AddComponent<Button>();
  }

  Engine& engine() { return test->engine(); }
  float Scale(Component* widget) const { return widget->GetTransform().localScale.x; }
  // The widgets the chain grows, in chain order.
  Component* ChainWidget(size_t index) const {
    // Keep this order equal to the one in Scales(), since the build-up test uses one index for
    // both.
    Component* widgets[] = {popup->popupPanel.Get(), popup->carContainer.Get(), popup->TitleText(),
                            popup->congratulationsText.Get(), popup->buttonsContainer.Get()};
    return widgets[index];
  }
  std::vector<float> Scales() const {
    return {Scale(popup->popupPanel.Get()), Scale(popup->carContainer.Get()), Scale(popup->TitleText()),
            Scale(popup->congratulationsText.Get()), Scale(popup->buttonsContainer.Get())};
  }
  // Exact comparisons are meant here: hiding sets the values outright instead of animating towards
  // them, so no rounding is expected.
  bool LooksHidden() const {
    return !popup->baseContainer->raycastTarget && popup->baseContainer->color == glm::vec4(0.0f) &&
           Scales() == std::vector<float>(5, 0.0f);
  }
  // The backdrop's alpha gets a small tolerance, while the scales must end at exactly 1 although
  // they overshoot on the way.
  bool LooksShown() const {
    return popup->baseContainer->raycastTarget && std::abs(popup->baseContainer->color.a - 0.8f) < 1e-4f &&
           Scales() == std::vector<float>(5, 1.0f);
  }
  // What a press and release at the centre of `button` would reach.
  GameObject* UiTargetAt(Button& button) {
    const glm::vec2 centre = button.GetGameObject().GetComponent<RectTransform>()->GetDrawnRect().Center();
    return PointerRouter::FindUiTarget(test->scene(), centre);
  }
  // The extra 0.05 s is three frames of slack for the hand-over between steps.
  void BuildUp() { test->StepSeconds(kBuildUp + 0.05f); }
  size_t Sounds() { return engine().Audio().Played().size(); }

  ScriptedPublisherKit* kit = nullptr;
  std::vector<const AudioClip*> clips;
  std::unique_ptr<test::TestEngine> test;
  MoneyManager* wallet = nullptr;
  LevelManager* levels = nullptr;
  RewardPopup* popup = nullptr;
  Button* take = nullptr;
  Button* video = nullptr;
};

struct KindCase {
  const char* name;
  Kind kind;
};
constexpr KindCase kBothPopups[] = {{"level-up", Kind::LevelUp}, {"welcome-back", Kind::WelcomeBack}};

TEST(RewardPopup, StartsHiddenWithOneClickActionPerButtonAndCatchesNoTouch) {
  for (const KindCase& c : kBothPopups) {
    SCOPED_TRACE(c.name);
    Popups p(c.kind);
    // Half a second without a call to Show: neither kind opens by itself here, as the preferences
    // are empty.
    p.test->Step(30);
    EXPECT_TRUE(p.LooksHidden());
    EXPECT_FALSE(p.popup->IsShown());
    // One action for each button; a second one would pay the same press twice.
    EXPECT_EQ(p.take->onClick.Count(), 1u);
    EXPECT_EQ(p.video->onClick.Count(), 1u);
    EXPECT_EQ(p.UiTargetAt(*p.take), nullptr);
    // A point away from the buttons, which the full-size backdrop would catch if hiding left its
    // raycast target on.
    EXPECT_EQ(PointerRouter::FindUiTarget(p.test->scene(), {100.0f, 100.0f}), nullptr);
  }
}

TEST(RewardPopup, BuildsUpBackdropFirstThenEachWidgetInTurnWithAnOvershoot) {
  Popups p(Kind::LevelUp);
  p.popup->Show();
  EXPECT_TRUE(p.popup->baseContainer->raycastTarget);                        // catches touches from the start
  p.test->Step(7);                                                           // about half the fade
  // 0.8 * 7 / 15 is about 0.37; an eased fade would miss this by more than the tolerance at most
  // points of its curve.
  EXPECT_NEAR(p.popup->baseContainer->color.a, 0.8f * 7.0f / 15.0f, 0.03f);  // linear
  EXPECT_EQ(glm::vec3(p.popup->baseContainer->color), glm::vec3(0.0f));

  // Frame by frame: when each widget starts to grow, when it settles at 1, how far it goes.
  constexpr int kNone = -1;
  // Marks a moment not yet seen. Each time below is written just once, at the first frame that
  // meets its condition.
  int fadeEnd = kNone;
  std::vector<int> firstGrown(5, kNone), settled(5, kNone);
  std::vector<float> largest(5, 0.0f);
  // Counting goes on from the seven frames already run, so `frame` is the number of frames since
  // Show. 120 frames are 2 s, well beyond the 75 the chain needs.
  for (int frame = 8; frame <= 120; ++frame) {
    p.test->Step();
    if (fadeEnd == kNone && p.popup->baseContainer->color.a >= 0.8f) fadeEnd = frame;
    const std::vector<float> scales = p.Scales();
    for (size_t i = 0; i < 5; ++i) {
      if (firstGrown[i] == kNone && scales[i] > 0.0f) firstGrown[i] = frame;
      // An overshooting widget passes 1 on its way up, so the scale alone is not enough; its tween
      // must be over as well.
      if (settled[i] == kNone && scales[i] == 1.0f &&
          !p.engine().Tweens().IsTweeningTarget(p.ChainWidget(i)->GetGameObject()))
        settled[i] = frame;
      largest[i] = std::max(largest[i], scales[i]);
    }
  }
  // 0.25 s at 60 frames a second is 15 frames.
  EXPECT_NEAR(fadeEnd, 15, 1);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE("widget " + std::to_string(i));
    // The first widget waits for the fade, each later one for the widget before it.
    const int before = i == 0 ? fadeEnd : settled[i - 1];
    ASSERT_NE(firstGrown[i], kNone);
    EXPECT_GE(firstGrown[i], before + 1);  // only once the step before has completed
    EXPECT_LE(firstGrown[i], before + 2);
    // 0.2 s is 12 frames, and the first growth is seen one frame into the step, which leaves 11.
    EXPECT_NEAR(settled[i] - firstGrown[i], 11, 1);  // 0.2 s
    EXPECT_GT(largest[i], 1.05f);                    // out-back overshoots
  }
  // 75 frames, with a wider tolerance because each hand-over between steps can add a frame.
  EXPECT_NEAR(settled[4], kBuildUp * 60.0f, 6.0f);
  EXPECT_TRUE(p.LooksShown());
}

TEST(RewardPopup, OffersFiveAndFifteenTimesTheHighestPriceAsDollarTexts) {
  for (const KindCase& c : kBothPopups) {
    SCOPED_TRACE(c.name);
    Popups p(c.kind);
    p.popup->Show();
    // 0.25 + 4 * 0.2 - 0.05 = 1.0 s, just before the button row starts at 1.05 s.
    p.test->StepSeconds(kFade + 4.0f * kStep - 0.05f);
    EXPECT_EQ(p.popup->takeMoneyText->GetText(), "");  // filled when the buttons step starts
    p.BuildUp();
    EXPECT_EQ(p.popup->takeMoneyText->GetText(), "$" + FormatBigAmount(BigAmount(1000)));
    EXPECT_EQ(p.popup->rewardVideoText->GetText(), "$" + FormatBigAmount(BigAmount(3000)));
    EXPECT_EQ(p.popup->takeMoneyText->GetText().front(), '$');
  }
}

TEST(RewardPopup, TitlesShowTheLevelReadAtTheTitleStepOrKeepTheSceneText) {
  struct Case {
    const char* name;
    Kind kind;
    float raiseAfter;  // seconds after Show at which the level goes from 3 to 4; < 0: never
    std::string title;
  };
  // The title is the third widget, so its step starts at 0.25 + 2 * 0.2 = 0.65 s. The cases raise
  // the level at 0 s, 0.55 s and 0.75 s: the first two are in time for "Level 5!", while the last
  // finds level 3 already written as "Level 4!".
  const Case cases[] = {
      {"raised by the press that opened it", Kind::LevelUp, 0.0f, "Level 5!"},
      {"raised before the title step", Kind::LevelUp, kFade + 1.5f * kStep, "Level 5!"},
      {"raised after the title step began", Kind::LevelUp, kFade + 2.5f * kStep, "Level 4!"},
      {"welcome-back keeps its text", Kind::WelcomeBack, 0.0f, "Welcome back!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Popups p(c.kind);
    p.levels->level = 3;
    p.popup->Show();
    // With 0 no frame runs between Show and the raise, as when the level goes up in the same press
    // that opened the popup.
    if (c.raiseAfter > 0.0f) p.test->StepSeconds(c.raiseAfter);
    p.levels->level = 4;
    p.BuildUp();
    EXPECT_EQ(p.popup->TitleText()->GetText(), c.title);
  }
}

TEST(RewardPopup, TakingTheRewardHidesAtOnceAndPaysTheRewardOfTheClickWithoutSound) {
  Popups p(Kind::LevelUp);
  p.popup->Show();
  p.BuildUp();
  ASSERT_EQ(p.UiTargetAt(*p.take), &p.take->GetGameObject());
  // The text on the button still comes from 200, but the payment must use the new price: 5 * 300 =
  // 1500.
  p.levels->highestVehiclePrice = BigAmount(300);  // read again at the click
  const BigAmount before = p.wallet->GetCoins();
  const size_t sounds = p.Sounds();
  EXPECT_TRUE(p.take->Click());
  // Checked before any frame runs, so hiding is immediate and has no closing animation.
  EXPECT_TRUE(p.LooksHidden());
  EXPECT_EQ(p.wallet->GetCoins(), before + BigAmount(1500));
  EXPECT_EQ(p.Sounds(), sounds);
  EXPECT_EQ(p.UiTargetAt(*p.take), nullptr);
}

// Claims the reward in the last step, while a tween on the button row is still running and the
// buttons can already be hit. A chain left alive would go on growing the row after Hide, and the
// next showing would then offer its buttons too early.
TEST(RewardPopup, AClaimWhileTheButtonsGrowStopsTheChainSoTheNextShowingBuildsUpAgain) {
  Popups p(Kind::LevelUp);
  p.popup->Show();
  // 1.05 s is when the last step begins, so 1.11 s is a few frames into its 12.
  p.test->StepSeconds(kFade + 4.0f * kStep + 0.06f);  // the button row is growing
  ASSERT_GT(p.Scale(p.popup->buttonsContainer.Get()), 0.0f);
  ASSERT_LT(p.Scale(p.popup->buttonsContainer.Get()), 1.0f);
  ASSERT_EQ(p.UiTargetAt(*p.take), &p.take->GetGameObject());
  EXPECT_TRUE(p.take->Click());
  // Long enough for a surviving tween to finish and show up as a widget with a scale above 0.
  p.test->StepSeconds(kBuildUp);
  EXPECT_TRUE(p.LooksHidden());  // nothing grows under the hidden panel
  // Where a player taps the button of a fully built popup.
  p.popup->EditorShow();
  // Measured with the popup fully shown, so the point stays valid while the row is at scale 0.
  const glm::vec2 tapAt = p.take->GetGameObject().GetComponent<RectTransform>()->GetDrawnRect().Center();
  p.popup->Hide();

  // The next level-up: the buttons cannot be pressed before the last step has begun, and then
  // show the amount of this showing.
  p.levels->highestVehiclePrice = BigAmount(400);
  p.popup->Show();
  // Goes frame by frame up to 1.0 s, 0.05 s short of the last step, and checks each frame so that
  // even a short flash of the buttons would fail.
  for (float at = 0.0f; at < kFade + 4.0f * kStep - 0.05f; at += 1.0f / 60.0f) {
    p.test->Step();
    ASSERT_EQ(p.Scale(p.popup->buttonsContainer.Get()), 0.0f) << at;
    ASSERT_NE(PointerRouter::FindUiTarget(p.test->scene(), tapAt), &p.take->GetGameObject()) << at;
  }
  p.BuildUp();
  EXPECT_TRUE(p.LooksShown());
  // 5 * 400 = 2000: the text is filled again on each showing and does not keep the 1000 of the
  // claimed one.
  EXPECT_EQ(p.popup->takeMoneyText->GetText(), "$" + FormatBigAmount(BigAmount(2000)));
}

TEST(RewardPopup, VideoPaysFifteenTimesOnlyWhenWatchedAndNothingWithoutTheKit) {
  struct Case {
    const char* name;
    Kit kit;
    RewardedAnswer answer;
    bool paid;
  };
  const Case cases[] = {
      {"kit absent", Kit::Absent, RewardedAnswer::Succeed, false},
      {"video watched", Kit::Present, RewardedAnswer::Succeed, true},
      {"video failed", Kit::Present, RewardedAnswer::Fail, false},
  };
  for (const KindCase& popupKind : kBothPopups)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(popupKind.name) + ", " + c.name);
      Popups p(popupKind.kind, c.kit);
      // The answer has to be chosen before the click that sends the request.
      if (p.kit != nullptr) p.kit->SetRewardedAnswer(c.answer);
      p.popup->Show();
      p.BuildUp();
      const BigAmount before = p.wallet->GetCoins();
      EXPECT_TRUE(p.video->Click());
      p.test->Step(3);  // the kit answers from a later frame
      if (p.kit != nullptr) {
        EXPECT_EQ(p.kit->Record().rewardedRequests, 1);
      }
      // 15 * 200 = 3000, and the popup closes with the clip at index 4, unlike plain taking, which
      // is silent.
      if (c.paid) {
        EXPECT_EQ(p.wallet->GetCoins(), before + BigAmount(3000));
        EXPECT_TRUE(p.LooksHidden());
        ASSERT_EQ(p.Sounds(), 1u);
        EXPECT_EQ(p.engine().Audio().Played().back().clip, "clip4");
        continue;
      }
      // Nothing changed: both choices are still there and the plain reward still pays.
      EXPECT_EQ(p.wallet->GetCoins(), before);
      EXPECT_TRUE(p.LooksShown());
      EXPECT_EQ(p.Sounds(), 0u);
      // A failed or impossible video must leave the popup in working order, so the same showing is
      // then used to take 5 * 200 = 1000.
      EXPECT_TRUE(p.take->Click());
      EXPECT_EQ(p.wallet->GetCoins(), before + BigAmount(1000));
      EXPECT_TRUE(p.LooksHidden());
    }
}

TEST(RewardPopup, VideoAnswerAfterThePopupIsGonePaysNothing) {
  Popups p(Kind::LevelUp, Kit::Present);
  // With Hold the kit keeps the request open until Complete is called, which lets the popup
  // disappear while the video is still running.
  p.kit->SetRewardedAnswer(RewardedAnswer::Hold);
  p.popup->Show();
  p.BuildUp();
  p.video->Click();
  const BigAmount before = p.wallet->GetCoins();
  p.test->scene().Destroy(p.popup->GetGameObject());
  // Lets the destruction take effect before the answer is given.
  p.test->Step();
  // True means there was still an open request to answer, so the checks below do test a late
  // answer.
  EXPECT_TRUE(p.kit->Complete(true));
  p.test->Step(2);
  // The success was recorded by the kit, yet wallet and sounds stay as they were because the popup
  // that asked no longer exists.
  EXPECT_EQ(p.kit->Record().rewardedAnswers, std::vector<bool>{true});
  EXPECT_EQ(p.wallet->GetCoins(), before);
  EXPECT_EQ(p.Sounds(), 0u);
}

TEST(RewardPopup, EditorShowGivesTheShownLookAtOnceWithoutFillingTexts) {
  Popups p(Kind::LevelUp);
  p.popup->TitleText()->SetText("Preview");
  p.popup->EditorShow();
  EXPECT_TRUE(p.LooksShown());
  // The look is set directly. With no tweens left over, Hide below has nothing running that could
  // undo it.
  EXPECT_EQ(p.engine().Tweens().Count(), 0u);
  EXPECT_EQ(p.popup->TitleText()->GetText(), "Preview");
  // The amounts are written by the chain's button step, which this shortcut does not run.
  EXPECT_EQ(p.popup->takeMoneyText->GetText(), "");
  p.popup->Hide();
  EXPECT_TRUE(p.LooksHidden());
}

TEST(WelcomeBackPopup, ShowsFromTheSecondLaunchOnAndMarksTheFirst) {
  struct Case {
    const char* name;
    std::function<void(PreferenceStore&)> profile;
    bool shows;
  };
  // The popup opens when the stored number is not 0. A missing key and a text value both count as
  // 0, so they are treated as a first launch.
  const Case cases[] = {
      {"first launch (no key)", nullptr, false},
      {"key 0", [](PreferenceStore& s) { s.SetInt(WelcomeBackPopup::kFirstWelcomeBackKey, 0); }, false},
      {"key 1", [](PreferenceStore& s) { s.SetInt(WelcomeBackPopup::kFirstWelcomeBackKey, 1); }, true},
      {"key 7", [](PreferenceStore& s) { s.SetInt(WelcomeBackPopup::kFirstWelcomeBackKey, 7); }, true},
      {"unreadable key (text)",
       [](PreferenceStore& s) { s.SetString(WelcomeBackPopup::kFirstWelcomeBackKey, "yes"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Popups p(Kind::WelcomeBack, Kit::Absent, c.profile);
    // Show is not called here; if the popup appears, its own start opened it.
    p.BuildUp();
    EXPECT_EQ(p.LooksShown(), c.shows);
    EXPECT_EQ(p.LooksHidden(), !c.shows);
    // Holds in every case, the text one included: reading a number other than the default 0 means
    // the launch left a usable mark for the next one.
    EXPECT_NE(p.engine().Prefs().GetInt(WelcomeBackPopup::kFirstWelcomeBackKey, 0), 0);
  }
}

// Sets the key that makes the welcome-back popup open by itself and shows that the level-up popup
// does not share that rule; it waits for Show.
TEST(LevelUpPopup, DoesNothingAtStartWhateverTheWelcomeBackKey) {
  Popups p(Kind::LevelUp, Kit::Absent,
           [](PreferenceStore& s) { s.SetInt(WelcomeBackPopup::kFirstWelcomeBackKey, 1); });
  p.BuildUp();
  EXPECT_TRUE(p.LooksHidden());
}

}  // namespace
}  // namespace bd
