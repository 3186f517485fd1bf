// The game screen as a player sees it, drawn under the offscreen GL driver at 540 x 960:
// the belt with its cars, the coin counter, the level bar, the arrows' states and the lock
// panel of a treadmill not yet open. The pictures are saved for people to look at
// (BELTDROP_PICTURES or beltdrop-pictures in the temp folder).
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "support/GameTuning.h"
#include "support/PictureGame.h"

namespace bd {
namespace {

using test::PictureGame;
using test::PixelBox;

using test::LoadGameTuning;

// The belt's body colour and the car paint stand apart from rails, floor and sky.
bool IsBeltGrey(glm::u8vec4 c) { return test::IsGreyish(c, 30) && c.r > 25 && c.r < 140; }
bool IsCarPaint(glm::u8vec4 c) { return c.r > 150 && c.g < 140 && c.r > c.g + 70 && c.r > c.b + 50; }

class GameScreenPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = PictureGame::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    profile = PreferenceStore::CreateInMemory();
    tuning = LoadGameTuning();
  }
  std::unique_ptr<PictureGame> Start() {
    return std::make_unique<PictureGame>(*profile, tuning, PictureGame::Options{});
  }
  std::unique_ptr<PreferenceStore> profile;
  Tuning tuning;
};

TEST_F(GameScreenPictures, ShowTheBeltWithItsCarsUnderTheCounterAndTheLevelBar) {
  // Five levels of the first model: its cars spawn and ride the belt in view.
  profile->SetInt("CarLevel" + tuning.cars.front().name, 5);
  auto game = Start();
  game->Seconds(12.0f);
  game->Save("game-screen");

  // The belt runs down the middle of the screen, from under the level bar to the drop; the
  // cars ride it, most of them near its far end, where they drive to.
  const glm::ivec2 size = game->Size();
  const PixelBox middle{{size.x * 3 / 10, size.y * 3 / 10}, {size.x * 7 / 10, size.y * 7 / 10}};
  const int area = (middle.max.x - middle.min.x) * (middle.max.y - middle.min.y);
  EXPECT_GT(game->Count(middle, IsBeltGrey), area / 3) << "the belt fills the middle of the screen";
  const PixelBox belt{{size.x / 4, size.y / 6}, {size.x * 3 / 4, size.y * 3 / 4}};
  EXPECT_GT(game->Count(belt, IsCarPaint), 300) << "cars ride the belt in view";

  // "100" and later balances in white on the counter; "Level 1" above the bar.
  EXPECT_GT(game->Count(game->BoxOf("CoinText"), test::IsWhitish), 150);
  EXPECT_GT(game->Count(game->BoxOf("LevelText"), test::IsWhitish), 100);
  const PixelBox bar = game->BoxOf("LevelProgressionSlider");
  EXPECT_GT(bar.max.x - bar.min.x, size.x / 2) << "the level bar spans most of the width";
}

TEST_F(GameScreenPictures, ShowWhichArrowLeadsOnAndTheLockPanelOfTheNextTreadmill) {
  auto game = Start();
  game->Frames(30);
  game->Save("arrows-treadmill-0");
  // On the first treadmill only the way on is open: the back arrow is greyed out.
  const PixelBox back = game->BoxOf("PreviousTreadmillButton"), next = game->BoxOf("NextTreadmillButton");
  const int backArea = (back.max.x - back.min.x) * (back.max.y - back.min.y);
  EXPECT_GT(game->Count(next, test::IsOrange), backArea / 3);
  EXPECT_LT(game->Count(back, test::IsOrange), backArea / 20);
  EXPECT_EQ(game->Count(game->BoxOf("LockPanel"), test::IsWhitish), 0) << "treadmill 0 is open";

  game->TapWidget("NextTreadmillButton");
  game->Seconds(1.5f);  // the camera slides over
  game->Save("lock-panel-treadmill-1");
  ASSERT_TRUE(game->scene().Find("LockPanel")->ActiveSelf());
  // "Opens at" over "Level 10", big and white on the dark panel.
  EXPECT_GT(game->Count(game->BoxOf("LockText"), test::IsWhitish), 400);
  EXPECT_GT(game->Count(game->BoxOf("LockCaption"), [](glm::u8vec4 c) { return c.r > 170 && c.b > 170; }),
            100);
  // Now both ways are open.
  EXPECT_GT(game->Count(game->BoxOf("PreviousTreadmillButton"), test::IsOrange), backArea / 3);
}

}  // namespace
}  // namespace bd
