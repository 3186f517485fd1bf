// The rewarded actions as a player sees them, drawn under the offscreen GL driver at
// 540 x 960: the bubble crossing the screen, a nuke hanging under its countdown, the
// explosion, the coins powerup offered and counting, and the demo kit's video overlay. The
// pictures are saved for people to look at (BELTDROP_PICTURES or beltdrop-pictures in the
// temp folder).
#include <gtest/gtest.h>

#include "actions/FloatingBombBubble.h"
#include "actions/NUKE.h"
#include "actions/TheNuke.h"
#include "engine/publisher/DemoPublisherKit.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/uikit/Button.h"
#include "support/GameTuning.h"
#include "support/PictureGame.h"

namespace bd {
namespace {

using test::PictureGame;
using test::PixelBox;

using test::LoadGameTuning;

bool IsYellow(glm::u8vec4 c) { return c.r > 200 && c.g > 170 && c.b < 110; }
bool IsFiery(glm::u8vec4 c) { return c.r > 200 && c.g > 60 && c.g < 200 && c.b < 90; }
bool IsDark(glm::u8vec4 c) { return c.r < 90 && c.g < 90 && c.b < 110; }

class RewardsPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = PictureGame::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    profile = PreferenceStore::CreateInMemory();
    profile->SetInt("CarLevelBuggy", 5);
    tuning = LoadGameTuning();
  }
  std::unique_ptr<PictureGame> Start(std::unique_ptr<PublisherKit> kit) {
    PictureGame::Options options;
    options.kit = std::move(kit);
    return std::make_unique<PictureGame>(*profile, tuning, std::move(options));
  }
  // Where a world point is in the picture (origin top-left).
  static glm::ivec2 PixelOf(PictureGame& game, glm::vec3 world) {
    const glm::vec3 screen = Camera::Main(game.scene())->WorldToScreenPoint(world);
    return {static_cast<int>(screen.x), game.Size().y - static_cast<int>(screen.y)};
  }
  static PixelBox Around(glm::ivec2 at, int half) { return PixelBox{at - half, at + half}; }

  std::unique_ptr<PreferenceStore> profile;
  Tuning tuning;
};

TEST_F(RewardsPictures, ShowTheBubbleTheHangingNukeAndItsExplosion) {
  auto game = Start(std::make_unique<ScriptedPublisherKit>());
  game->Seconds(6.0f);  // cars on the belt
  Transform& bubble = game->scene().FindFirst<FloatingBombBubble>()->GetTransform();
  glm::ivec2 at{0};
  for (int frame = 0; frame < 60 * 60; ++frame) {
    at = PixelOf(*game, bubble.Position());
    if (at.x > game->Size().x * 2 / 5 && at.x < game->Size().x * 3 / 5) break;
    game->Frames(1);
  }
  game->Save("nuke-bubble");
  // The bomb shows dark inside the bubble, in the middle of the screen.
  EXPECT_GT(game->Count(Around(at, 20), IsDark), 200)
      << "the bomb inside the bubble at " << at.x << "," << at.y;

  game->Tap(at);
  game->Seconds(1.3f);
  ASSERT_EQ(game->scene().FindAll<TheNuke>().size(), 1u);
  TheNuke& nuke = *game->scene().FindAll<TheNuke>().front();
  game->Save("nuke-hanging");
  const Transform* countdown = nullptr;
  for (const Transform* child : nuke.GetTransform().Children())
    if (child->Owner().name == "Countdown") countdown = child;
  ASSERT_NE(countdown, nullptr);
  const glm::ivec2 label = PixelOf(*game, countdown->Position());
  EXPECT_GT(game->Count(Around(label, 40), IsYellow), 300) << "a big countdown digit over the nuke";

  NUKE& dropper = *NUKE::instance;
  for (int frame = 0; frame < 60 * 10 && dropper.nukesExploded == 0; ++frame) game->Frames(1);
  ASSERT_EQ(dropper.nukesExploded, 1);
  game->Frames(3);
  game->Save("nuke-explosion");
  const glm::ivec2 size = game->Size();
  const PixelBox belt{{size.x / 6, size.y / 6}, {size.x * 5 / 6, size.y * 3 / 5}};
  EXPECT_GT(game->Count(belt, IsFiery), 1500) << "a fireball over the belt";
}

TEST_F(RewardsPictures, ShowThePowerupOfferedAndCountingAndTheDemoVideo) {
  auto owned = std::make_unique<DemoPublisherKit>();
  DemoPublisherKit* kit = owned.get();
  auto game = Start(std::move(owned));
  kit->Attach(game->engine());
  kit->SetVideoSeconds(3.0f);
  game->Seconds(16.5f);  // offered after 15 s, sliding in
  game->Save("powerup-offered");
  const PixelBox button = game->BoxOf("CoinsPowerupButton");
  ASSERT_GT(button.min.x, 0) << "the button is on screen";
  EXPECT_LE(button.max.x, game->Size().x);

  game->TapWidget("CoinsPowerupButton");
  game->Frames(2);
  ASSERT_EQ(kit->Showing(), DemoAdvert::RewardedVideo);
  game->Save("demo-video");
  // The overlay covers the game: its corners are dark, and no game widget shows through.
  EXPECT_GT(game->Count(PixelBox{{0, 0}, {60, 60}}, IsDark), 3000);

  game->Seconds(3.2f);
  ASSERT_TRUE(kit->CanClaim());
  const Button* claim = kit->ClaimButton();
  ASSERT_NE(claim, nullptr);
  game->Tap(game->BoxOf(claim->GetGameObject()).Center());
  game->Seconds(2.0f);
  EXPECT_EQ(kit->Showing(), DemoAdvert::None);
  game->Save("powerup-counting");
  // "00:5x" counting down in white on the button.
  EXPECT_GT(game->Count(game->BoxOf("CoinsPowerupButton"), test::IsWhitish), 150);
}

}  // namespace
}  // namespace bd
