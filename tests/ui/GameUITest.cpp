/*
 * Checks the treadmill arrows and coin texts twice, first on a small hand-built scene and then on
 * the real main scene. In the hand-built scene, a click goes through the button to GameUI, which
 * changes its index, sets both arrows, raises a move event, plays a sound and asks for an
 * interstitial; listeners snapshot the state in the middle of that chain so the order can be
 * checked. The main scene tests drive the same screen with taps and keys, and follow the effect to
 * the camera and the lock panel. In both, at least one frame must run after building, because the
 * start methods do part of the wiring.
 */
#include "ui/GameUI.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "actions/SoundManager.h"
#include "boot/GameAssets.h"
#include "boot/MainScene.h"
#include "boot/WorldBuilder.h"
#include "core/GameEventListener.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Camera.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectTransform.h"
#include "support/TestEngine.h"
#include "ui/TreadmillLockManager.h"

namespace bd {
namespace {

// What a move listener saw when the event reached it.
struct MoveSeen {
  // The value the event carried, which is the index after the move: the first click on the next
  // arrow gives 1.
  int32_t index;
  // Both arrow flags are read inside the listener, so they show whether the arrows were already
  // set for the new index when the event was raised.
  bool nextUsable;
  bool previousUsable;
  // Number of sounds played by the time the listener ran. Zero on the first move means the sound
  // comes after the event.
  size_t soundsBefore;
  int interstitialsBefore;
};

// A wallet, a sound manager with clips named by index, two coin texts, the two arrows and
// listeners that note every move, optionally with a scripted publisher kit.
class GameUIRig {
 public:
  // Builds everything in dependency order: services first, then the engine that takes them over,
  // then clips from that engine's assets, then the scene. The callbacks hold `this` and references
  // to members, so a rig has to stay where it was built.
  explicit GameUIRig(bool withKit) {
    EngineServices services;
    if (withKit) {
      auto owned = std::make_unique<ScriptedPublisherKit>();
      // The raw pointer is taken before ownership moves into the services; afterwards the engine
      // side owns the kit and this is just a way to read its record.
      kit = owned.get();
      services.publisherKit = std::move(owned);
    }
    test = std::make_unique<test::TestEngine>(std::move(services));
    // Each clip is 441 samples at 44100 Hz, or 10 ms. Naming a clip after its position lets a test
    // tell from the played name which index was asked for.
    for (int i = 0; i < 5; ++i)
      clips.push_back(&(*test)->GetAssets().GetOrCreate<AudioClip>(
          "clip" + std::to_string(i), "clip" + std::to_string(i), std::vector<float>(441, 0.1f), 44100));
    test->Build([&](Scene& scene) {
      GameObject& sound = scene.CreateObject("Sound");
      auto& manager = sound.AddComponent<SoundManager>();
      manager.sfxSource.emplace_back(&scene.CreateObject("Voice", &sound).AddComponent<AudioSource>());
      manager.sfx = clips;

      GameObject& screen = scene.CreateObject("GameScreen");
      ui = &screen.AddComponent<GameUI>();
      for (const char* name : {"CoinText", "ShopCoinText"})
        texts.push_back(&scene.CreateObject(name, &screen).AddComponent<Text>());
      // Two texts are registered so that a balance change which updated just the first one would
      // fail.
      for (Text* text : texts) ui->coinTexts.emplace_back(text);
      next = &scene.CreateObject("Next", &screen).AddComponent<Button>();
      previous = &scene.CreateObject("Previous", &screen).AddComponent<Button>();
      ui->nextTreadmillButton = next;
      ui->previousTreadmillButton = previous;
      ui->nextTreadmillButtonClickedEvent = &nextEvent;
      ui->previousTreadmillButtonClickedEvent = &previousEvent;

      GameObject& listeners = scene.CreateObject("Listeners");
      // GameUI does not watch the wallet itself here; the balance reaches it through this
      // listener, which calls UpdateCoinTexts whenever moneyUpdated is raised.
      listeners.AddComponent<GameEventListener>(
          &moneyUpdated, std::vector<EventResponse>{Respond<GameUI>(ui, &GameUI::UpdateCoinTexts)});
      listeners.AddComponent<GameEventListener>(&nextEvent, std::vector<EventResponse>{Note(nextSeen)});
      listeners.AddComponent<GameEventListener>(&previousEvent,
                                                std::vector<EventResponse>{Note(previousSeen)});
      wallet = &scene.CreateObject("Wallet").AddComponent<MoneyManager>();
      wallet->moneyUpdatedEvent = &moneyUpdated;
    });
    // Runs the starts, among them the wallet's first announcement, so the rig is ready to use when
    // the constructor returns.
    test->Step();
  }

  // Makes a response that appends one snapshot to `seen` for each raise. It keeps a reference to
  // the vector, so pass a member of the rig and not a local.
  EventResponse Note(std::vector<MoveSeen>& seen) {
    return [this, &seen](const EventArgs* args) {
      const auto* typed = dynamic_cast<const TypeArgs<int32_t>*>(args);
      // A failed ASSERT leaves just this lambda, not the test; the missing entry then shows up in
      // the size or index checks.
      ASSERT_NE(typed, nullptr);
      seen.push_back(MoveSeen{typed->value, next->GetInteractable(), previous->GetInteractable(),
                              (*test)->Audio().Played().size(),
                              kit != nullptr ? kit->Record().interstitialsShown : 0});
    };
  }
  // Counts plays of the clip at index 2, the one a treadmill move uses, and ignores other sounds.
  int NavigationSounds() const {
    int count = 0;
    for (const PlayedSound& played : (*test)->Audio().Played()) count += played.clip == "clip2" ? 1 : 0;
    return count;
  }

  // Event assets outlive the engine, as the application's do.
  GameEvent moneyUpdated, nextEvent, previousEvent;
  // Declared before `test`, so they are destroyed after the engine whose listeners write into
  // them.
  std::vector<MoveSeen> nextSeen, previousSeen;
  std::vector<const AudioClip*> clips;
  // Not owned, and null when the rig was built without a kit.
  ScriptedPublisherKit* kit = nullptr;
  // Members are destroyed in reverse order, so the engine goes before the events and records
  // declared above it. Keep it below them.
  std::unique_ptr<test::TestEngine> test;
  GameUI* ui = nullptr;
  std::vector<Text*> texts;
  Button* next = nullptr;
  Button* previous = nullptr;
  MoneyManager* wallet = nullptr;
};

TEST(GameUI, EveryCoinTextFollowsEveryBalanceChangeAndReturnsToScaleOne) {
  GameUIRig rig(false);
  for (Text* text : rig.texts) EXPECT_EQ(text->GetText(), "100");  // the wallet's start announcement

  struct Case {
    int32_t change;
    const char* shown;
  };
  // Changes add up from the starting 100: 100 + 900 = 1000, then + 1,499,000 = 1,500,000, then -
  // 1,499,990 = 10, then - 10 = 0. The cases depend on their order, and cover both suffixes, plain
  // digits and an empty wallet.
  const Case cases[] = {{900, "1.00k"}, {1'499'000, "1.50m"}, {-1'499'990, "10"}, {-10, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Starts from a wrong scale on purpose; if it stayed at 1 the scale check below would pass
    // without UpdateCoinTexts resetting anything.
    for (Text* text : rig.texts) text->GetTransform().localScale = glm::vec3(1.4f);  // a punch in flight
    // No frame runs before the checks, so text and scale must be updated within this call.
    rig.wallet->IncreaseCoins(c.change);
    for (Text* text : rig.texts) {
      EXPECT_EQ(text->GetText(), c.shown);
      EXPECT_EQ(text->GetTransform().localScale, glm::vec3(1.0f));
    }
  }
}

TEST(GameUI, ArrowsWalkTheIndexFromZeroToFourAndBackWithTheEndsDisabled) {
  GameUIRig rig(false);
  EXPECT_FALSE(rig.previous->IsInteractable());
  EXPECT_TRUE(rig.next->IsInteractable());

  for (int32_t expected = 1; expected <= 4; ++expected) {
    SCOPED_TRACE(expected);
    EXPECT_TRUE(rig.next->Click());
    EXPECT_EQ(rig.ui->currentTreadmillButtonIndex, expected);
    // At 4 the next arrow switches itself off, while the previous arrow is usable from the first
    // step on.
    EXPECT_EQ(rig.next->IsInteractable(), expected < 4);
    EXPECT_TRUE(rig.previous->IsInteractable());
  }
  EXPECT_FALSE(rig.next->Click());  // the right end
  // Calling the callback directly gets round the disabled button, so this shows that the callback
  // itself refuses to go past 4.
  rig.ui->NextTreadmillButtonClickedCallback();
  EXPECT_EQ(rig.ui->currentTreadmillButtonIndex, 4);

  for (int32_t expected = 3; expected >= 0; --expected) {
    SCOPED_TRACE(expected);
    EXPECT_TRUE(rig.previous->Click());
    EXPECT_EQ(rig.ui->currentTreadmillButtonIndex, expected);
    EXPECT_EQ(rig.previous->IsInteractable(), expected > 0);
    EXPECT_TRUE(rig.next->IsInteractable());
  }
  EXPECT_FALSE(rig.previous->Click());  // the left end

  auto indices = [](const std::vector<MoveSeen>& seen) {
    std::vector<int32_t> values;
    for (const MoveSeen& move : seen) values.push_back(move.index);
    return values;
  };
  // Exactly four entries: neither the refused click nor the direct call at the right end raised an
  // event.
  EXPECT_EQ(indices(rig.nextSeen), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(indices(rig.previousSeen), (std::vector<int32_t>{3, 2, 1, 0}));
  // Four moves right and four back make 8 sounds; the refused ones at the ends are silent.
  EXPECT_EQ(rig.NavigationSounds(), 8);
}

// The listener's snapshot stands for the moment of the raise, and the record after the click for
// the end of the move. Comparing the two gives the order: arrows before the event, sound and
// interstitial after it.
TEST(GameUI, AMoveSetsTheArrowsThenRaisesThenSoundsThenAsksForAnInterstitial) {
  GameUIRig rig(true);
  ASSERT_TRUE(rig.next->Click());
  ASSERT_EQ(rig.nextSeen.size(), 1u);
  const MoveSeen& seen = rig.nextSeen[0];
  EXPECT_TRUE(seen.nextUsable);
  EXPECT_TRUE(seen.previousUsable);  // already configured for index 1
  EXPECT_EQ(seen.soundsBefore, 0u);
  EXPECT_EQ(seen.interstitialsBefore, 0);
  ASSERT_EQ((*rig.test)->Audio().Played().size(), 1u);
  EXPECT_EQ((*rig.test)->Audio().Played()[0].clip, "clip2");
  EXPECT_EQ(rig.kit->Record().interstitialsShown, 1);
}

TEST(GameUI, WithAKitReportsTheStartOnceAndKeepsInterstitialsFifteenSecondsApart) {
  GameUIRig rig(true);
  // Extra frames give a repeated start report the chance to appear, so the count of 1 means once
  // and not just once so far.
  rig.test->Step(30);
  EXPECT_EQ(rig.kit->Record().gameStartedReports, 1);
  EXPECT_EQ(rig.kit->Record().gameStartedLevels, std::vector<int32_t>{0});  // the start's level
  EXPECT_FLOAT_EQ(rig.kit->InterstitialInterval(), 15.0f);

  rig.next->Click();  // the first one always shows
  // 14 s is inside the 15 s interval, so this click still moves but its interstitial is counted as
  // skipped.
  rig.test->StepSeconds(14.0f);
  rig.next->Click();
  EXPECT_EQ(rig.kit->Record().interstitialsShown, 1);
  EXPECT_EQ(rig.kit->Record().interstitialsSkipped, 1);
  // 14 + 1.5 = 15.5 s since the one that was shown. The skipped request must not restart the
  // interval, or the next would come after just 1.5 s and be skipped as well.
  rig.test->StepSeconds(1.5f);
  rig.previous->Click();
  EXPECT_EQ(rig.kit->Record().interstitialsShown, 2);
}

TEST(GameUI, WithoutAKitArrowsStillMoveRaiseAndSound) {
  GameUIRig rig(false);
  EXPECT_TRUE(rig.next->Click());
  EXPECT_TRUE(rig.previous->Click());
  EXPECT_EQ(rig.ui->currentTreadmillButtonIndex, 0);
  // One entry on each side: the moves raise their events even though there is no kit to ask.
  EXPECT_EQ(rig.nextSeen.size(), 1u);
  EXPECT_EQ(rig.previousSeen.size(), 1u);
  EXPECT_EQ(rig.NavigationSounds(), 2);
}

// The game screen of the real Main scene, driven through taps, keys and button presses.
class MainSceneGameScreen : public ::testing::Test {
 protected:
  // Loads the tuning, registers the scenes and loads the main one, in that order. A failed ASSERT
  // here ends SetUp and gtest then skips the test body.
  void SetUp() override {
    auto loaded = LoadTuning(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    tuning = *loaded;
    RegisterGameScenes(test.engine(), tuning);
    test->Scenes().Load(kMainSceneName);
    test.Step(2);  // the load at the end of the first frame, the starts in the second
    ASSERT_EQ(test.scene().Name(), kMainSceneName);
  }

  GameObject& Find(const char* name) {
    GameObject* found = test.scene().Find(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  Button& Arrow(const char* name) { return *Find(name).GetComponent<Button>(); }
  GameObject& LockPanel() {
    // Inactive objects are not found by name; the lock manager holds it.
    return *test.scene().FindFirst<TreadmillLockManager>()->lockPanel;
  }
  float CameraX() { return Find("MainCamera").GetTransform().Position().x; }
  // A player's tap on a widget: down on one frame, up on the next.
  void Tap(const char* name) { test.Tap(Find(name).GetComponent<RectTransform>()->GetDrawnRect().Center()); }
  // A frame runs between key down and key up, so the game sees one press for each call and five
  // calls count as five presses.
  void PressKey(Key key) {
    test->GetInput().FeedKeyDown(key);
    test.Step();
    test->GetInput().FeedKeyUp(key);
  }

  // Declared before the engine so that it outlives the scenes registered with it.
  Tuning tuning;
  test::TestEngine test;
};

TEST_F(MainSceneGameScreen, CoinCounterShowsTheBalanceFromTheFirstFrameAndAfterChanges) {
  Text& counter = *Find("CoinText").GetComponent<Text>();
  EXPECT_EQ(counter.GetText(), "100");
  // The counter is read right after this call with no frame in between, so the change has to reach
  // the text through events at once.
  MoneyManager::instance->IncreaseCoins(900);
  EXPECT_EQ(counter.GetText(), "1.00k");
  EXPECT_EQ(Find("Coins").GetComponent<Text>()->GetText(), "1.00k");  // the developer overlay's readout
}

TEST_F(MainSceneGameScreen, TappedArrowsSlideTheCameraAndShowTheLockPanelOverLockedTreadmills) {
  const float start = CameraX();
  // Camera positions are compared with TreadmillX from the loaded tuning, so changing the spacing
  // there does not break these tests.
  EXPECT_FLOAT_EQ(start, TreadmillX(tuning.world, 0));
  // The next treadmill lies to the screen's right, where ">" points, so it slides in from there.
  const Camera* view = Camera::Main(test.scene());
  ASSERT_NE(view, nullptr);
  EXPECT_GT(view->WorldToScreenPoint(glm::vec3(TreadmillX(tuning.world, 1), 0.0f, 0.0f)).x,
            view->ViewportSize().x);
  EXPECT_FALSE(Arrow("PreviousTreadmillButton").IsInteractable());
  EXPECT_FALSE(LockPanel().ActiveSelf());

  Tap("NextTreadmillButton");
  EXPECT_EQ(test->Audio().Played().back().clip, "navigation");
  EXPECT_TRUE(LockPanel().ActiveSelf());
  // The text gives the level at which treadmill 1 opens, on the scale the player sees.
  EXPECT_EQ(test.scene().FindFirst<TreadmillLockManager>()->lockText->GetText(), "Level 10");
  const float treadmill1 = TreadmillX(tuning.world, 1);
  // Distances are compared without sign because world x need not grow towards the right of the
  // screen. The camera must have left the start and not yet reached the goal.
  EXPECT_GT(std::abs(CameraX() - start), 0.0f);
  EXPECT_LT(std::abs(CameraX() - start), std::abs(treadmill1 - start));  // still sliding
  // One second is longer than the slide, so the camera has come to rest exactly on the treadmill.
  test.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(CameraX(), TreadmillX(tuning.world, 1));

  Tap("PreviousTreadmillButton");
  test.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(CameraX(), start);
  EXPECT_FALSE(LockPanel().ActiveSelf());
}

// The lock is judged when a move happens, not when the level changes, so a panel already on screen
// stays until the player moves away and back.
TEST_F(MainSceneGameScreen, ReachingTheLevelHidesThePanelOnlyAtTheNextMove) {
  LevelManager& levels = *LevelManager::instance;
  // Levels count from 0 and are shown one higher, so eight raises give 9 on screen, one short of
  // the 10 that treadmill 1 asks for.
  for (int i = 0; i < 8; ++i) levels.IncreaseLevel();  // level 8, shown as 9
  Button& next = Arrow("NextTreadmillButton");
  Button& previous = Arrow("PreviousTreadmillButton");
  ASSERT_TRUE(next.Click());
  EXPECT_TRUE(LockPanel().ActiveSelf());

  levels.IncreaseLevel();  // shown as 10: treadmill 1 opens
  test.Step();
  EXPECT_TRUE(LockPanel().ActiveSelf());
  // Going back and forth raises two moves, and the second judges treadmill 1 again at the new
  // level.
  ASSERT_TRUE(previous.Click());
  ASSERT_TRUE(next.Click());
  EXPECT_FALSE(LockPanel().ActiveSelf());
  ASSERT_TRUE(next.Click());  // treadmill 2 opens at 20
  EXPECT_TRUE(LockPanel().ActiveSelf());
}

// Keys and arrows are separate paths: keys move the camera without touching GameUI's index, so no
// move event is raised and the lock panel stays as it was.
TEST_F(MainSceneGameScreen, ArrowKeysMoveOnlyTheCameraAndGoPastTheLastTreadmill) {
  for (int i = 0; i < 5; ++i) PressKey(Key::Right);
  test.StepSeconds(1.0f);
  // Five presses from treadmill 0 reach position 5, one past the last index of 4 that the
  // on-screen arrows allow.
  EXPECT_FLOAT_EQ(CameraX(), TreadmillX(tuning.world, 5));
  EXPECT_EQ(test.scene().FindFirst<GameUI>()->currentTreadmillButtonIndex, 0);
  EXPECT_FALSE(LockPanel().ActiveSelf());
  EXPECT_FALSE(Arrow("PreviousTreadmillButton").IsInteractable());

  // One step back from 5 gives 4, so the camera really was at 5 and had not been counting presses
  // beyond a limit.
  PressKey(Key::Left);
  test.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(CameraX(), TreadmillX(tuning.world, 4));
}

}  // namespace
}  // namespace bd
