/*
 * Runs DemoPublisherKit inside a test engine and plays both the game and the player. KitScene
 * hands the kit to the engine as a service, attaches it and builds a small game whose button and
 * collider count the input they get. The tests ask for adverts, advance time by stepping the
 * engine, tap the centres of the overlay's buttons, and then compare the answers, the kit's record
 * and the game's counters. The kit belongs to the engine, so the raw pointer in KitScene is good
 * only while that engine lives.
 */
#include "engine/publisher/DemoPublisherKit.h"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectTransform.h"
#include "support/BorrowedStore.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

// The waits below are derived from this, so a changed length needs no other edits. Where a wait
// must pass the end of the countdown, 0.05 s is usually added, which is three frames at 1/60 s.
constexpr float kVideoSeconds = 1.0f;

// Counts presses on its collider and the S key as the game would see them.
class GameSide : public Component {
 public:
  // Reached through the pointer router's dispatch, whereas the counters in Update poll the input
  // state. The overlay has to hold back both routes, so each has its own count.
  void OnPointerDown() override { ++worldPresses; }
  void Update() override {
    if (GetEngine().GetInput().KeyDown(Key::S)) ++keys;
    if (GetEngine().GetInput().PointerDownThisFrame()) ++pointerDowns;
  }
  int worldPresses = 0;
  int keys = 0;
  int pointerDowns = 0;
};

// Sets `kit` as well as returning the services, so the test can still reach the kit after the
// engine has become its owner.
EngineServices WithDemoKit(DemoPublisherKit*& kit) {
  auto owned = std::make_unique<DemoPublisherKit>(std::set<std::string, std::less<>>{"music"});
  // Taken before the move below, which leaves `owned` null.
  kit = owned.get();
  kit->SetVideoSeconds(kVideoSeconds);
  EngineServices services;
  services.publisherKit = std::move(owned);
  return services;
}

// A game under the overlay: a full-screen button on the game's canvas and, behind it, a
// collider the camera looks at, both counting what reaches them.
struct KitScene {
  // With `attach` false the kit is still the engine's service and still gets its ticks, but it has
  // no engine to put an overlay in.
  explicit KitScene(bool attach = true) : engine(WithDemoKit(kit)) {
    if (attach) kit->Attach(engine.engine());
    PhysicsWorld::Of(engine.engine());
    PointerRouter::Install(engine.engine());
    engine.Build([&](Scene& scene) {
      GameObject& canvas = scene.CreateObject("GameCanvas");
      canvas.AddComponent<Canvas>();
      GameObject& buttonObject = scene.CreateObject("GameButton", &canvas);
      buttonObject.AddComponent<RectTransform>().StretchToParent();
      buttonObject.AddComponent<Image>();
      gameButton = &buttonObject.AddComponent<Button>();
      // The callback keeps `this`, so a KitScene has to stay where it was built and must not be
      // copied or moved.
      gameButton->onClick.Add([this] { ++gameClicks; });

      GameObject& camera = scene.CreateObject("Camera");
      camera.tag = Camera::kMainCameraTag;
      camera.GetTransform().localPosition = {0.0f, 20.0f, 0.0f};
      // Pitched 90 degrees to look straight down from a height of 20 at the wide ground box, so
      // that a tap near the corner of the screen still hits the collider.
      camera.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
      camera.AddComponent<Camera>();
      GameObject& ground = scene.CreateObject("Ground");
      ground.AddComponent<BoxCollider>().size = {200.0f, 1.0f, 200.0f};
      game = &ground.AddComponent<GameSide>();
    });
    // One frame runs before the test body, so each test starts from a scene that has already been
    // updated.
    engine.Step();
  }

  // Gives a point that can be passed straight to Tap, because at canvas scale 1 canvas units and
  // screen pixels are the same. The button must exist: callers dereference the kit's pointer,
  // which is null when no such button is up.
  static glm::vec2 Centre(const Button& button) {
    return button.GetGameObject().GetComponent<RectTransform>()->GetDrawnRect().Center();  // canvas scale 1
  }
  void Tap(glm::vec2 screen) { engine.Tap(screen); }
  // Adds to a list rather than setting a flag, so a second answer to one request or answers in the
  // wrong order show up in the comparison.
  void Ask() {
    kit->ShowRewardedVideo([this](bool success) { answers.push_back(success); });
  }

  // Must stay declared before `engine`. Members are initialised in declaration order, and building
  // the engine writes this pointer through WithDemoKit; declared after it, the null default would
  // overwrite the pointer.
  DemoPublisherKit* kit = nullptr;
  TestEngine engine;
  Button* gameButton = nullptr;
  GameSide* game = nullptr;
  int gameClicks = 0;
  std::vector<bool> answers;
};

// Follows one video through its whole life: asked for, counting down, claimable, claimed, gone.
TEST(DemoPublisherKit, ShowsAVideoAboveTheGameAndAnswersSuccessOnceClaimed) {
  KitScene game;
  game.Ask();
  EXPECT_TRUE(game.answers.empty());  // never from inside the call
  ASSERT_NE(game.kit->Overlay(), nullptr);
  EXPECT_EQ(game.kit->Showing(), DemoAdvert::RewardedVideo);
  EXPECT_EQ(game.kit->Overlay()->GetComponent<Canvas>()->sortingOrder,
            DemoPublisherKit::kOverlaySortingOrder);
  // The button exists from the start and is merely inactive, so its pointer can be used before the
  // countdown ends.
  ASSERT_NE(game.kit->ClaimButton(), nullptr);
  EXPECT_FALSE(
      game.kit->ClaimButton()->GetGameObject().ActiveInHierarchy());  // not before the countdown ends

  game.engine.StepSeconds(kVideoSeconds * 0.5f);
  EXPECT_FALSE(game.kit->CanClaim());
  // Half of the 1 s video is left, give or take 0.05 s because time moves in whole frames.
  EXPECT_NEAR(game.kit->SecondsLeft(), kVideoSeconds * 0.5f, 0.05f);
  // Brings the total to 1.05 s, just past the end of the countdown.
  game.engine.StepSeconds(kVideoSeconds * 0.5f + 0.05f);
  ASSERT_TRUE(game.kit->CanClaim());
  EXPECT_TRUE(game.kit->ClaimButton()->GetGameObject().ActiveInHierarchy());

  game.Tap(KitScene::Centre(*game.kit->ClaimButton()));
  EXPECT_EQ(game.answers, std::vector<bool>{true});
  EXPECT_EQ(game.kit->Showing(), DemoAdvert::None);
  EXPECT_EQ(game.kit->Overlay(), nullptr);
  // Looks in the scene as well as asking the kit, since a kit that forgot its pointer but left the
  // object behind would pass the check above.
  EXPECT_EQ(game.engine.scene().Find(DemoPublisherKit::kOverlayName), nullptr);
  EXPECT_EQ(game.kit->Record().rewardedRequests, 1);
  EXPECT_EQ(game.kit->Record().rewardedAnswers, std::vector<bool>{true});
  // The game's button fills the screen under the claim button, so a press that leaked through
  // would have counted here.
  EXPECT_EQ(game.gameClicks, 0);
}

TEST(DemoPublisherKit, TheCloseButtonAnswersFailure) {
  KitScene game;
  game.Ask();
  // Five frames are about 0.08 s of a 1 s video: closing does not have to wait for the countdown.
  game.engine.Step(5);
  game.Tap(KitScene::Centre(*game.kit->CloseButton()));
  EXPECT_EQ(game.answers, std::vector<bool>{false});
  EXPECT_EQ(game.kit->Showing(), DemoAdvert::None);
  // Goes well past the 1 s countdown, so a timer left running after the close would have given a
  // second answer by now.
  game.engine.StepSeconds(2.0f);
  EXPECT_EQ(game.answers.size(), 1u);  // exactly one answer
}

TEST(DemoPublisherKit, TouchesAndKeysOnTheOverlayNeverReachTheGame) {
  KitScene game;
  const glm::vec2 corner(60.0f, 60.0f);  // on the backdrop, over the game's button and world
  // Proves first that this spot reaches both the button and the collider. Without it, counts that
  // stay unchanged later would show nothing.
  game.Tap(corner);
  ASSERT_EQ(game.gameClicks, 1);
  ASSERT_EQ(game.game->worldPresses, 1);

  game.Ask();
  game.Tap(corner);
  // An inactive button still has a rectangle to aim at; the tap lands on the overlay around it.
  game.Tap(KitScene::Centre(*game.kit->ClaimButton()));  // hidden still: nothing there to press
  // The key stays down across a whole step, so GameSide's Update runs while the press is fresh and
  // would count it if the overlay let it through.
  game.engine->GetInput().FeedKeyDown(Key::S);
  game.engine.Step();
  game.engine->GetInput().FeedKeyUp(Key::S);
  EXPECT_EQ(game.gameClicks, 1);
  EXPECT_EQ(game.game->worldPresses, 1);
  EXPECT_EQ(game.game->keys, 0);
  // The one press is the tap made before the overlay came up; the two taps since were hidden from
  // polling too.
  EXPECT_EQ(game.game->pointerDowns, 1);
  EXPECT_TRUE(game.answers.empty());

  game.engine.StepSeconds(kVideoSeconds);
  game.Tap(KitScene::Centre(*game.kit->ClaimButton()));
  EXPECT_EQ(game.answers, std::vector<bool>{true});
  EXPECT_EQ(game.gameClicks, 1);  // the claim press stayed on the overlay

  game.Tap(corner);  // the overlay is gone: the game has its touches back
  EXPECT_EQ(game.gameClicks, 2);
  EXPECT_EQ(game.game->worldPresses, 2);
}

TEST(DemoPublisherKit, VideosAskedForWhileOneShowsWaitTheirTurn) {
  KitScene game;
  game.Ask();
  game.Ask();
  // The video on screen counts as pending until it is answered, so two requests give 2 rather than
  // 1.
  EXPECT_EQ(game.kit->PendingRewarded(), 2);
  // No step follows the tap, yet the next video is expected at once: closing one opens the next
  // within the frames of the tap itself.
  game.Tap(KitScene::Centre(*game.kit->CloseButton()));
  EXPECT_EQ(game.answers, std::vector<bool>{false});
  ASSERT_EQ(game.kit->Showing(), DemoAdvert::RewardedVideo);  // the second one now
  // Each video gets a countdown of its own, so the second is not claimable on time the first had
  // used.
  EXPECT_FALSE(game.kit->CanClaim());
  game.engine.StepSeconds(kVideoSeconds + 0.05f);
  game.Tap(KitScene::Centre(*game.kit->ClaimButton()));
  EXPECT_EQ(game.answers, (std::vector<bool>{false, true}));
  EXPECT_EQ(game.kit->PendingRewarded(), 0);
}

TEST(DemoPublisherKit, AnInterstitialClosesByItselfAndKeepsTheMinimumInterval) {
  KitScene game;
  // No rules of the kit's own: the game's interval alone paces them.
  game.kit->SetInterstitialRules({.sessionGraceSeconds = 0.0f,
                                  .minIntervalSeconds = 0.0f,
                                  .tapQuietSeconds = 0.0f,
                                  .waitForFirstLevelUp = false});
  // With the kit's own rules at zero, these 10 s are what refuses the second request.
  game.kit->SetInterstitialInterval(10.0f);
  EXPECT_TRUE(game.kit->ShowInterstitial());
  EXPECT_EQ(game.kit->Showing(), DemoAdvert::Interstitial);
  // An interstitial offers no reward, so there is no claim button at all, not even a hidden one.
  EXPECT_EQ(game.kit->ClaimButton(), nullptr);
  game.engine.StepSeconds(DemoPublisherKit::kDefaultInterstitialSeconds + 0.1f);
  EXPECT_EQ(game.kit->Showing(), DemoAdvert::None);
  EXPECT_EQ(game.engine.scene().Find(DemoPublisherKit::kOverlayName), nullptr);

  EXPECT_FALSE(game.kit->ShowInterstitial());  // within 10 s of the last one
  // 8 s alone is short of the 10 s interval, so the time the first advert spent on screen has to
  // count: the interval runs from its opening, not its closing.
  game.engine.StepSeconds(8.0f);
  EXPECT_TRUE(game.kit->ShowInterstitial());
  EXPECT_EQ(game.kit->Record().interstitialsShown, 2);
  // The refused request is counted as skipped and does not restart the interval.
  EXPECT_EQ(game.kit->Record().interstitialsSkipped, 1);

  // A video asked for meanwhile shows once the interstitial has closed.
  game.Ask();
  // The video waits in the queue and does not cut the running advert short.
  EXPECT_EQ(game.kit->Showing(), DemoAdvert::Interstitial);
  game.engine.StepSeconds(DemoPublisherKit::kDefaultInterstitialSeconds + 0.1f);
  EXPECT_EQ(game.kit->Showing(), DemoAdvert::RewardedVideo);
  EXPECT_FALSE(game.kit->ShowInterstitial());  // never over a video
}

// The kit's own rules in a running game: the session's grace, the player's first session,
// the interval, and a finger on the screen or a burst of taps.
TEST(DemoPublisherKit, ShowsInterstitialsOnlyWhenItsRulesAllow) {
  KitScene game;
  bool levelledUp = false;
  // The kit calls the probe when it judges, so changing the local variable below is enough to
  // change the verdict. The variable is captured by reference and must outlive those calls.
  game.kit->SetLevelledUpProbe([&] { return levelledUp; });
  // The fields left out keep their defaults, so the wait for the first level-up and the quiet time
  // between taps still apply.
  game.kit->SetInterstitialRules({.sessionGraceSeconds = 3.0f, .minIntervalSeconds = 4.0f});
  game.kit->SetInterstitialInterval(1.0f);  // the game's own interval is shorter: the kit's holds
  ASSERT_TRUE(game.kit->FirstSession());
  // Attaching counts the session: the stored number goes from nothing to 1, which is what makes
  // this the first one.
  EXPECT_EQ(game.engine->Prefs().GetInt(DemoPublisherKit::kSessionsKey), 1);

  // The missing level-up would also refuse an advert here. The grace is judged first, so its
  // verdict is the one given until 3 s have passed.
  EXPECT_EQ(game.kit->JudgeNow(), InterstitialVerdict::SessionGrace);
  EXPECT_FALSE(game.kit->ShowInterstitial());
  game.engine.StepSeconds(3.1f);
  EXPECT_EQ(game.kit->JudgeNow(), InterstitialVerdict::BeforeFirstLevelUp);
  levelledUp = true;
  ASSERT_EQ(game.kit->JudgeNow(), InterstitialVerdict::Show);

  // A finger held on the screen; then two taps in a row, half a second apart.
  game.engine->GetInput().FeedPointerDown({60.0f, 60.0f});
  // The fed press takes effect in this step; no release has been fed, so the finger counts as
  // down.
  game.engine.Step();
  EXPECT_EQ(game.kit->JudgeNow(), InterstitialVerdict::FingerDown);
  EXPECT_FALSE(game.kit->ShowInterstitial());
  game.engine->GetInput().FeedPointerUp({60.0f, 60.0f});
  game.engine.Step();
  game.engine.StepSeconds(0.5f);
  // The gap is measured between the last two presses, here a little over half a second, and not
  // from the last press to now.
  game.Tap({60.0f, 60.0f});
  EXPECT_EQ(game.kit->JudgeNow(), InterstitialVerdict::Tapping);
  // A calm tap, well after the one before it, may bring one.
  game.engine.StepSeconds(1.5f);
  // This press comes more than 1.5 s after the one before, so the gap is long enough although the
  // tap has only just happened.
  game.Tap({60.0f, 60.0f});
  EXPECT_TRUE(game.kit->ShowInterstitial());
  game.engine.StepSeconds(DemoPublisherKit::kDefaultInterstitialSeconds + 0.1f);
  EXPECT_EQ(game.kit->JudgeNow(), InterstitialVerdict::TooSoon);
  // The verdict just above was still TooSoon; two more seconds take the time since the first
  // advert opened past the kit's 4 s, four times what the game asked for.
  game.engine.StepSeconds(2.0f);
  EXPECT_TRUE(game.kit->ShowInterstitial());
  EXPECT_EQ(game.kit->Record().interstitialsShown, 2);
  ASSERT_EQ(game.kit->Record().interstitialTimes.size(), 2u);
  EXPECT_GE(game.kit->Record().interstitialTimes[1] - game.kit->Record().interstitialTimes[0], 4.0);
}

// Works without KitScene: the test owns the kit and ticks it by hand, so the engine never runs a
// frame.
TEST(DemoPublisherKit, ASecondSessionNeedsNoLevelUpButStillItsGrace) {
  auto store = PreferenceStore::CreateInMemory();
  // Must be written before Attach, which reads the count, adds one and stores 2.
  store->SetInt(DemoPublisherKit::kSessionsKey, 1);  // a session before this one
  DemoPublisherKit kit;
  EngineServices services;
  // The engine gets a borrowed view while the test keeps the store, so it can read back what the
  // kit wrote. The store is declared before the engine and so outlives it.
  services.prefs = test::BorrowedStore::Of(*store);
  Engine engine(std::move(services));
  kit.SetInterstitialRules({.sessionGraceSeconds = 2.0f});
  kit.Attach(engine);
  EXPECT_FALSE(kit.FirstSession());
  EXPECT_EQ(store->GetInt(DemoPublisherKit::kSessionsKey), 2);
  EXPECT_EQ(kit.JudgeNow(), InterstitialVerdict::SessionGrace);
  // 2.5 s is past the 2 s grace. No level-up was ever reported, so Show proves that the rule is
  // dropped after the first session.
  kit.Tick(2.5f);
  EXPECT_EQ(kit.JudgeNow(), InterstitialVerdict::Show);
}

TEST(DemoPublisherKit, TheOverlaySurvivesASceneLoad) {
  KitScene game;
  game.engine->Scenes().Register("Other", [](Scene&) {});
  game.Ask();
  game.engine->Scenes().Load("Other");
  // The load takes effect during this step, so the new scene is checked only afterwards.
  game.engine.Step();
  ASSERT_EQ(game.engine.scene().Name(), "Other");
  ASSERT_NE(game.kit->Overlay(), nullptr);
  // The overlay must belong to the scene now running; one left in the old scene would have gone
  // with it, and the request would never be claimed.
  EXPECT_EQ(&game.kit->Overlay()->GetScene(), &game.engine.scene());
  game.engine.StepSeconds(kVideoSeconds + 0.05f);
  game.Tap(KitScene::Centre(*game.kit->ClaimButton()));
  EXPECT_EQ(game.answers, std::vector<bool>{true});
}

TEST(DemoPublisherKit, AVideoWithNowhereToShowFailsAtTheNextTick) {
  KitScene game(false);  // never attached to the engine
  game.Ask();
  EXPECT_TRUE(game.answers.empty());
  // Having nowhere to show is answered like a closed video, so the caller always hears back, but
  // still from a tick and not from the call.
  game.engine.Step();
  EXPECT_EQ(game.answers, std::vector<bool>{false});

  KitScene lost;  // an overlay someone else took down counts as closed
  lost.Ask();
  // Goes behind the kit's back. The kit has to notice in its next tick that the object is gone and
  // answer the request that was showing.
  lost.engine.scene().Destroy(*lost.kit->Overlay());
  lost.engine.Step();
  EXPECT_EQ(lost.answers, std::vector<bool>{false});
  EXPECT_EQ(lost.kit->Showing(), DemoAdvert::None);
}

TEST(DemoPublisherKit, AnswersSampleQueriesAndRecordsTheStartReport) {
  KitScene game;
  EXPECT_TRUE(game.kit->IsInSample("music"));
  EXPECT_FALSE(game.kit->IsInSample("controle"));
  game.kit->ReportGameStarted(3);
  // Queries are recorded in the order they were asked, whether the answer was yes or no.
  EXPECT_EQ(game.kit->Record().sampleQueries, (std::vector<std::string>{"music", "controle"}));
  EXPECT_EQ(game.kit->Record().gameStartedReports, 1);
  EXPECT_EQ(game.kit->Record().gameStartedLevels, std::vector<int32_t>{3});
}

}  // namespace
}  // namespace bd
