#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "engine/base/Input.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Text.h"

namespace bd {

class CarData;

/// A developer panel over the game screen, hidden at start and toggled by `toggleKey`. It
/// shows the frame time (and, while the engine's cap on fixed steps per frame holds the game
/// back, how fast the game time runs against the clock), the cars on each belt and the preference store's
/// file, and offers shortcuts that stand in for the shop: coins (+1,000 or ×10) and a free level for a car
/// model (the models taken in turn), and a way into the team match mode. Nothing in the game needs it.
class DeveloperOverlay : public Component {
 public:
  /// Coins one press of the grant button adds.
  static constexpr int32_t kGrantedCoins = 1000;
  /// What the multiply button multiplies the balance by.
  static constexpr int32_t kCoinFactor = 10;
  /// The scene the team match button loads.
  static constexpr const char* kTeamMatchSceneName = "Match";
  /// Seconds between two refreshes of the shown figures.
  static constexpr float kRefreshSeconds = 0.25f;
  /// Weight of the newest frame in the shown frame time (an exponential average).
  static constexpr float kFrameTimeSmoothing = 0.1f;

  /// The key that shows and hides the panel.
  Key toggleKey = Key::F1;
  /// The panel; shown and hidden through its alpha, interactable and touch flags.
  Ref<CanvasGroup> panel;
  Ref<Text> frameTimeText;
  Ref<Text> carsText;
  Ref<Text> storeText;
  /// The selected model and its stored level.
  Ref<Text> modelText;
  Ref<Button> grantCoinsButton;
  Ref<Button> multiplyCoinsButton;
  Ref<Button> nextModelButton;
  Ref<Button> raiseCarLevelButton;
  /// Leaves the game for the team match mode.
  Ref<Button> teamMatchButton;
  /// The cars parents of the belts, in treadmill order.
  std::vector<Ref<GameObject>> carsParents;
  /// The models the level button can raise (catalogue assets).
  std::vector<const CarData*> carDatas;
  /// Raised after a free level, as a purchase would, so the level bar fills.
  GameEvent* carPurchasedEvent = nullptr;  // an application asset
  /// Index into `carDatas` of the model the level button raises.
  int32_t selectedModel = 0;

  /// Shows or hides the panel.
  void SetShown(bool shown);
  bool IsShown() const { return shown; }
  /// Adds kGrantedCoins to the wallet.
  void GrantCoinsCallback();
  /// Multiplies the wallet's balance by kCoinFactor.
  void MultiplyCoinsCallback();
  /// Selects the next model, back to the first after the last.
  void NextModelCallback();
  /// Stores the selected model's level + 1 and raises `carPurchasedEvent` for it.
  void RaiseCarLevelCallback();
  /// Loads the team match scene (kTeamMatchSceneName) through the scene manager.
  void TeamMatchCallback();
  /// Rewrites every shown figure now.
  void Refresh();

  /// Average frame time in milliseconds (unscaled).
  float FrameMilliseconds() const { return frameMilliseconds; }

  void Start() override;
  void Update() override;

 private:
  const CarData* SelectedModel() const;

  bool shown = false;
  float frameMilliseconds = 0.0f;
  float sinceRefresh = 0.0f;
  // The clocks at the last refresh, to tell how much game time the step cap dropped since.
  double realAtRefresh = 0.0;
  double droppedAtRefresh = 0.0;
};

}  // namespace bd
