#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MultiTargetCamera.h"

namespace bd {

class Transform;
class VehicleTreadmill;

/// The team match controller: the team choice, the selected vehicle with its outline, the
/// start of the match (every vehicle becomes a physical body), the vehicles still in play and
/// the result, a win in slow motion or a loss with the game frozen. Published as `Instance`
/// at creation.
class GameManager : public Component {
 public:
  /// The preference key of the match level (integer, 0 when absent); only read here.
  static constexpr const char* kLevelKey = "level";
  /// Time scale after a win and after a loss.
  static constexpr float kWinTimeScale = 0.3f;
  static constexpr float kLossTimeScale = 0.0f;

  /// The match controller of the loaded scene; empty when there is none.
  inline static Ref<GameManager> Instance;

  /// Start button, hidden once the match starts.
  Ref<GameObject> readyBTN;
  /// Instructions panel, shown at creation and hidden at the first selection.
  Ref<GameObject> instructionsUI;
  /// Panels shown on a win and on a loss.
  Ref<GameObject> winnerUI;
  Ref<GameObject> lostUI;
  /// Team choice panel.
  Ref<GameObject> selectTeamUI;
  /// Restart button, shown after the team choice.
  Ref<GameObject> restartBTN;
  /// Object with the text widget (on it or below it) that shows the level.
  Ref<GameObject> currentLevelTXT;
  /// Every vehicle of the scene, found at creation.
  std::vector<Ref<VehicleTreadmill>> cars;
  /// Objects the multi-target camera keeps in view.
  std::vector<Ref<GameObject>> cameraTargets;
  /// The camera rig.
  Ref<MultiTargetCamera> multiTarget;
  /// Look of the outline on the selected vehicle.
  HighlightProfile selectedProfile;
  /// The match level as stored under kLevelKey.
  int32_t LEVEL = 0;
  /// Vehicles of each team still in play.
  int32_t aliveTeamA = 0;
  int32_t aliveTeamB = 0;
  /// The selected vehicle; none at first.
  Ref<GameObject> selectedVehicle;
  /// The player plays team A (true) or team B (false).
  bool isTeamA = false;
  /// At most one result per match.
  bool alreadyLevelComplete = false;
  bool alreadyGameOver = false;

  /// The ready button: starts the match.
  void PressedReadyBTN();
  /// The team buttons: team A (true) or B (false); starts the match.
  void PressedSelectTeam(bool isA);
  /// The restart button: reloads the loaded scene.
  void PressedRestartBTN();
  /// Selects the vehicle of `vehicle` and outlines it; the first selection starts the match.
  void SelectedVehicle(Transform& vehicle);
  /// A vehicle leaves play: off the camera, off its team's count, and a result when a team is empty.
  void RemoveVehicleFromCamera(GameObject& vehicle);
  /// A win: slow motion and the winner panel, unless a result was already reached.
  void LevelComplete();
  /// A loss: the game frozen and the lost panel, unless a result was already reached.
  void GameOver();
  /// Hands a copy of `cameraTargets` to the camera.
  void UpdateCamTargets();

  /// Whether the match has started (vehicles are physical bodies).
  bool MatchStarted() const { return matchStarted; }
  /// Whether a win or a loss has been reached.
  bool MatchOver() const { return alreadyLevelComplete || alreadyGameOver; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void StartMatch();

  bool matchStarted = false;
};

}  // namespace bd
