/*
 * Runs a team match from vehicle selection to its single result. The ready button, the team choice
 * and the first selected vehicle all lead to StartMatch, which frees the vehicles' bodies.
 * RemoveVehicleFromCamera then counts the teams down and picks a win or a loss from the player's
 * side, and two flags let only the first result through.
 */
#include "boot/GameManager.h"

#include <algorithm>
#include <string>

#include "boot/VehicleTreadmill.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Text.h"

namespace bd {
namespace {

// An empty reference is skipped, so a scene may leave out panels and buttons.
void SetShown(const Ref<GameObject>& object, bool shown) {
  if (GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void GameManager::Awake() {
  Instance = this;
  Engine& engine = GetEngine();
  engine.GetTime().SetTimeScale(1.0f);
  LEVEL = engine.Prefs().GetInt(kLevelKey, 0);
  cameraTargets.clear();
  cars.clear();
  for (VehicleTreadmill* car : GetScene().FindAll<VehicleTreadmill>()) cars.emplace_back(car);
  // The stored level counts from 0 and the label from 1, so 0 shows "LEVEL: 1". Widening to 64
  // bits before adding keeps the largest 32-bit level from overflowing.
  if (GameObject* label = currentLevelTXT.Get())
    if (Text* text = label->GetComponentInChildren<Text>(true))
      text->SetText("LEVEL: " + std::to_string(int64_t{LEVEL} + 1));
  UpdateCamTargets();
  SetShown(instructionsUI, true);
}

void GameManager::OnDestroy() {
  // During a reload a newer manager may already be published; only the current one may clear the
  // reference.
  if (Instance.Get() == this) Instance = nullptr;
}

void GameManager::PressedReadyBTN() { StartMatch(); }

void GameManager::PressedSelectTeam(bool isA) {
  isTeamA = isA;
  SetShown(selectTeamUI, false);
  StartMatch();
  SetShown(restartBTN, true);
  SetShown(currentLevelTXT, false);
}

void GameManager::PressedRestartBTN() { GetEngine().Scenes().Load(GetScene().Name()); }

void GameManager::SelectedVehicle(Transform& vehicle) {
  GameObject& chosen = vehicle.Owner();
  if (selectedVehicle.Get() == &chosen) return;
  if (GameObject* previous = selectedVehicle.Get()) {
    OutlineHighlight::RemoveFrom(*previous);
  } else {
    SetShown(instructionsUI, false);
    StartMatch();
  }
  selectedVehicle = &chosen;
  OutlineHighlight& highlight = OutlineHighlight::AddTo(chosen);
  highlight.SetProfile(selectedProfile);
  highlight.LoadProfile();
  highlight.SetHighlighted(true);
}

// Can run more than once, as when a selection follows the ready button; a repeat sets the same
// values again.
void GameManager::StartMatch() {
  matchStarted = true;
  SetShown(readyBTN, false);
  for (const Ref<VehicleTreadmill>& car : cars)
    if (car && car->myRB) car->myRB->isKinematic = false;
}

void GameManager::RemoveVehicleFromCamera(GameObject& vehicle) {
  std::erase_if(cameraTargets,
                [&vehicle](const Ref<GameObject>& target) { return target.Get() == &vehicle; });
  UpdateCamTargets();
  const VehicleTreadmill* car = vehicle.GetComponent<VehicleTreadmill>();
  if (car != nullptr && car->isTeamA)
    --aliveTeamA;
  else
    --aliveTeamB;
  // With the player on team A, team B going from 1 to 0 is a win, and team A reaching 0 a loss.
  if (aliveTeamA <= 0) {
    if (isTeamA)
      GameOver();
    else
      LevelComplete();
  }
  if (aliveTeamB <= 0) {
    if (isTeamA)
      LevelComplete();
    else
      GameOver();
  }
}

void GameManager::LevelComplete() {
  if (alreadyLevelComplete || alreadyGameOver) return;
  alreadyLevelComplete = true;
  Log::Info("Level Complete");
  GetEngine().GetTime().SetTimeScale(kWinTimeScale);
  SetShown(winnerUI, true);
}

void GameManager::GameOver() {
  if (alreadyLevelComplete || alreadyGameOver) return;
  alreadyGameOver = true;
  Log::Info("Game Over");
  GetEngine().GetTime().SetTimeScale(kLossTimeScale);
  SetShown(lostUI, true);
}

void GameManager::UpdateCamTargets() {
  if (MultiTargetCamera* camera = multiTarget.Get()) camera->SetTargets(cameraTargets);
}

}  // namespace bd
