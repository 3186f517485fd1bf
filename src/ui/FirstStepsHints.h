#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "actions/BombThrower.h"
#include "engine/base/Ref.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"
#include "ui/CarScrollView.h"
#include "ui/GameUI.h"

namespace bd {

/// One-time hints for a new player's first steps, in order: "buy a car" next to the first
/// card's purchase button, then "tap a car" over a car on the first belt, then "press UP" at
/// the level-up button once the bar is full. A hint shows while its target is on screen and
/// goes for good once its step is done; each done step is stored under a key of our own, so
/// a returning player never sees it again. A player who already owns a car or has levelled up
/// has done the steps before.
class FirstStepsHints : public Component {
 public:
  enum class Step { None, BuyCar, TapCar, LevelUp };
  /// Which way the pointer points at the target (the hint lies on the other side).
  enum class Pointing { Down, Up, Right };

  static constexpr const char* kBuyCarKey = "HintBuyCarDone";
  static constexpr const char* kTapCarKey = "HintTapCarDone";
  static constexpr const char* kLevelUpKey = "HintLevelUpDone";
  static constexpr const char* kBuyCarText = "buy a car";
  static constexpr const char* kTapCarText = "tap a car";
  static constexpr const char* kLevelUpText = "press UP";
  /// Canvas units the pointer bobs towards its target and back, and bobs per second.
  static constexpr float kBobUnits = 14.0f;
  static constexpr float kBobsPerSecond = 1.6f;

  /// The shop of the first treadmill: its first card's purchase button is the first target.
  Ref<CarScrollView> firstShop;
  /// The level-up button.
  Ref<Button> levelUpButton;
  /// The tap blast, whose shoved cars tell that the player tapped one.
  Ref<BombThrower> bombThrower;
  /// The first treadmill's cars parent: its cars are the second target.
  Ref<GameObject> carsParent;
  /// The game screen: hints show only while the first treadmill is in view.
  Ref<GameUI> gameUI;
  /// Hints hide while one of these covers the game (found at start: the popups with a backdrop).
  std::vector<Ref<Component>> modalPopups;
  /// The scene's main camera; set at start.
  Ref<Camera> mainCamera;
  /// A full-screen rect on the game's canvas; the hint's two rects below are anchored at its
  /// bottom-left, so their positions are canvas points.
  Ref<RectTransform> layer;
  /// The hint's label on its pill, and the pointer (an arrow image) between it and the target.
  Ref<RectTransform> bubble;
  Ref<Text> label;
  Ref<RectTransform> pointer;
  Ref<Image> pointerImage;

  /// The hint on screen now.
  Step Showing() const { return showing; }
  /// Every hint that appeared, in order; a hint that went and came back counts once more only
  /// after another one showed in between.
  const std::vector<Step>& Appeared() const { return appeared; }
  /// The label of a step's hint.
  static const char* TextOf(Step step);
  /// Whether a step is done (stored).
  bool IsDone(Step step) const;

  /// Answers a car purchase: the first step is done.
  void CarPurchasedCallback();
  /// Answers the level-up press: the last step is done.
  void LevelUpButtonClickedCallback();

  void Start() override;
  void LateUpdate() override;

 private:
  void MarkDone(Step step);
  // The step to show now and where its target is (canvas units); None when nothing shows.
  Step Choose(glm::vec2& target, Pointing& pointing) const;
  void Place(Step step, glm::vec2 target, Pointing pointing);
  bool PopupShown() const;
  void Hide();

  bool buyDone = false;
  bool tapDone = false;
  bool levelUpDone = false;
  int64_t shovedAtStart = 0;
  Step showing = Step::None;
  std::vector<Step> appeared;
};

}  // namespace bd
