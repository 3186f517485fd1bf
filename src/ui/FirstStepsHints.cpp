/*
 * Picks at most one hint per frame and draws it as a text bubble with a bobbing pointer beside its
 * target. Start loads the stored done flags, takes the shove baseline and collects the popups.
 * LateUpdate then checks for a tap and asks Choose, which changes no state, for a step and its
 * target. The answer goes to Place, or to Hide when there is none. Once set, a done flag is not
 * cleared here; MarkDone sets it in memory and in the preference store together, so the two agree.
 */
#include "ui/FirstStepsHints.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/LevelManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"
#include "ui/RewardPopup.h"
#include "ui/SettingsPopup.h"
#include "ui/WidgetSight.h"

namespace bd {

// The flags are read before the checks for older progress because MarkDone skips a step already
// done. A returning player therefore causes no second write or log line.
void FirstStepsHints::Start() {
  mainCamera = Camera::Main(GetScene());
  const PreferenceStore& prefs = GetEngine().Prefs();
  buyDone = prefs.GetInt(kBuyCarKey, 0) == 1;
  tapDone = prefs.GetInt(kTapCarKey, 0) == 1;
  levelUpDone = prefs.GetInt(kLevelUpKey, 0) == 1;
  // Progress from before these hints: an owned car or a level-up means the steps are known.
  if (const CarScrollView* shop = firstShop.Get())
    for (const CarData* model : shop->carsData)
      if (model != nullptr && CarScrollView::GetCarLevel(prefs, *model) > 0) MarkDone(Step::BuyCar);
  // Levels count from 0, so any value above 0 means the level-up button has done its work before.
  if (const LevelManager* levels = LevelManager::instance.Get();
      levels != nullptr && levels->GetLevel() > 0) {
    MarkDone(Step::BuyCar);
    MarkDone(Step::TapCar);
    MarkDone(Step::LevelUp);
  }
  // LateUpdate compares the blast's counter with this baseline, so earlier shoves do not finish
  // the tap step. With a baseline of 7, a count of 8 does.
  if (const BombThrower* thrower = bombThrower.Get()) shovedAtStart = thrower->carCollidersShoved;
  // The popups are gathered once, so one created later has to be added to the list to hide the
  // hints.
  for (RewardPopup* popup : GetScene().FindAll<RewardPopup>()) modalPopups.emplace_back(popup);
  for (SettingsPopup* popup : GetScene().FindAll<SettingsPopup>()) modalPopups.emplace_back(popup);
  Hide();
}

const char* FirstStepsHints::TextOf(Step step) {
  switch (step) {
    case Step::BuyCar:
      return kBuyCarText;
    case Step::TapCar:
      return kTapCarText;
    case Step::LevelUp:
      return kLevelUpText;
    case Step::None:
      break;
  }
  return "";
}

// None counts as done, which also makes MarkDone(None) return before it logs or stores anything.
bool FirstStepsHints::IsDone(Step step) const {
  switch (step) {
    case Step::BuyCar:
      return buyDone;
    case Step::TapCar:
      return tapDone;
    case Step::LevelUp:
      return levelUpDone;
    case Step::None:
      break;
  }
  return true;
}

void FirstStepsHints::MarkDone(Step step) {
  // The purchase and level-up callbacks may come many times; the first one writes and logs, the
  // rest end here.
  if (IsDone(step)) return;
  PreferenceStore& prefs = GetEngine().Prefs();
  Log::Info("HINT: \"{}\" done", TextOf(step));
  switch (step) {
    case Step::BuyCar:
      buyDone = true;
      prefs.SetInt(kBuyCarKey, 1);
      break;
    case Step::TapCar:
      tapDone = true;
      prefs.SetInt(kTapCarKey, 1);
      break;
    case Step::LevelUp:
      levelUpDone = true;
      prefs.SetInt(kLevelUpKey, 1);
      break;
    case Step::None:
      break;
  }
}

void FirstStepsHints::CarPurchasedCallback() { MarkDone(Step::BuyCar); }

void FirstStepsHints::LevelUpButtonClickedCallback() { MarkDone(Step::LevelUp); }

// The list holds the popups by their base class, so each is cast back to reach its own IsShown. An
// empty Ref gives null, which fails both casts and is skipped.
bool FirstStepsHints::PopupShown() const {
  for (const Ref<Component>& popup : modalPopups) {
    const Component* c = popup.Get();
    if (const auto* reward = dynamic_cast<const RewardPopup*>(c); reward != nullptr && reward->IsShown())
      return true;
    if (const auto* settings = dynamic_cast<const SettingsPopup*>(c);
        settings != nullptr && settings->IsShown())
      return true;
  }
  return false;
}

// The first step whose target can be pointed at wins. A step that is not done but has no visible
// target does not block the others: with the purchase button scrolled away, a usable level-up
// button still gets its hint. The two outputs are written just on the paths that return a step.
FirstStepsHints::Step FirstStepsHints::Choose(glm::vec2& target, Pointing& pointing) const {
  if (PopupShown()) return Step::None;
  const GameUI* screen = gameUI.Get();
  if (screen != nullptr && screen->currentTreadmillButtonIndex != 0) return Step::None;
  const RectTransform* area = layer.Get();
  const Canvas* canvas = area != nullptr ? Canvas::Above(area->GetGameObject()) : nullptr;
  // The canvas is needed to convert the car's position below, but a missing layer turns off the
  // button hints as well.
  if (canvas == nullptr) return Step::None;

  if (!buyDone) {
    const CarScrollView* shop = firstShop.Get();
    const CarUiContainer* card = shop != nullptr ? shop->GetCard(0) : nullptr;
    const Button* button = card != nullptr ? card->GetPurchaseButton() : nullptr;
    const auto* rect = button != nullptr ? button->GetGameObject().GetComponent<RectTransform>() : nullptr;
    if (rect != nullptr && button->IsInteractable() && IsInSight(button->GetGameObject())) {
      const Rect drawn = rect->GetDrawnRect();
      // The target is the middle of the button's left edge, since a pointer aimed right has its
      // bubble on the left.
      target = glm::vec2(drawn.min.x, drawn.Center().y);
      pointing = Pointing::Right;
      return Step::BuyCar;
    }
  }
  // The level-up comes first once the bar is full: it is what the player can do next.
  if (!levelUpDone) {
    const Button* button = levelUpButton.Get();
    const auto* rect = button != nullptr ? button->GetGameObject().GetComponent<RectTransform>() : nullptr;
    // LevelManagerUI makes its button interactable at full progress, so this test also tells
    // whether the bar is full.
    if (rect != nullptr && button->IsInteractable() && IsInSight(button->GetGameObject())) {
      const Rect drawn = rect->GetDrawnRect();
      target = glm::vec2(drawn.Center().x, drawn.min.y);
      pointing = Pointing::Up;
      return Step::LevelUp;
    }
  }
  if (buyDone && !tapDone && mainCamera) {
    const GameObject* parent = carsParent.Get();
    // The car nearest the drop (largest Z) is the one a tap sends off soonest.
    const Transform* best = nullptr;
    // Inactive cars are passed over, and on equal Z the earlier child is kept because the
    // comparison is strict.
    if (parent != nullptr)
      for (const Transform* child : parent->GetTransform().Children())
        if (child->Owner().ActiveInHierarchy() &&
            (best == nullptr || child->Position().z > best->Position().z))
          best = child;
    if (best != nullptr) {
      // Under the car, over the empty belt: the cars ride near its far end, under the level bar.
      const glm::vec3 screen = mainCamera->WorldToScreenPoint(best->Position());
      // A point at or behind the camera has no usable screen position, so the hint stays hidden
      // for it.
      if (screen.z > 0.0f) {
        target = canvas->ScreenToCanvas(glm::vec2(screen)) - glm::vec2(0.0f, 30.0f);
        pointing = Pointing::Up;
        return Step::TapCar;
      }
    }
  }
  return Step::None;
}

void FirstStepsHints::LateUpdate() {
  // The tap has no callback here, so the counter is polled. This happens before Choose, so the
  // hint disappears in the same frame the tap is noticed.
  if (!tapDone && buyDone) {
    const BombThrower* thrower = bombThrower.Get();
    if (thrower != nullptr && thrower->carCollidersShoved > shovedAtStart) MarkDone(Step::TapCar);
  }
  glm::vec2 target(0.0f);
  Pointing pointing = Pointing::Down;
  const Step step = Choose(target, pointing);
  if (step == Step::None) {
    Hide();
    return;
  }
  // Hide resets `showing`, so the first test alone would record a hint again after every popup.
  // Checking the last entry prevents that: buy, hidden, buy gives one entry, while buy, level-up,
  // buy gives three.
  if (step != showing && (appeared.empty() || appeared.back() != step)) {
    appeared.push_back(step);
    Log::Info("HINT: \"{}\" shown at {:.1f} s", TextOf(step), GetEngine().GetTime().Now());
  }
  showing = step;
  Place(step, target, pointing);
}

// Lays the parts out in a line from the target: a gap, the pointer, then the bubble. It runs each
// frame a hint shows, so the hint follows a moving car.
void FirstStepsHints::Place(Step step, glm::vec2 target, Pointing pointing) {
  RectTransform* box = bubble.Get();
  RectTransform* arrow = pointer.Get();
  if (box == nullptr || arrow == nullptr) return;
  box->GetGameObject().SetActive(true);
  arrow->GetGameObject().SetActive(true);
  if (Text* text = label.Get()) text->SetText(TextOf(step));
  if (Image* image = pointerImage.Get())
    image->sprite = pointing == Pointing::Down ? "arrow_down"
                    : pointing == Pointing::Up ? "arrow_up"
                                               : "arrow_right";

  const auto seconds = static_cast<float>(GetEngine().GetTime().Now());
  // The sine is mapped to 0..1, so the bob runs from 0 to 14 units and never pushes the pointer
  // into the target. One cycle takes 1 / 1.6 = 0.625 s.
  const float bob =
      kBobUnits * (0.5f + 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * kBobsPerSecond * seconds));
  // From the target towards the hint: up when the pointer points down, and so on.
  const glm::vec2 away = pointing == Pointing::Down ? glm::vec2(0.0f, 1.0f)
                         : pointing == Pointing::Up ? glm::vec2(0.0f, -1.0f)
                                                    : glm::vec2(-1.0f, 0.0f);
  // The dot product picks the half size along the pointing axis. An arrow of 40 by 60 pointing up
  // or down gives 30, and pointing right gives 20.
  const float arrowReach = glm::dot(glm::abs(away), arrow->sizeDelta * 0.5f);
  const float boxReach = glm::dot(glm::abs(away), box->sizeDelta * 0.5f);
  const glm::vec2 arrowAt = target + away * (arrowReach + 6.0f + bob);
  arrow->anchoredPosition = arrowAt;
  // Measured from the moving arrow, so the bubble bobs with it, and the 4 units make the two
  // overlap slightly. With reaches of 30 and 25, the centres are 51 apart.
  glm::vec2 boxAt = arrowAt + away * (arrowReach + boxReach - 4.0f);
  // The pill stays on screen even when its target is near an edge.
  if (const RectTransform* area = layer.Get()) {
    const float width = area->GetRect().Width();
    const float half = box->sizeDelta.x * 0.5f + 16.0f;
    // For a layer 400 wide and a bubble 200 wide, `half` is 116 and x stays within 116..284. The
    // inner max covers a bubble too wide for the layer, where std::clamp would get an upper bound
    // below the lower one, which is undefined.
    boxAt.x = std::clamp(boxAt.x, half, std::max(half, width - half));
  }
  box->anchoredPosition = boxAt;
}

// Clears what is on screen but leaves the done flags and the history alone, so the same hint can
// return next frame.
void FirstStepsHints::Hide() {
  showing = Step::None;
  if (RectTransform* box = bubble.Get()) box->GetGameObject().SetActive(false);
  if (RectTransform* arrow = pointer.Get()) arrow->GetGameObject().SetActive(false);
}

}  // namespace bd
