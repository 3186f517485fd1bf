// A new player's first minutes as they see them, drawn under the offscreen GL driver at
// 540 x 960 with the hints on: each hint beside its target, the ring under a tap, the "+N" of
// a payout, the level-up popup with the card it opened and "New treadmill!", and the "NEW"
// mark in the shop. The pictures are saved for people to look at (BELTDROP_PICTURES or
// beltdrop-pictures in the temp folder).
#include <gtest/gtest.h>

#include "actions/PayoutPopups.h"
#include "boot/WorldBuilder.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/ScrollRect.h"
#include "support/CarPurchase.h"
#include "support/GameTuning.h"
#include "support/PictureGame.h"
#include "ui/CarScrollView.h"
#include "ui/FirstStepsHints.h"
#include "ui/LevelUpPopup.h"
#include "world/CarsEarningsManager.h"

namespace bd {
namespace {

using test::PictureGame;
using test::PixelBox;

bool IsHintYellow(glm::u8vec4 c) { return c.r > 220 && c.g > 180 && c.b < 120; }
bool IsPayoutGold(glm::u8vec4 c) { return c.r > 220 && c.g > 170 && c.b < 110; }

class FirstStepsPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = PictureGame::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    profile = PreferenceStore::CreateInMemory();
    tuning = test::LoadGameTuning();
  }
  std::unique_ptr<PictureGame> Start() {
    PictureGame::Options options;
    options.hints = true;
    return std::make_unique<PictureGame>(*profile, tuning, std::move(options));
  }
  // The picture pixel of a world point.
  static glm::ivec2 PixelOf(PictureGame& game, glm::vec3 world) {
    const glm::vec3 screen = Camera::Main(game.scene())->WorldToScreenPoint(world);
    return {static_cast<int>(screen.x), game.Size().y - static_cast<int>(screen.y)};
  }
  static PixelBox Around(glm::ivec2 at, int half) {
    return PixelBox{at - glm::ivec2(half), at + glm::ivec2(half)};
  }
  // The pill of the hint, with its label, and the arrow beside it.
  static void ExpectHint(PictureGame& game, const char* what) {
    SCOPED_TRACE(what);
    const PixelBox pill = game.BoxOf("HintBubble");
    EXPECT_GT(game.Count(pill, test::IsWhitish), 300) << "the label reads in white on the dark pill";
    EXPECT_GT(game.Count(game.BoxOf("HintPointer"), IsHintYellow), 300) << "the arrow";
  }
  void FillTheBar(PictureGame& game) {
    MoneyManager::instance->IncreaseCoins(1'000'000);
    for (int i = 0; i < 200 && LevelManager::instance->progressionPercent < 1.0f; ++i)
      test::BuyCarLevel(game.engine(), tuning, i % 2);
  }

  std::unique_ptr<PreferenceStore> profile;
  Tuning tuning;
};

TEST_F(FirstStepsPictures, ShowEachHintTheTapRingAndThePayout) {
  auto game = Start();
  game->Frames(30);
  game->Save("hint-buy-car");
  ExpectHint(*game, "buy a car");
  const PixelBox buy =
      game->BoxOf(game->scene().FindFirst<CarScrollView>()->GetCard(0)->GetPurchaseButton()->GetGameObject());
  EXPECT_LE(game->BoxOf("HintPointer").max.x, buy.min.x + 2) << "the arrow stops at the button";

  game->Tap(buy.Center());
  game->Seconds(5.0f);
  game->Save("hint-tap-car");
  ExpectHint(*game, "tap a car");

  // The ring where the finger lands: white around the tap point, a few frames in.
  GameObject& cars = *game->scene().Find("CarsParent0");
  ASSERT_GT(cars.GetTransform().ChildCount(), 0);
  const glm::ivec2 onCar = PixelOf(*game, cars.GetTransform().Children().front()->Position());
  game->engine().GetInput().FeedPointerDown(glm::vec2(onCar.x + 0.5f, game->Size().y - onCar.y - 0.5f));
  game->Frames(4);
  game->Save("tap-ring");
  EXPECT_GT(game->Count(Around(onCar, 40), test::IsWhitish), 120)
      << "the ring at " << onCar.x << "," << onCar.y;
  game->engine().GetInput().FeedPointerUp(glm::vec2(onCar.x + 0.5f, game->Size().y - onCar.y - 0.5f));
  game->Frames(30);
  EXPECT_FALSE(game->scene().Find("HintBubble") != nullptr) << "the tap hint is gone once a car was tapped";

  // A car over the drop falls in: its coins rise in gold over the belt's near end.
  Transform& car = *cars.GetTransform().Children().front();
  car.SetPosition(glm::vec3(TreadmillX(tuning.world, 0), -6.0f, tuning.world.beltLength * 0.5f + 2.0f));
  const int64_t before = CarsEarningsManager::INSTANCE->coinsPaidOut;
  for (int i = 0; i < 30 && CarsEarningsManager::INSTANCE->coinsPaidOut == before; ++i) game->Frames(1);
  ASSERT_GT(CarsEarningsManager::INSTANCE->coinsPaidOut, before);
  game->Frames(12);
  game->Save("payout-plus");
  const PayoutPopups& popups = *PayoutPopups::INSTANCE;
  EXPECT_GT(game->Count(game->BoxOf(popups.labels.front().rect->GetGameObject()), IsPayoutGold), 200);

  FillTheBar(*game);
  game->Frames(10);
  game->Save("hint-level-up");
  ExpectHint(*game, "press UP");
  EXPECT_LT(game->BoxOf("LevelUpButton").max.y, game->BoxOf("HintPointer").min.y + 4) << "under the button";
}

TEST_F(FirstStepsPictures, ShowTheLevelUpNewsAndTheNewMarkInTheShop) {
  profile->SetInt("GeneralLevel", 3);  // the next level-up opens the fifth card
  auto game = Start();
  game->Frames(10);
  FillTheBar(*game);
  game->Frames(2);
  game->TapWidget("LevelUpButton");
  game->Seconds(game->scene().FindFirst<LevelUpPopup>()->BuildUpSeconds() + 0.4f);
  game->Save("levelup-new-car");
  // The new card's picture in its paint, and its name in white under it.
  EXPECT_GT(game->Count(game->BoxOf("NamePill"), test::IsWhitish), 200);
  EXPECT_GT(game->Count(game->BoxOf("Picture"), [](glm::u8vec4 c) { return !test::IsGreyish(c, 60); }), 2000);

  game->scene().FindFirst<LevelUpPopup>()->GetReward();
  ScrollRect& list = *game->scene().Find("CarShop0")->GetComponent<ScrollRect>();
  list.SetScrollOffset(list.MaxScrollOffset() * 0.5f);
  game->Frames(6);
  game->Save("shop-new-card");
  GameObject& badge = *game->scene().FindFirst<CarScrollView>()->GetCard(4)->newBadge;
  ASSERT_TRUE(badge.ActiveSelf());
  EXPECT_GT(game->Count(game->BoxOf(badge), test::IsWhitish), 60) << "\"NEW\" on the card";
}

TEST_F(FirstStepsPictures, ShowANewTreadmillOnTheTenthLevel) {
  profile->SetInt("GeneralLevel", 8);
  auto game = Start();
  game->Frames(10);
  FillTheBar(*game);
  game->Frames(2);
  game->TapWidget("LevelUpButton");
  game->Seconds(game->scene().FindFirst<LevelUpPopup>()->BuildUpSeconds() + 0.4f);
  game->Save("levelup-new-treadmill");
  EXPECT_GT(game->Count(game->BoxOf("NewTreadmill"), test::IsWhitish), 300) << "\"New treadmill!\"";
}

}  // namespace
}  // namespace bd
