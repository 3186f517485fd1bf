// The team match as a player meets it, headless and through taps: the team choice, the
// selected vehicle's outline, the match start, vehicles pushed off, the win and the loss with
// their time scales and panels, the restart, the way in from the developer overlay, and
// pictures of the team choice, a selected vehicle and the winner panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boot/GameManager.h"
#include "boot/InteractiveObject.h"
#include "boot/MainScene.h"
#include "boot/MatchReferee.h"
#include "boot/MatchScene.h"
#include "boot/SelectionManager.h"
#include "boot/VehicleTreadmill.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"
#include "support/PictureGame.h"
#include "support/ScenarioLaunch.h"
#include "ui/DeveloperOverlay.h"

namespace bd {
namespace {

// One launch of the match mode on its own engine, taps through the engine's pointer input.
class Match : public test::ScenarioLaunch {
 public:
  Match() : ScenarioLaunch({.seed = 7, .scene = kMatchSceneName, .matchOnly = true, .firstFrames = 2}) {}

  // Read through the static on each call because a restart puts a new manager there; a reference
  // taken before a reload must not be used after it.
  GameManager& Manager() { return *GameManager::Instance; }
  // Frames until `seconds` of scaled game time have passed, or `limit` real frames.
  void GameSeconds(double seconds, int limit = 60 * 90) { RunFor(seconds, limit); }
  // A missing widget fails the test but still yields a point, (-1, -1), so that the caller goes on
  // without touching a null object.
  glm::vec2 WidgetCenter(const std::string& name) {
    GameObject* object = scene().Find(name);
    EXPECT_NE(object, nullptr) << "no shown widget " << name;
    if (object == nullptr) return glm::vec2(-1.0f);
    return WidgetCentre(*object);
  }
  void TapWidget(const std::string& name) { Tap(WidgetCenter(name)); }
  // Where a vehicle's body shows on screen.
  glm::vec2 ScreenOf(const GameObject& vehicle) {
    // The point lies 0.45 above the origin in the vehicle's own space, so it follows the body when
    // that tilts or turns. It holds for the current frame only, as vehicle and camera can both
    // move.
    const glm::vec3 top = vehicle.GetTransform().TransformPoint({0.0f, 0.45f, 0.0f});
    return glm::vec2(Camera::Main(scene())->WorldToScreenPoint(top));
  }
  void TapVehicle(const VehicleTreadmill& car) { Tap(ScreenOf(car.GetGameObject())); }
  // Keeps the order of the manager's list and skips references that are no longer set, so an index
  // names the same vehicle only while none before it has gone. The pointers do not own the
  // vehicles.
  std::vector<VehicleTreadmill*> Team(bool teamA) {
    std::vector<VehicleTreadmill*> team;
    for (const Ref<VehicleTreadmill>& car : Manager().cars)
      if (car && car->isTeamA == teamA) team.push_back(car.Get());
    return team;
  }
  // Shoves a vehicle sideways off the deck, as a hard hit would (the body must have had a
  // physics step since the match started).
  static void PushOff(VehicleTreadmill& car) {
    // Picks the nearer side, taking the deck's middle as x = 0: a vehicle at x = -2 gets the
    // velocity (-14, 4, 0), and one exactly at 0 goes to the right.
    const float side = car.GetTransform().Position().x < 0.0f ? -1.0f : 1.0f;
    car.myRB->SetVelocity({side * 14.0f, 4.0f, 0.0f});
  }
  // An unset reference counts as hidden, and so does an object whose parent is switched off.
  bool Shown(const Ref<GameObject>& object) { return object && object->ActiveInHierarchy(); }
};

TEST(Match, OpensOnTheTeamChoiceWithFrozenVehiclesOfTwoColours) {
  Match match;
  GameManager& m = match.Manager();
  EXPECT_TRUE(match.Shown(m.selectTeamUI));
  EXPECT_TRUE(match.Shown(m.instructionsUI));
  EXPECT_TRUE(match.Shown(m.readyBTN));
  EXPECT_FALSE(match.Shown(m.restartBTN));
  EXPECT_FALSE(match.Shown(m.winnerUI));
  EXPECT_FALSE(match.Shown(m.lostUI));
  EXPECT_EQ(m.currentLevelTXT->GetComponentInChildren<Text>()->GetText(), "LEVEL: 1");
  EXPECT_EQ(m.aliveTeamA, 4);
  EXPECT_EQ(m.aliveTeamB, 4);
  EXPECT_EQ(m.cameraTargets.size(), 8u);
  EXPECT_EQ(m.multiTarget->Targets().size(), 8u);
  // The first vehicle of each team supplies the reference colour; the loop below holds the rest of
  // the team to it exactly.
  const glm::vec4 colourA = match.Team(true).front()->vehicleBody->GetMaterial().color;
  const glm::vec4 colourB = match.Team(false).front()->vehicleBody->GetMaterial().color;
  EXPECT_GT(glm::distance(colourA, colourB), 0.5f);
  for (bool team : {true, false})
    for (VehicleTreadmill* car : match.Team(team)) {
      EXPECT_EQ(car->vehicleBody->GetMaterial().color, team ? colourA : colourB);
      EXPECT_TRUE(car->myRB->isKinematic);
    }
  const glm::vec3 before = match.Team(true).front()->GetTransform().Position();
  // The clock does run here, so it is the kinematic bodies, not a stopped game, that keep the
  // position exactly equal.
  match.GameSeconds(2.0);
  EXPECT_EQ(match.Team(true).front()->GetTransform().Position(), before);  // nothing moves yet
}

TEST(Match, TeamChoiceThenATapOnAVehicleOutlinesItOnceAndForAll) {
  Match match;
  GameManager& m = match.Manager();
  match.TapWidget("TeamA");
  EXPECT_TRUE(m.isTeamA);
  EXPECT_FALSE(match.Shown(m.selectTeamUI));
  EXPECT_TRUE(match.Shown(m.restartBTN));
  EXPECT_FALSE(match.Shown(m.currentLevelTXT));
  EXPECT_TRUE(m.MatchStarted());
  // Checked on the team that was not chosen, as the start has to release both sides.
  EXPECT_FALSE(match.Team(false).front()->myRB->isKinematic);

  // Taps on the sky and on the (untagged) deck select nothing and keep selection on.
  auto& selection = *match.scene().FindFirst<SelectionManager>();
  // Screen points count y upwards from the bottom here, as WorldToScreenPoint gives them, so 1880
  // lies high up in the sky.
  match.Tap({540.0f, 1880.0f});
  match.Tap(glm::vec2(Camera::Main(match.scene())->WorldToScreenPoint({3.8f, 0.0f, -4.5f})));
  EXPECT_EQ(m.selectedVehicle.Get(), nullptr);
  EXPECT_TRUE(selection.IsEnabled());
  EXPECT_TRUE(match.Shown(m.instructionsUI));

  VehicleTreadmill& mine = *match.Team(true)[1];
  match.TapVehicle(mine);
  ASSERT_EQ(m.selectedVehicle.Get(), &mine.GetGameObject());
  const OutlineHighlight* outline = OutlineHighlight::Find(mine.GetGameObject());
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(outline->IsDrawn());
  EXPECT_FALSE(match.Shown(m.instructionsUI));

  // The first pick is final: a tap on another vehicle neither moves the selection nor creates an
  // outline on it.
  VehicleTreadmill& other = *match.Team(false)[0];
  match.TapVehicle(other);
  EXPECT_EQ(m.selectedVehicle.Get(), &mine.GetGameObject());
  EXPECT_EQ(OutlineHighlight::Find(other.GetGameObject()), nullptr);
}

TEST(Match, TappingAVehicleFirstStartsTheMatchWithoutTheReadyButton) {
  Match match;
  GameManager& m = match.Manager();
  // No team is chosen yet, and the tapped vehicle belongs to team B, so starting the match depends
  // on neither the choice nor the side.
  match.TapVehicle(*match.Team(false)[2]);
  EXPECT_TRUE(m.MatchStarted());
  EXPECT_FALSE(match.Shown(m.readyBTN));
  EXPECT_FALSE(match.Shown(m.instructionsUI));
  EXPECT_TRUE(match.Shown(m.selectTeamUI));  // the team can still be chosen
  for (const Ref<VehicleTreadmill>& car : m.cars) EXPECT_FALSE(car->myRB->isKinematic);
  match.TapWidget("TeamB");
  EXPECT_FALSE(m.isTeamA);
  EXPECT_FALSE(match.Shown(m.selectTeamUI));
}

TEST(Match, PushingEveryOpponentOffWinsInSlowMotionAndALaterLossIsIgnored) {
  Match match;
  GameManager& m = match.Manager();
  match.TapWidget("TeamA");
  // Gives the freshly released bodies the physics step that PushOff relies on.
  match.Frames(2);
  for (VehicleTreadmill* car : match.Team(false)) Match::PushOff(*car);
  match.GameSeconds(2.5);
  ASSERT_TRUE(m.alreadyLevelComplete);
  EXPECT_EQ(m.aliveTeamB, 0);
  EXPECT_FLOAT_EQ(match.engine->GetTime().TimeScale(), 0.3f);
  EXPECT_TRUE(match.Shown(m.winnerUI));
  EXPECT_FALSE(match.Shown(m.lostUI));
  // The camera keeps only the vehicles still in play.
  EXPECT_EQ(m.multiTarget->Targets().size(), static_cast<size_t>(m.aliveTeamA));
  // The size above is compared with aliveTeamA rather than a fixed 4, so it still holds if one of
  // the player's own vehicles fell during the wait.
  for (const Ref<GameObject>& target : m.multiTarget->Targets())
    EXPECT_TRUE(target->GetComponent<VehicleTreadmill>()->isTeamA);

  for (VehicleTreadmill* car : match.Team(true)) Match::PushOff(*car);
  // Game time now runs at 0.3, so these 2.5 seconds take about 8.3 real ones, some 500 frames at
  // 60 a second, which is well within the default limit of 5400.
  match.GameSeconds(2.5);
  // Vehicles are still counted down after the result; only the second result is held back.
  EXPECT_EQ(m.aliveTeamA, 0);
  EXPECT_FALSE(m.alreadyGameOver);
  EXPECT_FALSE(match.Shown(m.lostUI));
  EXPECT_FLOAT_EQ(match.engine->GetTime().TimeScale(), 0.3f);
}

TEST(Match, LosingYourLastVehicleFreezesTheGameAndALaterWinIsIgnored) {
  Match match;
  GameManager& m = match.Manager();
  match.TapWidget("TeamB");
  match.Frames(2);
  // The same vehicles as in the winning test, but the player is now on team B, so their fall is a
  // loss.
  for (VehicleTreadmill* car : match.Team(false)) Match::PushOff(*car);
  // A loss stops the game clock, so if it comes before 2.5 game seconds have passed, the frame
  // limit is what ends this wait.
  match.GameSeconds(2.5);
  ASSERT_TRUE(m.alreadyGameOver);
  EXPECT_FLOAT_EQ(match.engine->GetTime().TimeScale(), 0.0f);
  EXPECT_TRUE(match.Shown(m.lostUI));
  const glm::vec3 frozen = match.Team(true).front()->GetTransform().Position();
  match.Frames(30);
  EXPECT_EQ(match.Team(true).front()->GetTransform().Position(), frozen);
  // Called directly because with time standing still no further vehicle can fall to bring about a
  // win.
  m.LevelComplete();  // a result after the first is ignored
  EXPECT_FALSE(m.alreadyLevelComplete);
  EXPECT_FALSE(match.Shown(m.winnerUI));
  EXPECT_FLOAT_EQ(match.engine->GetTime().TimeScale(), 0.0f);
}

TEST(Match, RestartReloadsTheSceneWithTimeScaleOne) {
  // Each button gets its own match, so both are tried from a lost and frozen game.
  for (const char* button : {"PlayAgain", "RestartButton"}) {
    SCOPED_TRACE(button);
    Match match;
    match.TapWidget("TeamB");
    match.Frames(2);
    for (VehicleTreadmill* car : match.Team(false)) Match::PushOff(*car);
    match.GameSeconds(2.5);
    ASSERT_TRUE(match.Manager().alreadyGameOver);
    // The id is compared instead of the address, because a new manager could be allocated where
    // the old one stood.
    const uint64_t before = match.Manager().InstanceId();
    match.TapWidget(button);
    // One more frame after the tap, so that the reload has happened before the new manager is
    // read.
    match.Frames(1);
    ASSERT_NE(GameManager::Instance.Get(), nullptr);
    EXPECT_NE(match.Manager().InstanceId(), before);
    EXPECT_EQ(match.scene().Name(), kMatchSceneName);
    // The engine outlives the scene and the loss left its time scale at 0; without the reset the
    // new match would stand still.
    EXPECT_FLOAT_EQ(match.engine->GetTime().TimeScale(), 1.0f);
    EXPECT_TRUE(match.Shown(match.Manager().selectTeamUI));
    EXPECT_EQ(match.Manager().aliveTeamB, 4);
    EXPECT_TRUE(match.Team(false).front()->myRB->isKinematic);
  }
}

TEST(Match, TheFlipperSwingsOnAPressAnywhere) {
  Match match;
  auto& flipper = *match.scene().FindFirst<InteractiveObject>();
  match.Tap({900.0f, 1000.0f});
  EXPECT_TRUE(flipper.pendingAnim);
  // The wait follows the flipper's own timing with 0.1 s to spare: a TimeA of 0.5 would give 1.1
  // s.
  match.GameSeconds(2.0f * flipper.TimeA + 0.1f);
  EXPECT_FALSE(flipper.pendingAnim);
}

TEST(Match, AMatchLeftToItselfIsDecidedWithinAMinute) {
  for (const char* team : {"TeamA", "TeamB"}) {
    SCOPED_TRACE(team);
    Match match;
    match.TapWidget(team);
    match.GameSeconds(60.0);
    // Either side may win. The result slows or stops the game clock, so the length of the match is
    // taken from the referee and not from the wait above.
    EXPECT_TRUE(match.Manager().MatchOver());
    EXPECT_LT(match.scene().FindFirst<MatchReferee>()->MatchSeconds(), 60.0f);
  }
}

TEST(Match, TheDeveloperOverlayOpensTheTeamMatch) {
  // No scene is named here, so the game opens on its default one, where the overlay is expected.
  test::ScenarioLaunch game({.seed = 0});
  auto* overlay = game.scene().FindFirst<DeveloperOverlay>();
  ASSERT_NE(overlay, nullptr);
  // Opened from code, which leaves the tap on the team match button as the only input under test.
  overlay->SetShown(true);
  game.Tap(game.WidgetCentre(overlay->teamMatchButton->GetGameObject()));
  game.Frames(1);
  EXPECT_EQ(game.scene().Name(), kMatchSceneName);
  EXPECT_NE(GameManager::Instance.Get(), nullptr);
}

// Pictures a player would see, saved for a look and checked for what must show.
TEST(MatchPictures, TeamChoiceSelectedVehicleAndWinnerPanel) {
  if (const std::string why = test::PictureGame::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  auto tuning = LoadTuning(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
  ASSERT_TRUE(tuning.has_value()) << tuning.error();
  auto profile = PreferenceStore::CreateInMemory();
  test::PictureGame::Options options;
  options.scene = kMatchSceneName;
  test::PictureGame game(*profile, *tuning, std::move(options));
  game.Frames(20);
  game.Save("match-team-choice");
  auto isRed = [](glm::u8vec4 c) { return c.r > 150 && c.g < 110 && c.b < 110; };
  auto isBlue = [](glm::u8vec4 c) { return c.b > 150 && c.r < 100 && c.g < 150; };
  EXPECT_GT(game.Count(game.BoxOf("TeamA"), isRed), 1000);
  EXPECT_GT(game.Count(game.BoxOf("TeamB"), isBlue), 1000);

  // A vehicle tapped before the team choice: outlined in the profile's yellow.
  GameManager& m = *GameManager::Instance;
  VehicleTreadmill* pick = nullptr;
  // There is no break, so the last team A vehicle in the list is the one picked.
  for (const Ref<VehicleTreadmill>& car : m.cars)
    if (car->isTeamA) pick = car.Get();
  const glm::vec3 at =
      Camera::Main(game.scene())->WorldToScreenPoint(pick->GetTransform().TransformPoint({0, 0.45f, 0}));
  // WorldToScreenPoint counts y from the bottom and picture pixels count from the top, hence the
  // flip: in a picture 960 high, y = 300 becomes 660.
  const glm::ivec2 pixel(static_cast<int>(at.x), game.Size().y - static_cast<int>(at.y));
  auto isOutline = [](glm::u8vec4 c) { return c.r > 220 && c.g > 200 && c.b < 120; };
  const test::PixelBox around{pixel - glm::ivec2(60, 50), pixel + glm::ivec2(60, 50)};
  // Pixels that already look yellow are counted first, so the later check measures only what the
  // outline adds.
  const int before = game.Count(around, isOutline);
  game.Tap(pixel);
  game.TapWidget("TeamA");
  game.Frames(3);
  ASSERT_EQ(m.selectedVehicle.Get(), &pick->GetGameObject());
  game.Save("match-selected");
  // Projected again because the tap started the match, and the vehicle or the camera may have
  // moved since; the box for counting has to move along.
  const glm::vec3 now =
      Camera::Main(game.scene())->WorldToScreenPoint(pick->GetTransform().TransformPoint({0, 0.45f, 0}));
  const glm::ivec2 moved(static_cast<int>(now.x), game.Size().y - static_cast<int>(now.y));
  EXPECT_GT(game.Count({moved - glm::ivec2(60, 50), moved + glm::ivec2(60, 50)}, isOutline), before + 80);

  // The same shove as Match::PushOff. The frames run since the tap have already given the bodies
  // their physics step.
  for (const Ref<VehicleTreadmill>& car : m.cars)
    if (!car->isTeamA) {
      const float side = car->GetTransform().Position().x < 0.0f ? -1.0f : 1.0f;
      car->myRB->SetVelocity({side * 14.0f, 4.0f, 0.0f});
    }
  // Stops at the first frame that shows the win and gives up after 240, in which case the
  // assertion below reports it.
  for (int i = 0; i < 60 * 4 && !m.alreadyLevelComplete; ++i) game.Frames(1);
  ASSERT_TRUE(m.alreadyLevelComplete);
  // Lets the panel stay up for a while, so that the picture does not catch the very frame in which
  // it opens.
  game.Frames(20);
  game.Save("match-winner");
  auto isGold = [](glm::u8vec4 c) { return c.r > 200 && c.g > 150 && c.b < 90; };
  EXPECT_GT(game.Count(game.BoxOf("WinnerPanel"), isGold), 2000);
}

}  // namespace
}  // namespace bd
