// The nuke and the coins powerup as a player meets them in the Main scene, headless: taps on
// the drifting bubble and on the powerup button, the kit's answers, the nukes hanging,
// falling and blasting the belt in view, and payouts doubled exactly while the powerup runs.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "actions/BombThrower.h"
#include "actions/FloatingBombBubble.h"
#include "actions/NUKE.h"
#include "actions/ParticleControl.h"
#include "actions/PowerupManager.h"
#include "actions/PowerupTimer.h"
#include "actions/TheNuke.h"
#include "app/GameRun.h"
#include "boot/MainScene.h"
#include "boot/WorldBuilder.h"
#include "core/MoneyManager.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/RectTransform.h"
#include "support/ScenarioLaunch.h"
#include "support/TestEngine.h"
#include "ui/GameUI.h"
#include "world/Car.h"
#include "world/CarsEarningsManager.h"

namespace bd {
namespace {

// One launch of the Main scene with the first car owned, and a scripted kit unless `withKit`
// is false.
class RewardsGame : public test::ScenarioLaunch {
 public:
  explicit RewardsGame(bool withKit = true)
      : ScenarioLaunch({.seed = 9,
                        .kit = withKit ? std::make_unique<ScriptedPublisherKit>() : nullptr,
                        .grants = {{"CarLevelBuggy", 3}}}) {}

  Camera& camera() { return *Camera::Main(scene()); }
  FloatingBombBubble& bubble() { return *scene().FindFirst<FloatingBombBubble>(); }
  NUKE& dropper() { return *NUKE::instance; }
  PowerupManager& powerup() { return *scene().FindFirst<PowerupManager>(); }
  PowerupTimer& timer() { return *scene().FindFirst<PowerupTimer>(); }
  CarsEarningsManager& earnings() { return *CarsEarningsManager::INSTANCE; }
  std::vector<TheNuke*> Nukes() { return scene().FindAll<TheNuke>(); }

  void Seconds(double seconds) { RunFor(seconds); }
  // Waits until the bubble is well inside the screen, then taps it.
  void TapBubble() {
    // At 60 frames a second this waits up to 20 s, which leaves room for a bubble that starts its
    // pass again from off screen. The position is projected afresh each frame and tapped before
    // another frame runs, so the tap lands where the bubble was just measured.
    for (int i = 0; i < 1200; ++i) {
      const glm::vec3 at = camera().WorldToScreenPoint(bubble().GetTransform().Position());
      if (at.x > 250.0f && at.x < 830.0f) {
        Tap(glm::vec2(at));
        return;
      }
      Frames(1);
    }
    // ADD_FAILURE records the miss but does not stop the test, so the caller goes on without a
    // tap.
    ADD_FAILURE() << "the bubble never crossed the screen";
  }
  // Taps a button; its click asks for a video on the release, answered in the frame after.
  void TapButton(const Button& button) {
    Tap(ParticleControl::ScreenPositionOf(*button.GetGameObject().GetComponent<RectTransform>()));
    Frames(1);
  }
};

// Times one nuke from tap to aftermath: it still hangs 3.5 s after the tap and must be gone 3 s
// later, so the countdown and the fall together have to end between those two moments.
TEST(Rewards, ACompletedVideoDropsANukeThatBlastsTheBeltInView) {
  RewardsGame game;
  game.Seconds(8.0);
  // Read after the eight seconds of play, so the comparison below sees only the blast of the tap
  // itself.
  const int64_t blastsBefore = game.scene().FindFirst<BombThrower>()->blasts;
  game.TapBubble();
  EXPECT_EQ(game.kit->Record().rewardedRequests, 1);
  // The same press reached the tap blast at the bubble, more than 10 units from the camera.
  EXPECT_EQ(game.scene().FindFirst<BombThrower>()->blasts, blastsBefore + 1);
  ASSERT_EQ(game.Nukes().size(), 1u);
  TheNuke& nuke = *game.Nukes().front();
  // The explosion destroys the object and leaves the `nuke` reference dangling. This handle turns
  // false instead, so after the blast only the handle may be asked.
  Ref<GameObject> handle(&nuke.GetGameObject());
  EXPECT_TRUE(nuke.counting);
  EXPECT_EQ(nuke.GetTransform().Parent(), &game.dropper().GetTransform());
  const glm::vec3 hangAt = nuke.GetTransform().Position();
  EXPECT_NEAR(hangAt.x, TreadmillX(game.tuning.world, 0), 0.01f);
  EXPECT_GT(hangAt.y, 3.0f);
  // Screen y grows upwards here, so larger values are nearer the top edge.
  const glm::vec3 onScreen = game.camera().WorldToScreenPoint(hangAt);
  EXPECT_GT(onScreen.y, 960.0f);  // hanging in the upper half, over the belt
  EXPECT_LT(onScreen.y, 1500.0f);

  game.Seconds(3.5);
  ASSERT_TRUE(handle);
  EXPECT_NEAR(nuke.GetTransform().Position().y, hangAt.y, 1e-3f);  // still hanging
  // Counted while the nuke still hangs, because the blast throws the cars about.
  const size_t carsOnBelt = game.scene().FindAll<Car>().size();
  ASSERT_GT(carsOnBelt, 2u);
  game.Seconds(3.0);
  EXPECT_FALSE(handle);
  EXPECT_EQ(game.dropper().nukesExploded, 1);
  // The count is up to 3 s old when the blast comes, so one car of slack is allowed: with 5
  // counted, 4 shoved are enough.
  EXPECT_GE(game.dropper().carsShoved, static_cast<int64_t>(carsOnBelt) - 1);
  EXPECT_NE(game.scene().Find("Explosion"), nullptr);  // the effect stays behind for a while
  // Taken after the explosion, so falls from before it cannot satisfy the check below.
  const int64_t fallenBefore = game.earnings().carsFallen;
  game.Seconds(3.0);
  EXPECT_GT(game.earnings().carsFallen, fallenBefore);  // the cars flew off the belt
}

TEST(Rewards, AFailedVideoDropsNothingAndTheBubbleDriftsOn) {
  RewardsGame game;
  game.kit->SetRewardedAnswer(RewardedAnswer::Fail);
  game.TapBubble();
  game.Seconds(1.0);
  // One false entry means that a video was asked for once and answered as failed, so the missing
  // nuke is not due to a missed tap.
  EXPECT_EQ(game.kit->Record().rewardedAnswers, std::vector<bool>{false});
  EXPECT_TRUE(game.Nukes().empty());
  EXPECT_EQ(game.dropper().nukesDropped, 0);
}

// The second tap has to land before the first countdown ends, since both nukes are expected to be
// counting together. The 7 s wait then covers the countdown and fall of both.
TEST(Rewards, TwoCompletedVideosGiveTwoNukesHangingAtOnce) {
  RewardsGame game;
  game.TapBubble();
  game.Seconds(0.5);
  game.TapBubble();
  ASSERT_EQ(game.Nukes().size(), 2u);
  for (TheNuke* nuke : game.Nukes()) EXPECT_TRUE(nuke->counting);
  game.Seconds(7.0);
  EXPECT_TRUE(game.Nukes().empty());
  EXPECT_EQ(game.dropper().nukesExploded, 2);
}

TEST(Rewards, TheBubblePassRestartsAtTheEndOfItsDrift) {
  RewardsGame game;
  FloatingBombBubble& bubble = game.bubble();
  const float startX = bubble.maxBubbleInitialPosition.x;
  float previous = bubble.GetTransform().localPosition.x;
  int restarts = 0;
  for (int i = 0; i < 60 * 20; ++i) {
    game.Frames(1);
    const float x = bubble.GetTransform().localPosition.x;
    // The drift only lowers x, so a rise from one frame to the next can only be a restart.
    if (x > previous) {
      ++restarts;
      EXPECT_FLOAT_EQ(x, startX);
      // The step that was replaced by the restart would have reached the limit. For example, with
      // a speed of 60, a limit of -5 and a previous x of -4.5, the next step would be -5.5, which
      // is past it.
      EXPECT_LE(previous - bubble.bubbleHorizontalSpeed / 60.0f, bubble.bubbleMaxX + 1e-4f);
    }
    // Despite its name, bubbleMaxX is the lower end of the pass; the bubble is never seen at or
    // beyond it after a frame.
    EXPECT_GT(x, bubble.bubbleMaxX);
    previous = x;
  }
  EXPECT_GE(restarts, 1);
}

TEST(Rewards, TheBubbleAndTheDropPointTravelWithTheCamera) {
  RewardsGame game;
  // The second of play after the tap gives the camera time to arrive, and TapBubble projects
  // through the moved camera.
  game.TapButton(*game.scene().FindFirst<GameUI>()->nextTreadmillButton);
  game.Seconds(1.0);
  const float treadmill1 = TreadmillX(game.tuning.world, 1);
  EXPECT_NEAR(game.camera().GetTransform().Position().x, treadmill1, 0.01f);
  game.TapBubble();
  ASSERT_EQ(game.Nukes().size(), 1u);
  EXPECT_NEAR(game.Nukes().front()->GetTransform().Position().x, treadmill1, 0.01f);
}

TEST(Rewards, ThePowerupIsOfferedFifteenSecondsInAndDoublesPayoutsExactlyWhileItRuns) {
  RewardsGame game;
  PowerupManager& powerup = game.powerup();
  Button& button = *powerup.GetButton();
  RectTransform& rect = *powerup.coinsPowerupRect;
  // Stops 0.2 s short of the offer, while the button must still be hidden and dead. The 0.9 s that
  // follow end 0.7 s after it, when the slide has finished.
  game.Seconds(PowerupManager::kFirstOfferDelay - 0.2);
  EXPECT_EQ(rect.anchoredPosition, powerup.GetCoinsPowerupHiddenPosition());
  EXPECT_FALSE(button.IsInteractable());
  EXPECT_EQ(game.timer().coinsPowerupDurationText->GetText(),
            std::to_string(game.timer().coinsPowerupDuration) + " seconds");
  game.Seconds(0.9);
  EXPECT_EQ(rect.anchoredPosition, powerup.coinsPowerupInitialPosition);
  ASSERT_TRUE(button.IsInteractable());

  // A car's fall pays through the real payout: once before, twice during, once after.
  auto payout = [&](int32_t coins) {
    Car* car = game.scene().FindFirst<Car>();
    EXPECT_NE(car, nullptr);
    // An ASSERT cannot be used in a lambda that returns a value, so a missing car returns 0, which
    // also fails the comparison at the call.
    if (car == nullptr) return BigAmount(0);
    const BigAmount before = MoneyManager::instance->GetCoins();
    game.earnings().CarFellTriggered(car->GetTransform().Position(), coins, car->GetGameObject());
    // The difference is formed by adding the negated old balance: 100 before and 120 after give
    // 20.
    return MoneyManager::instance->GetCoins() + BigAmount(before) * BigAmount(-1);
  };
  EXPECT_EQ(payout(10), BigAmount(10));
  game.TapButton(button);
  EXPECT_TRUE(game.earnings().coinsPowerupActive);
  EXPECT_TRUE(game.timer().coinsPowerupActive);
  EXPECT_FALSE(button.IsInteractable());
  EXPECT_EQ(payout(10), BigAmount(20));
  game.Seconds(1.0);
  // coinsPowerupTimer is the moment of the end, not the time left. A little over 1 s has passed
  // since the start, counting the frames of the tap, and the cast cuts the fraction: a duration of
  // 60 leaves about 58.9, so 58, which is the duration minus 2.
  const auto left = static_cast<int>(game.timer().coinsPowerupTimer - game.engine->GetTime().Now());
  EXPECT_EQ(left, game.timer().coinsPowerupDuration - 2);
  EXPECT_EQ(game.timer().coinsPowerupDurationText->GetText(), PowerupTimer::FormatSeconds(left));

  // Measured from the live end time, so the frames already spent on taps do not matter. The 0.1 s
  // step below then crosses the end.
  game.Seconds(game.timer().coinsPowerupTimer - game.engine->GetTime().Now() - 0.05);
  EXPECT_EQ(payout(7), BigAmount(14));  // the last frame before the end still doubles
  game.Seconds(0.1);
  EXPECT_FALSE(game.earnings().coinsPowerupActive);
  EXPECT_EQ(payout(7), BigAmount(7));
  EXPECT_EQ(game.timer().coinsPowerupDurationText->GetText(),
            std::to_string(game.timer().coinsPowerupDuration) + " seconds");
  game.Seconds(1.0);
  EXPECT_EQ(rect.anchoredPosition, powerup.GetCoinsPowerupHiddenPosition());
}

TEST(Rewards, AZeroLengthPowerupDoublesNothing) {
  RewardsGame game;
  game.timer().coinsPowerupDuration = 0;
  game.Seconds(PowerupManager::kFirstOfferDelay + 0.8);
  ASSERT_TRUE(game.powerup().GetButton()->IsInteractable());
  game.TapButton(*game.powerup().GetButton());
  // The video did complete, so the missing doubling comes from the zero duration and not from a
  // refused reward.
  EXPECT_EQ(game.kit->Record().rewardedAnswers, std::vector<bool>{true});
  EXPECT_FALSE(game.earnings().coinsPowerupActive);  // on and off again within the frame
  EXPECT_FALSE(game.timer().coinsPowerupActive);
  EXPECT_EQ(game.timer().coinsPowerupDurationText->GetText(), "0 seconds");
}

TEST(Rewards, WithoutTheKitTheBubbleAndThePowerupDoNothing) {
  RewardsGame game(false);
  game.TapBubble();
  game.Seconds(PowerupManager::kFirstOfferDelay + 1.0);
  game.TapButton(*game.powerup().GetButton());
  game.Seconds(1.0);
  EXPECT_TRUE(game.Nukes().empty());
  // The press counters show that both taps arrived, so nothing happening is the result of the
  // absent kit.
  EXPECT_EQ(game.bubble().presses, 1);
  EXPECT_EQ(game.powerup().presses, 1);
  EXPECT_FALSE(game.earnings().coinsPowerupActive);
  // A press that starts no video does not use up the offer.
  EXPECT_TRUE(game.powerup().GetButton()->IsInteractable());
}

// Plays a whole autoplayed run through RunGame and returns its report. Profile and report both
// live in `dir`, so a fresh folder gives a fresh profile.
nlohmann::json PlayHeadless(const test::TempDir& dir, AdsMode ads, double seconds) {
  CommandLine options;
  options.headless = true;
  options.seconds = seconds;
  options.seed = 4;
  options.culture = "en-US";
  options.profile = dir / "profile";
  options.report = dir / "report.json";
  options.autoplay = true;
  options.ads = ads;
  options.grants.push_back(*ParseGrant("CarLevelBuggy=3"));
  // Holds back what the run prints; the captured text is fetched below and dropped.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGame(options), 0);
  testing::internal::GetCapturedStdout();
  std::ifstream in(dir / "report.json");
  // With exceptions off, a missing or broken report comes back as a discarded value, which the
  // caller must check before reading fields.
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(Rewards, AutoplayTakesTheNukesAndThePowerupAndTheReportCountsThem) {
  struct Case {
    AdsMode ads;
    bool rewarded;
  };
  // The demo kit's videos are claimed through taps on its overlay once they can be.
  for (Case c : {Case{AdsMode::Success, true}, Case{AdsMode::Demo, true}, Case{AdsMode::Fail, false},
                 Case{AdsMode::None, false}}) {
    SCOPED_TRACE(static_cast<int>(c.ads));
    // A new folder for each case keeps coins and cars of one run out of the next.
    test::TempDir dir;
    nlohmann::json report = PlayHeadless(dir, c.ads, 60.0);
    ASSERT_FALSE(report.is_discarded());
    if (c.rewarded) {
      EXPECT_GE(report["nukesDropped"].get<int>(), 1);
      EXPECT_GE(report["nukesExploded"].get<int>(), 1);
      EXPECT_GT(report["carsShovedByNukes"].get<int>(), 0);
      EXPECT_GT(report["coinsPaidWhileDoubled"].get<int64_t>(), 0);
      // Coins paid while doubled are part of the total paid out, so they can equal it but not
      // exceed it.
      EXPECT_LE(report["coinsPaidWhileDoubled"].get<int64_t>(), report["coinsPaidOut"].get<int64_t>());
    } else {
      EXPECT_EQ(report["nukesDropped"].get<int>(), 0);
      EXPECT_EQ(report["coinsPaidWhileDoubled"].get<int64_t>(), 0);
    }
  }
}

}  // namespace
}  // namespace bd
