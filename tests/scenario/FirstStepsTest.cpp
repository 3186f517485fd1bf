// A new player's first steps in the real Main scene, driven through taps: the one-time hints
// (buy a car, tap a car, press UP) and a relaunch that shows none of them again, the "+N" and
// the counter's punch on a payout, the ring under a tap that moves nothing, the demo kit
// keeping its adverts away early on, and what a level-up announces and marks in the shop.
#include <gtest/gtest.h>

#include <memory>

#include "actions/PayoutPopups.h"
#include "actions/TapRing.h"
#include "boot/MainScene.h"
#include "boot/WorldBuilder.h"
#include "core/AmountNotation.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/publisher/DemoPublisherKit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/ScrollRect.h"
#include "support/CarPurchase.h"
#include "support/GameTuning.h"
#include "support/ScenarioLaunch.h"
#include "ui/CarScrollView.h"
#include "ui/FirstStepsHints.h"
#include "ui/LevelUpPopup.h"
#include "ui/LevelUpUnlocks.h"
#include "ui/NewCardMarks.h"
#include "ui/WelcomeBackPopup.h"
#include "world/CarsEarningsManager.h"

namespace bd {
namespace {

using Step = FirstStepsHints::Step;

// One launch of the game on a profile that outlives it, optionally with the demo kit.
class Launch : public test::ScenarioLaunch {
 public:
  explicit Launch(PreferenceStore& profile, bool demoKit = false)
      : ScenarioLaunch({.profile = &profile,
                        .kit = demoKit ? std::make_unique<DemoPublisherKit>() : nullptr,
                        .beforeScenes = [](Engine& engine) { AttachDemoKit(engine); },
                        .firstFrames = 2}),
        demo(dynamic_cast<DemoPublisherKit*>(engine->Kit())) {}

  FirstStepsHints& hints() { return *scene().FindFirst<FirstStepsHints>(); }
  CarScrollView& Shop(int t) {
    return *scene().Find("CarShop" + std::to_string(t))->GetComponent<CarScrollView>();
  }
  GameObject& CarsParent() { return *scene().Find("CarsParent0"); }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
  void TapAt(glm::vec2 screen) { ScenarioLaunch::Tap(screen); }
  void Tap(const GameObject& widget) { TapAt(WidgetCentre(widget)); }
  // A tap on the car nearest the drop of the first belt.
  void TapACar() {
    const Transform* best = nullptr;
    for (const Transform* car : CarsParent().GetTransform().Children())
      if (best == nullptr || car->Position().z > best->Position().z) best = car;
    ASSERT_NE(best, nullptr) << "no car on the belt";
    TapAt(glm::vec2(Camera::Main(scene())->WorldToScreenPoint(best->Position())));
  }
  // Purchases fill the bar until the level-up button can be pressed.
  void FillTheBar() {
    MoneyManager::instance->IncreaseCoins(1'000'000);
    for (int i = 0; i < 200 && LevelManager::instance->progressionPercent < 1.0f; ++i)
      test::BuyCarLevel(*engine, tuning, i % 2);
    Frames(2);
  }
  Button& UpButton() { return *scene().Find("LevelUpButton")->GetComponent<Button>(); }

  DemoPublisherKit* demo = nullptr;  // the launch's demo kit, if it has one

 private:
  // The demo kit holds its adverts back until the first level-up, and draws on the engine.
  static void AttachDemoKit(Engine& engine) {
    auto* kit = dynamic_cast<DemoPublisherKit*>(engine.Kit());
    if (kit == nullptr) return;
    kit->SetLevelledUpProbe([] { return LevelManager::instance && LevelManager::instance->GetLevel() > 0; });
    kit->Attach(engine);
  }
};

TEST(FirstSteps, AFirstLaunchShowsEachHintOnceAsItsStepComesAndARelaunchShowsNone) {
  auto profile = PreferenceStore::CreateInMemory();
  {
    Launch game(*profile);
    FirstStepsHints& hints = game.hints();
    EXPECT_EQ(hints.Showing(), Step::BuyCar);
    EXPECT_EQ(game.scene().Find("HintText")->GetComponent<Text>()->GetText(), "buy a car");
    // The hint points at the first card's purchase button, from its left.
    Button& buy = *game.Shop(0).GetCard(0)->GetPurchaseButton();
    const Rect target = buy.GetGameObject().GetComponent<RectTransform>()->GetDrawnRect();
    const Rect pointer = game.scene().Find("HintPointer")->GetComponent<RectTransform>()->GetDrawnRect();
    EXPECT_LT(pointer.max.x, target.min.x + 1.0f);
    EXPECT_GT(pointer.max.x, target.min.x - 60.0f);
    EXPECT_GT(pointer.Center().y, target.min.y);
    EXPECT_LT(pointer.Center().y, target.max.y);

    game.Tap(buy.GetGameObject());
    EXPECT_TRUE(hints.IsDone(Step::BuyCar));
    EXPECT_EQ(profile->GetInt(FirstStepsHints::kBuyCarKey), 1);
    EXPECT_NE(hints.Showing(), Step::BuyCar) << "gone once done";
    game.Seconds(5.0f);  // the first car appears on the belt
    ASSERT_GT(game.CarsParent().GetTransform().ChildCount(), 0);
    EXPECT_EQ(hints.Showing(), Step::TapCar);
    EXPECT_EQ(game.scene().Find("HintText")->GetComponent<Text>()->GetText(), "tap a car");

    game.TapACar();
    EXPECT_TRUE(hints.IsDone(Step::TapCar));
    EXPECT_EQ(hints.Showing(), Step::None) << "nothing to do until the bar is full";
    game.FillTheBar();
    EXPECT_EQ(hints.Showing(), Step::LevelUp);
    EXPECT_EQ(game.scene().Find("HintText")->GetComponent<Text>()->GetText(), "press UP");
    game.Tap(game.UpButton().GetGameObject());
    EXPECT_EQ(LevelManager::instance->GetLevel(), 1);
    EXPECT_EQ(hints.Showing(), Step::None);
    EXPECT_EQ(hints.Appeared(), (std::vector<Step>{Step::BuyCar, Step::TapCar, Step::LevelUp}));
    EXPECT_EQ(profile->GetInt(FirstStepsHints::kLevelUpKey), 1);
  }
  // A returning player, even with a full bar and no car on the belt, sees no hint again.
  {
    Launch game(*profile);
    game.scene().FindFirst<WelcomeBackPopup>()->GetReward();
    game.FillTheBar();
    game.Seconds(6.0f);
    EXPECT_TRUE(game.hints().Appeared().empty());
    EXPECT_FALSE(game.hints().bubble->GetGameObject().ActiveSelf());
  }
}

TEST(FirstSteps, APlayerWhoStoppedHalfwayIsShownOnlyTheStepsLeft) {
  auto profile = PreferenceStore::CreateInMemory();
  {
    Launch game(*profile);
    game.Tap(game.Shop(0).GetCard(0)->GetPurchaseButton()->GetGameObject());
  }
  Launch game(*profile);
  game.Seconds(2.0f);
  EXPECT_TRUE(game.hints().Appeared().empty()) << "no hint over the welcome-back popup";
  game.scene().FindFirst<WelcomeBackPopup>()->GetReward();
  game.Seconds(4.0f);
  EXPECT_EQ(game.hints().Appeared(), std::vector<Step>{Step::TapCar});
}

TEST(FirstSteps, NoHintsWithoutTheSwitchAndForAPlayerWhoAlreadyOwnsACar) {
  auto owner = PreferenceStore::CreateInMemory();
  owner->SetInt("CarLevel" + test::LoadGameTuning().treadmills[0].cars[0], 3);
  owner->SetInt("GeneralLevel", 2);
  Launch game(*owner);
  game.Seconds(5.0f);
  EXPECT_TRUE(game.hints().Appeared().empty());

  auto fresh = PreferenceStore::CreateInMemory();
  test::ScenarioLaunch clean(
      {.profile = fresh.get(), .seed = 0, .settings = {.screenshotDir = {}, .hints = false}});
  EXPECT_EQ(clean.scene().FindFirst<FirstStepsHints>(), nullptr);
  EXPECT_EQ(clean.scene().Find("HintCanvas"), nullptr);
}

TEST(Payout, AFallingCarShowsItsCoinsRisingInTheAmountNotationAndPunchesTheCounter) {
  auto profile = PreferenceStore::CreateInMemory();
  profile->SetInt("CarLevel" + test::LoadGameTuning().treadmills[0].cars[0], 5);
  Launch game(*profile);
  game.Seconds(6.0f);
  ASSERT_GT(game.CarsParent().GetTransform().ChildCount(), 0);
  PayoutPopups& popups = *PayoutPopups::INSTANCE;
  GameObject& counter = *game.scene().Find("CoinCounter");
  EXPECT_FLOAT_EQ(counter.GetTransform().localScale.x, 1.0f);

  // A car past the end of the belt drops into the catch volume.
  const int64_t paidBefore = CarsEarningsManager::INSTANCE->coinsPaidOut;
  Transform& car = *game.CarsParent().GetTransform().Children().front();
  const float halfLength = game.tuning.world.beltLength * 0.5f;
  car.SetPosition(glm::vec3(TreadmillX(game.tuning.world, 0), -6.0f, halfLength + 2.0f));
  int frames = 0;
  while (CarsEarningsManager::INSTANCE->coinsPaidOut == paidBefore && frames++ < 30) game.Frames(1);
  const int64_t paid = CarsEarningsManager::INSTANCE->coinsPaidOut - paidBefore;
  ASSERT_GT(paid, 0);
  EXPECT_EQ(popups.shown, 1);
  const Text* label = nullptr;
  for (size_t i = 0; i < popups.labels.size() && label == nullptr; ++i) label = popups.LiveFace(i);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), "+" + FormatAmount(static_cast<int32_t>(paid)));

  // It rises from above the shop and fades; the counter grows a little and settles back.
  const glm::vec2 start = label->GetGameObject().GetComponentInParent<RectTransform>()->anchoredPosition;
  game.Frames(6);
  EXPECT_GT(counter.GetTransform().localScale.x, 1.05f);
  const RectTransform& rect = *popups.labels.front().rect;
  EXPECT_GT(rect.anchoredPosition.y, start.y);
  EXPECT_GE(rect.anchoredPosition.y, 720.0f) << "clear of the shop panel";
  game.Seconds(PayoutPopups::kRiseSeconds);
  EXPECT_FLOAT_EQ(counter.GetTransform().localScale.x, 1.0f);
  EXPECT_FALSE(rect.GetGameObject().ActiveSelf());
}

TEST(TapFeedback, ATapOnTheWorldShowsARingEvenWhenItShovesNothingAndAButtonShowsNone) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile);
  TapRing& ring = *game.scene().FindFirst<TapRing>();
  const glm::vec2 emptyBelt =
      glm::vec2(Camera::Main(game.scene())
                    ->WorldToScreenPoint(glm::vec3(TreadmillX(game.tuning.world, 0), 0.0f, 0.0f)));
  game.engine->GetInput().FeedPointerDown(emptyBelt);
  game.Frames(1);
  EXPECT_TRUE(ring.IsShowing());
  EXPECT_EQ(ring.shown, 1);
  const RectTransform& rect = *ring.ring;
  const Canvas& canvas = *game.scene().Find("Canvas")->GetComponent<Canvas>();
  EXPECT_NEAR(rect.anchoredPosition.x, canvas.ScreenToCanvas(emptyBelt).x, 1.0f);
  game.engine->GetInput().FeedPointerUp(emptyBelt);
  game.Seconds(TapRing::kSeconds + 0.1f);
  EXPECT_FALSE(ring.IsShowing());

  game.Tap(*game.scene().Find("CarsTabButton"));
  EXPECT_EQ(ring.shown, 1) << "the tab answers by itself";
}

TEST(DemoKitInTheGame, AFreshPlayersFirstPurchasesAndMovesBringNoInterstitial) {
  auto profile = PreferenceStore::CreateInMemory();
  Launch game(*profile, true);
  game.Tap(game.Shop(0).GetCard(0)->GetPurchaseButton()->GetGameObject());
  game.Seconds(1.5f);
  game.Tap(*game.scene().Find("NextTreadmillButton"));
  game.Seconds(1.5f);
  game.Tap(*game.scene().Find("PreviousTreadmillButton"));
  EXPECT_EQ(game.demo->Showing(), DemoAdvert::None);
  EXPECT_EQ(game.demo->Record().interstitialsShown, 0);
  EXPECT_EQ(game.demo->Record().interstitialsSkipped, 3) << "asked for, as before, and held back";
}

TEST(LevelUpNews, TheLevelUpPopupShowsTheCardItOpenedAndTheShopMarksItUntilSeen) {
  auto profile = PreferenceStore::CreateInMemory();
  profile->SetInt("GeneralLevel", 3);  // the next level-up opens card 4 of the first shop
  Launch game(*profile);
  game.FillTheBar();
  game.Tap(game.UpButton().GetGameObject());
  ASSERT_EQ(LevelManager::instance->GetLevel(), 4);
  LevelUpUnlocks& news = *game.scene().FindFirst<LevelUpUnlocks>();
  ASSERT_EQ(news.Shown().cards.size(), 1u);
  EXPECT_EQ(news.Shown().cards[0].treadmill, 0);
  EXPECT_EQ(news.Shown().cards[0].card, 4);
  EXPECT_FALSE(news.Shown().treadmill.has_value());
  CarUiContainer& card = *game.Shop(0).GetCard(4);
  EXPECT_TRUE(news.newCar->ActiveSelf());
  EXPECT_FALSE(news.defaultCar->ActiveSelf());
  EXPECT_EQ(news.newCarName->GetText(), card.carNameText->GetText());
  EXPECT_EQ(news.newCarPicture->sprite, card.carImage->sprite);

  // Marked new while scrolled out of sight; seen once it has been in view for a second.
  NewCardMarks& marks = *game.scene().FindFirst<NewCardMarks>();
  game.scene().FindFirst<LevelUpPopup>()->GetReward();
  game.Seconds(2.0f);
  EXPECT_TRUE(marks.IsNew(0, 4));
  EXPECT_TRUE(card.newBadge->ActiveSelf());
  EXPECT_EQ(profile->GetInt(NewCardMarks::NewKey(0, 4)), 1);
  ScrollRect& list = *game.scene().Find("CarShop0")->GetComponent<ScrollRect>();
  list.SetScrollOffset(list.MaxScrollOffset() * 0.5f);
  game.Seconds(NewCardMarks::kSeenSeconds + 0.2f);
  EXPECT_FALSE(marks.IsNew(0, 4));
  EXPECT_FALSE(card.newBadge->ActiveSelf());
  EXPECT_EQ(profile->GetInt(NewCardMarks::NewKey(0, 4)), 0);
}

TEST(LevelUpNews, EveryTenthLevelAlsoAnnouncesANewTreadmill) {
  const std::vector<int> cards(5, 10);
  struct Case {
    int32_t level;  // reached, from 0
    std::vector<std::pair<int, int>> cards;
    std::optional<int> treadmill;
  };
  const Case cases[] = {
      {1, {}, std::nullopt},         // level 2 as shown: the first cards are open from the start
      {4, {{0, 4}}, std::nullopt},   // level 5
      {9, {{0, 9}}, 1},              // level 10: treadmill 1 opens
      {13, {}, std::nullopt},        // its first four cards came with it
      {14, {{1, 4}}, std::nullopt},  // level 15
      {39, {{3, 9}}, 4},             // level 40: the last treadmill
      {49, {{4, 9}}, std::nullopt},  // level 50: no sixth treadmill
      {60, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const LevelUnlocks unlocks = UnlocksAtLevel(c.level, cards);
    std::vector<std::pair<int, int>> got;
    for (const LevelUnlocks::Card& card : unlocks.cards) got.emplace_back(card.treadmill, card.card);
    EXPECT_EQ(got, c.cards);
    EXPECT_EQ(unlocks.treadmill, c.treadmill);
  }

  auto profile = PreferenceStore::CreateInMemory();
  profile->SetInt("GeneralLevel", 8);
  Launch game(*profile);
  game.FillTheBar();
  game.Tap(game.UpButton().GetGameObject());
  LevelUpUnlocks& news = *game.scene().FindFirst<LevelUpUnlocks>();
  EXPECT_TRUE(news.newTreadmill->ActiveSelf());
  EXPECT_TRUE(game.scene().FindFirst<NewCardMarks>()->IsNew(1, 0)) << "the new treadmill's cards are new";
}

}  // namespace
}  // namespace bd
