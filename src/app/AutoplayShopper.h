#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/base/Random.h"
#include "engine/base/Ref.h"

namespace bd {

class Button;
class CarScrollView;
class Engine;
class GameUI;
class RewardPopup;
class Scene;
class ScrollRect;

/// The shopping half of the headless player: it plays the shop with the presses a finger
/// makes. It closes the reward popups (the video reward when a publisher's kit can show one
/// and the extra coins are worth the wait, else the plain reward), presses the level-up
/// button when the bar is full, moves to a reachable treadmill whose next car levels pay
/// more per coin, and buys the cheapest affordable car level, size level or belt upgrade of
/// the treadmill in view: it opens the right tab and drags the list until the button shows.
/// One gesture at a time; the rest of the bot waits while a gesture is under way.
class AutoplayShopper {
 public:
  /// Scene seconds between a look at the shop and the next when nothing was worth buying.
  static constexpr float kLookGap = 1.0f;
  /// Range of scene seconds between two shop presses, like a finger moving on.
  static constexpr float kMinPressGap = 0.25f;
  static constexpr float kMaxPressGap = 0.55f;
  /// Seconds after a popup's build-up before its buttons are pressed.
  static constexpr float kPopupSettleSeconds = 0.2f;
  /// Frames a drag takes to move, and frames the finger rests before lifting (so the list
  /// does not glide on).
  static constexpr int kDragMoveFrames = 12;
  static constexpr int kDragRestFrames = 24;
  /// Drags tried on one button before the list is scrolled to it directly.
  static constexpr int kDragsBeforeFallback = 3;
  /// Scene seconds over which the coins coming in are averaged.
  static constexpr double kIncomeWindow = 20.0;

  explicit AutoplayShopper(uint64_t seed) : random(seed ^ 0xC2B2AE3D27D4EB4Full) {}

  /// True while a gesture (a press awaiting its release, or a drag) is under way; `Feed`
  /// must then be called before anything else touches the pointer.
  bool InGesture() const { return gesture != Gesture::None; }
  /// Feeds this frame's shop gesture, if any. Returns true when it used the pointer or a
  /// popup is open (the rest of the bot then leaves the pointer alone this frame).
  bool Feed(Engine& engine);

  /// Presses made (taps and drags).
  int Presses() const { return presses; }
  int Drags() const { return drags; }
  /// Drags that did not bring the button into view, after which the list was set directly.
  int ScrollFallbacks() const { return scrollFallbacks; }
  /// Rewards taken from the popups: plain rewards and video rewards paid.
  int RewardClaims() const { return rewardClaims; }
  int RewardVideos() const { return rewardVideos; }
  /// Presses of the level-up button and of the treadmill arrows.
  int LevelUpPresses() const { return levelUpPresses; }
  int TreadmillMoves() const { return treadmillMoves; }

 private:
  enum class Gesture { None, Release, Drag };
  enum class Pending { None, Claim, Video };

  // The scene objects the shopper uses, found again after a scene load.
  void FindParts(Scene& scene);
  // Popups first: they swallow every UI press. True when it acted or is waiting on one.
  bool HandlePopups(Engine& engine, Scene& scene);
  bool PressLevelUp(Engine& engine, Scene& scene);
  bool MoveTreadmill(Engine& engine, Scene& scene);
  bool Shop(Engine& engine, Scene& scene);
  // Presses `button` when a press at its centre would reach it; else scrolls `list` towards
  // it (when given). Returns whether it used the pointer.
  bool PressOrScroll(Engine& engine, Scene& scene, Button& button, ScrollRect* list);
  void Press(Engine& engine, glm::vec2 screen);
  void StartDrag(Engine& engine, glm::vec2 from, glm::vec2 to);
  void FeedGesture(Engine& engine);
  // After the pointer went up: the next look after a short, random gap.
  void Rest(Engine& engine);
  // Coins per second that the treadmill's owned models bring, for comparing treadmills.
  double Income(Engine& engine, const CarScrollView& shop) const;
  // The price of the cheapest next car level among the treadmill's unlocked cards.
  int32_t CheapestCar(Engine& engine, const CarScrollView& shop) const;
  // Follows the coins coming in (payouts and rewards) over windows of `kIncomeWindow`.
  void TrackIncome(Engine& engine);
  // The best income gained per coin among the next car levels of the treadmill's cards.
  double BestReturn(Engine& engine, const CarScrollView& shop) const;

  Random random;
  Scene* partsOf = nullptr;
  Ref<GameUI> gameUI;
  Ref<Button> levelUpButton;
  Ref<Button> carsTab;
  Ref<Button> upgradesTab;
  Ref<RewardPopup> levelUpPopup;
  Ref<RewardPopup> welcomeBackPopup;

  Gesture gesture = Gesture::None;
  glm::vec2 dragFrom{0.0f};
  glm::vec2 dragTo{0.0f};
  int dragFrame = 0;
  double nextLook = 0.5;

  // The popup being answered: when it was first seen shown, what was pressed on it.
  Ref<RewardPopup> popupInHand;
  double popupSeenAt = 0.0;
  Pending pending = Pending::None;
  bool videoTried = false;

  // The button the last drags tried to bring into view.
  Ref<Button> scrollTarget;
  int dragsOnTarget = 0;

  double incomeRate = 0.0;  // coins per scene second
  bool tracking = false;
  double lastBalance = 0.0;
  double windowStart = 0.0;
  double windowGains = 0.0;

  int presses = 0;
  int drags = 0;
  int scrollFallbacks = 0;
  int rewardClaims = 0;
  int rewardVideos = 0;
  int levelUpPresses = 0;
  int treadmillMoves = 0;
};

}  // namespace bd
