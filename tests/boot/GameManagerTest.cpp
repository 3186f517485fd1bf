/*
 * Calls the match controller's handlers directly on a freshly loaded scene and checks what
 * follows: visible panels, frozen or free bodies, the outlined vehicle, the camera's targets and
 * the time scale. Each test builds its own MatchTestScene and reaches the controller through the
 * static GameManager::Instance. A match goes from frozen vehicles, through a start by selection,
 * team choice or ready button, to a win or loss when a team has no vehicle left. The scene starts
 * with no camera targets, so the tests that remove vehicles set the alive counts first.
 */
#include "boot/GameManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MatchTestScene.h"
#include "engine/base/Log.h"
#include "engine/render/OutlineHighlight.h"

namespace bd {
namespace {

using test::MatchSetup;
using test::MatchTestScene;

// True only when every body matches `frozen`. With false it therefore means that all bodies are
// free, not merely that some are; a mix fails for both values.
bool AllFrozen(MatchTestScene& match, bool frozen) {
  for (const Ref<VehicleTreadmill>& car : match.Manager().cars)
    if (car->myRB->isKinematic != frozen) return false;
  return true;
}

// Every vehicle in the camera's view and counted, as the scene's referee sets them at start.
void PutAllInPlay(MatchTestScene& match) {
  GameManager& m = match.Manager();
  for (const Ref<VehicleTreadmill>& car : m.cars) {
    m.cameraTargets.emplace_back(&car->GetGameObject());
    // The conditional picks the counter itself, so the increment lands on the member. The counts
    // have to agree with the listed vehicles, as removing a vehicle ends the match by them.
    ++(car->isTeamA ? m.aliveTeamA : m.aliveTeamB);
  }
  m.UpdateCamTargets();
}

TEST(GameManager, AtCreationPublishesItselfReadsTheLevelAndShowsTheInstructions) {
  struct Case {
    const char* name;
    std::optional<int> stored;
    const char* text;
  };
  // The stored level counts from 0 and the label from 1. For the largest int the label reads
  // 2147483648, which a 32-bit int cannot hold, so the addition has to be done in a wider type.
  const Case cases[] = {{"no stored level", std::nullopt, "LEVEL: 1"},
                        {"level 0", 0, "LEVEL: 1"},
                        {"level 4", 4, "LEVEL: 5"},
                        {"the largest level", 2147483647, "LEVEL: 2147483648"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setup writes the level before the scene loads, so the controller finds it at creation.
    // With no stored value the key is left unset, which must read as level 0.
    MatchTestScene match(MatchSetup{{true, false, false}, c.stored});
    GameManager& m = match.Manager();
    EXPECT_EQ(GameManager::Instance.Get(), &m);
    EXPECT_EQ(m.LEVEL, c.stored.value_or(0));
    EXPECT_EQ(match.Object("LevelText").GetComponent<Text>()->GetText(), c.text);
    EXPECT_EQ(m.cars.size(), 3u);
    EXPECT_TRUE(m.cameraTargets.empty());
    EXPECT_TRUE(m.multiTarget->Targets().empty());
    // The scene builds this panel hidden, so seeing it here proves that the controller turned it
    // on.
    EXPECT_TRUE(match.Shown("Instructions"));
    EXPECT_FALSE(m.MatchStarted());
    EXPECT_TRUE(AllFrozen(match, true));
    EXPECT_EQ(m.aliveTeamA, 0);
    EXPECT_FALSE(m.isTeamA);
  }
}

TEST(GameManager, FirstSelectionHidesTheInstructionsStartsTheMatchAndOutlinesTheVehicle) {
  MatchTestScene match;
  GameManager& m = match.Manager();
  GameObject& first = match.Vehicle(0).GetGameObject();
  m.SelectedVehicle(first.GetTransform());
  EXPECT_EQ(m.selectedVehicle.Get(), &first);
  EXPECT_FALSE(match.Shown("Instructions"));
  EXPECT_FALSE(match.Shown("Ready"));
  EXPECT_TRUE(match.Shown("SelectTeam"));  // the team choice stays open
  EXPECT_TRUE(m.MatchStarted());
  EXPECT_TRUE(AllFrozen(match, false));
  // Find gives null for an object without an outline, hence the ASSERT before the pointer is used.
  const OutlineHighlight* outline = OutlineHighlight::Find(first);
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(outline->IsHighlighted());
  EXPECT_EQ(outline->LoadedProfile().color, m.selectedProfile.color);
  EXPECT_FLOAT_EQ(outline->LoadedProfile().width, m.selectedProfile.width);
}

TEST(GameManager, ANewSelectionMovesTheOutlineAndTheSameOneChangesNothing) {
  MatchTestScene match;
  GameManager& m = match.Manager();
  GameObject& first = match.Vehicle(0).GetGameObject();
  GameObject& second = match.Vehicle(2).GetGameObject();
  m.SelectedVehicle(first.GetTransform());
  m.SelectedVehicle(second.GetTransform());
  EXPECT_EQ(m.selectedVehicle.Get(), &second);
  // The old vehicle loses its outline altogether; an outline that was only switched off would
  // still be found.
  EXPECT_EQ(OutlineHighlight::Find(first), nullptr);
  ASSERT_NE(OutlineHighlight::Find(second), nullptr);
  EXPECT_TRUE(OutlineHighlight::Find(second)->IsHighlighted());

  // Again the same vehicle: nothing at all happens (not even the profile reload).
  match.Object("Instructions").SetActive(true);
  // Switched off by hand, as the panel above was switched on: had the repeated call done any of
  // its usual work, one of these two states would flip back.
  OutlineHighlight::Find(second)->SetHighlighted(false);
  m.SelectedVehicle(second.GetTransform());
  EXPECT_TRUE(match.Shown("Instructions"));
  EXPECT_FALSE(OutlineHighlight::Find(second)->IsHighlighted());
  EXPECT_EQ(OutlineHighlight::Find(first), nullptr);
}

TEST(GameManager, TeamChoiceSetsTheTeamStartsTheMatchAndSwapsThePanels) {
  for (const bool isA : {true, false}) {
    SCOPED_TRACE(isA ? "team A" : "team B");
    MatchTestScene match;
    GameManager& m = match.Manager();
    m.PressedSelectTeam(isA);
    // The flag is already false at creation, so only the team A round shows that the call writes
    // it.
    EXPECT_EQ(m.isTeamA, isA);
    EXPECT_FALSE(match.Shown("SelectTeam"));
    EXPECT_FALSE(match.Shown("Ready"));
    EXPECT_TRUE(match.Shown("Restart"));
    EXPECT_FALSE(match.Shown("LevelText"));
    EXPECT_TRUE(match.Shown("Instructions"));  // until the first selection
    EXPECT_TRUE(m.MatchStarted());
    EXPECT_TRUE(AllFrozen(match, false));
  }
}

TEST(GameManager, ReadyStartsTheMatchAndLeavesTheTeamChoiceOpen) {
  MatchTestScene match;
  GameManager& m = match.Manager();
  m.PressedReadyBTN();
  EXPECT_TRUE(m.MatchStarted());
  EXPECT_TRUE(AllFrozen(match, false));
  EXPECT_FALSE(match.Shown("Ready"));
  EXPECT_TRUE(match.Shown("SelectTeam"));
  // Restart appears with the team choice, not with the start of the match.
  EXPECT_FALSE(match.Shown("Restart"));
  // Starting again only repeats the same settings.
  m.PressedSelectTeam(true);
  EXPECT_TRUE(AllFrozen(match, false));
  EXPECT_FALSE(match.Shown("Ready"));
}

TEST(GameManager, AVehicleLeavingPlayEndsTheMatchWhenItsTeamIsEmpty) {
  enum class Result { None, Win, Loss };
  struct Case {
    const char* name;
    bool playerIsA;
    std::vector<size_t> leaving;  // vehicles 0, 1 are team A; 2, 3 team B
    Result result;
  };
  const Case cases[] = {
      {"A player, B emptied", true, {2, 3}, Result::Win},
      {"A player, A emptied", true, {0, 1}, Result::Loss},
      {"B player, A emptied", false, {1, 0}, Result::Win},
      {"B player, B emptied", false, {3, 2}, Result::Loss},
      {"one of each", true, {0, 2}, Result::None},
      {"after a win a later loss is ignored", true, {2, 3, 0, 1}, Result::Win},
      {"after a loss a later win is ignored", true, {0, 1, 2, 3}, Result::Loss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchTestScene match;
    GameManager& m = match.Manager();
    m.PressedSelectTeam(c.playerIsA);
    PutAllInPlay(match);
    LogCapture log;
    for (size_t index : c.leaving) m.RemoveVehicleFromCamera(match.Vehicle(index).GetGameObject());
    // Vehicles keep leaving the view after the result is fixed: in the rows where all four go,
    // both lists must reach 0 although the first result stands.
    EXPECT_EQ(m.cameraTargets.size(), 4u - c.leaving.size());
    EXPECT_EQ(m.multiTarget->Targets().size(), 4u - c.leaving.size());
    for (size_t index : c.leaving)
      for (const Ref<GameObject>& target : m.multiTarget->Targets())
        EXPECT_NE(target.Get(), &match.Vehicle(index).GetGameObject());
    EXPECT_EQ(m.alreadyLevelComplete, c.result == Result::Win);
    EXPECT_EQ(m.alreadyGameOver, c.result == Result::Loss);
    EXPECT_EQ(match.Shown("Winner"), c.result == Result::Win);
    EXPECT_EQ(match.Shown("Lost"), c.result == Result::Loss);
    // Counted rather than just looked for, so a result announced twice fails too.
    EXPECT_EQ(log.Count(LogLevel::Info, "Level Complete"), c.result == Result::Win ? 1 : 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Over"), c.result == Result::Loss ? 1 : 0);
    // A win slows the game to 0.3, a loss stops it, and an undecided match runs at 1. In the rows
    // with a later opposite result, the scale of the first must stay.
    const float scale = c.result == Result::Win ? 0.3f : c.result == Result::Loss ? 0.0f : 1.0f;
    EXPECT_FLOAT_EQ(match.t->GetTime().TimeScale(), scale);
  }
}

TEST(GameManager, EmptyingBothTeamsAtOnceGivesTheResultOfTeamAFirst) {
  // One vehicle a side, counts already at the last vehicle: team A's check comes first.
  for (const bool playerIsA : {true, false}) {
    SCOPED_TRACE(playerIsA ? "team A" : "team B");
    MatchTestScene match(MatchSetup{{true, false}, std::nullopt});
    GameManager& m = match.Manager();
    m.isTeamA = playerIsA;
    // Removing vehicle 0 takes team A from 1 to 0 while B is at 0 already, so both teams are empty
    // in one call. With A checked first, an A player loses and a B player wins; checking B first
    // would swap the results. The vehicle was never listed as a camera target, yet its leaving
    // still counts.
    m.aliveTeamA = 1;
    m.aliveTeamB = 0;
    m.RemoveVehicleFromCamera(match.Vehicle(0).GetGameObject());
    EXPECT_EQ(m.alreadyGameOver, playerIsA);
    EXPECT_EQ(m.alreadyLevelComplete, !playerIsA);
  }
}

TEST(GameManager, RestartReloadsTheSceneWithTimeScaleOne) {
  MatchTestScene match;
  // The id is kept instead of a pointer: the reload destroys this controller, and a new one could
  // land at the same address.
  const uint64_t before = match.Manager().InstanceId();
  match.Manager().PressedSelectTeam(true);
  match.Manager().GameOver();
  // Makes sure the scale really was 0, or the check for 1 after the reload would prove nothing.
  ASSERT_FLOAT_EQ(match.t->GetTime().TimeScale(), 0.0f);
  match.Manager().PressedRestartBTN();
  // A scene load takes effect at the end of the frame, so the new controller exists only after
  // this step.
  match.t.Step();
  ASSERT_NE(GameManager::Instance.Get(), nullptr);
  EXPECT_NE(GameManager::Instance->InstanceId(), before);
  EXPECT_EQ(match.scene().Name(), MatchTestScene::kSceneName);
  EXPECT_FLOAT_EQ(match.t->GetTime().TimeScale(), 1.0f);
  EXPECT_TRUE(match.Shown("SelectTeam"));
  EXPECT_FALSE(match.Shown("Lost"));
  EXPECT_FALSE(GameManager::Instance->MatchOver());
}

}  // namespace
}  // namespace bd
