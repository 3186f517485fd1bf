/*
 * Plays the shop as a small state machine that is fed once per frame: a gesture under way is
 * advanced first, and a new decision is taken only between gestures, once `nextLook` has passed.
 * Popups come first, then the level-up button, a treadmill move and a purchase, and the first step
 * that acts ends the look. A press or drag only puts the pointer down and sets `gesture`; later
 * frames lift it, and `Rest` then times the next look. The income measured from the wallet serves
 * the video choice, while treadmills are compared from their model data.
 */
#include "app/AutoplayShopper.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayPolicy.h"

#include "core/CarData.h"
#include "core/CarProgress.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/ScrollRect.h"
#include "ui/CarScrollView.h"
#include "ui/CarUiContainer.h"
#include "ui/GameUI.h"
#include "ui/LevelUpPopup.h"
#include "ui/WelcomeBackPopup.h"
#include "world/TreamillUpgradeButton.h"

namespace bd {
namespace {

const Canvas* CanvasOf(const GameObject& object) { return object.GetComponentInParent<Canvas>(); }

// The centre of a widget's drawn rect, in canvas units.
glm::vec2 CanvasCentre(const GameObject& object) {
  const RectTransform* rect = object.GetComponent<RectTransform>();
  return rect != nullptr ? rect->GetDrawnRect().Center() : glm::vec2(0.0f);
}

glm::vec2 ToScreen(const GameObject& object, glm::vec2 canvasPoint) {
  const Canvas* canvas = CanvasOf(object);
  return canvas != nullptr ? canvas->CanvasToScreen(canvasPoint) : canvasPoint;
}

// Whether a finger pressing the middle of `button` would press it: the point is inside every
// mask above it and the top-most widget there belongs to this button (no popup or panel on it).
bool Reachable(Scene& scene, const Button& button) {
  const GameObject& object = button.GetGameObject();
  const glm::vec2 centre = CanvasCentre(object);
  // The mask test takes the point in canvas units, while the hit test below needs it in screen
  // coordinates.
  if (!RectMask2D::IsVisibleAt(object, centre)) return false;
  return PointerRouter::FindButton(PointerRouter::FindUiTarget(scene, ToScreen(object, centre))) == &button;
}

bool Usable(const Button* button) { return button != nullptr && button->IsInteractable(); }

// Whether a shop button offers its purchase, whichever tab shows now (a hidden list's canvas
// group makes every button in it unusable until its tab is chosen).
bool Offered(const Button* button) {
  return button != nullptr && button->GetInteractable() && button->IsActiveAndEnabled();
}

bool CanAfford(int32_t price) {
  const MoneyManager* wallet = MoneyManager::instance.Get();
  return wallet != nullptr && price >= 0 && wallet->HasEnoughCoins(price);
}

CarScrollView* ShopOf(Scene& scene, int treadmill) {
  GameObject* object = scene.Find("CarShop" + std::to_string(treadmill));
  return object != nullptr ? object->GetComponent<CarScrollView>() : nullptr;
}

// The treadmills the player's level has reached (treadmill t from shown level 10 × t on).
int ReachableTreadmills() {
  const LevelManager* levels = LevelManager::instance.Get();
  // Without a level manager the level counts as 0, and the policy's minimum still leaves the first
  // treadmill. The constant is an index, so one is added to get a count.
  return AutoplayPolicy::ReachableTreadmills(levels != nullptr ? levels->GetLevel() : 0,
                                             GameUI::kLastTreadmillIndex + 1);
}

}  // namespace

void AutoplayShopper::FindParts(Scene& scene) {
  // This pointer is only compared with the active scene to notice a change; it is not
  // dereferenced.
  partsOf = &scene;
  gameUI = scene.FindFirst<GameUI>();
  auto button = [&scene](const char* name) -> Button* {
    GameObject* object = scene.Find(name);
    return object != nullptr ? object->GetComponent<Button>() : nullptr;
  };
  levelUpButton = button("LevelUpButton");
  carsTab = button("CarsTabButton");
  upgradesTab = button("UpgradesTabButton");
  levelUpPopup = scene.FindFirst<LevelUpPopup>();
  welcomeBackPopup = scene.FindFirst<WelcomeBackPopup>();
  // A press still waiting for its result belongs to the previous scene. Dropping it here keeps it
  // from being counted as a reward in the new one.
  popupInHand = nullptr;
  pending = Pending::None;
}

bool AutoplayShopper::Feed(Engine& engine) {
  // Runs before the early returns, so coins that arrive during a gesture or between looks still
  // enter the income window.
  TrackIncome(engine);
  // A pointer that is down must be moved or lifted before anything else is decided, otherwise a
  // second press would start without a release.
  if (gesture != Gesture::None) {
    FeedGesture(engine);
    return true;
  }
  Scene* scene = engine.ActiveScene();
  if (scene == nullptr) return false;
  // Between looks the bot may tap on, but not over a popup being answered.
  if (engine.GetTime().Now() < nextLook) return popupInHand.Get() != nullptr && popupInHand->IsShown();
  if (scene != partsOf) FindParts(*scene);
  if (!gameUI) return false;  // not the game scene
  // The next look, unless a step acts (the gap then follows the press) or wants a look sooner.
  nextLook = engine.GetTime().Now() + kLookGap;
  if (HandlePopups(engine, *scene)) return true;
  // The order of the operands is the order of priority. A step that returns false has not touched
  // the pointer, so the next one may still use it in this same look.
  return PressLevelUp(engine, *scene) || MoveTreadmill(engine, *scene) || Shop(engine, *scene);
}

bool AutoplayShopper::HandlePopups(Engine& engine, Scene& scene) {
  const double now = engine.GetTime().Now();
  // What the last press on a popup did, now that the popup has had a frame to answer.
  if (RewardPopup* popup = popupInHand.Get(); popup != nullptr && pending != Pending::None) {
    if (!popup->IsShown()) {
      // The reward is counted here and not at the press, because only a closed popup shows that
      // the press took effect.
      ++(pending == Pending::Video ? rewardVideos : rewardClaims);
      popupInHand = nullptr;
    }
    // Still open: the video failed (or the press missed); this look chooses again.
    pending = Pending::None;
  }
  for (RewardPopup* popup : {welcomeBackPopup.Get(), levelUpPopup.Get()}) {
    if (popup == nullptr || !popup->IsShown()) continue;
    // A popup that was not in hand starts afresh: its settle time runs from this look and it gets
    // one new try at the video.
    if (popupInHand.Get() != popup) {
      popupInHand = popup;
      popupSeenAt = now;
      videoTried = false;
    }
    // Replaces the longer gap set in `Feed`, so an open popup is checked about ten times a second.
    // Once a press is released, `Rest` overwrites this value.
    nextLook = now + 0.1;
    // A popup first seen at 10 s with a build-up of 1.5 s is answered from about 11.7 s on.
    // Returning true meanwhile keeps the rest of the bot off the pointer.
    if (now < popupSeenAt + popup->BuildUpSeconds() + kPopupSettleSeconds) return true;
    const LevelManager* levels = LevelManager::instance.Get();
    // Without a level manager both rewards are 0, and since the extra coins must be strictly more
    // than the income lost, the plain button is chosen.
    const double plain = levels != nullptr ? levels->GetLevelReward().ToDouble() : 0.0;
    const double video = levels != nullptr ? levels->GetLevelVideoReward().ToDouble() : 0.0;
    // The extra coins of the video must beat what the belt brings in while it plays.
    const bool worthVideo =
        AutoplayPolicy::WorthVideo(engine.Kit() != nullptr, videoTried, plain, video, incomeRate);
    Button* choice = worthVideo ? popup->rewardVideoButton.Get() : popup->takeMoneyButton.Get();
    if (choice == nullptr || !Reachable(scene, *choice)) return true;  // still growing
    Press(engine, ToScreen(choice->GetGameObject(), CanvasCentre(choice->GetGameObject())));
    pending = worthVideo ? Pending::Video : Pending::Claim;
    // Set at the press, so if the popup is still open at a later look, `WorthVideo` refuses and
    // the plain reward is taken instead of trying the video again.
    if (worthVideo) videoTried = true;
    return true;
  }
  // Forgetting the popup lets the same object count as new, with its own timer and video try, the
  // next time it is shown.
  popupInHand = nullptr;
  return false;
}

bool AutoplayShopper::PressLevelUp(Engine& engine, Scene& scene) {
  Button* button = levelUpButton.Get();
  // `Usable` must come first because it also rejects null, and the button is dereferenced right
  // after it.
  if (!Usable(button) || !Reachable(scene, *button)) return false;
  Press(engine, ToScreen(button->GetGameObject(), CanvasCentre(button->GetGameObject())));
  ++levelUpPresses;
  return true;
}

bool AutoplayShopper::MoveTreadmill(Engine& engine, Scene& scene) {
  GameUI& ui = *gameUI.Get();
  const int current = ui.currentTreadmillButtonIndex;
  const CarScrollView* here = ShopOf(scene, current);
  if (here == nullptr) return false;
  int best = current;
  // The factor applies only to the current treadmill: a return of 0.02 here asks for more than
  // 0.03 elsewhere, which discourages moving to and fro between near equals. Candidates then
  // compete by their plain values. If nothing here is worth buying the bar is 0, and any positive
  // return wins.
  double bestReturn = BestReturn(engine, *here) * AutoplayPolicy::kMoveGain;
  for (int t = 0; t < ReachableTreadmills(); ++t) {
    const CarScrollView* shop = ShopOf(scene, t);
    // An empty belt gives nothing to tap: go there only with the coins for a first car.
    if (t == current || shop == nullptr ||
        (Income(engine, *shop) <= 0.0 && !CanAfford(CheapestCar(engine, *shop))))
      continue;
    if (const double value = BestReturn(engine, *shop); value > bestReturn) {
      best = t;
      bestReturn = value;
    }
  }
  if (best == current) return false;
  // The arrow only gives a direction. With treadmill 1 in view and 3 the best, the next arrow is
  // pressed once, and a later look compares again from the treadmill then in view.
  Button* arrow = best > current ? ui.nextTreadmillButton.Get() : ui.previousTreadmillButton.Get();
  if (!Usable(arrow) || !Reachable(scene, *arrow)) return false;
  Press(engine, ToScreen(arrow->GetGameObject(), CanvasCentre(arrow->GetGameObject())));
  ++treadmillMoves;
  return true;
}

bool AutoplayShopper::Shop(Engine& engine, Scene& scene) {
  const int t = gameUI->currentTreadmillButtonIndex;
  CarScrollView* shop = ShopOf(scene, t);
  if (shop == nullptr) return false;
  const PreferenceStore& prefs = engine.Prefs();

  // The offers the buttons show; the cheapest one the player can pay now is pressed.
  struct Offer {
    Button* button;
    bool carsTab;
  };
  std::vector<Offer> offers;
  // Runs parallel to `offers`: the index that `CheapestAffordable` returns for a price must name
  // the button at the same place, so both are only filled together in `consider`.
  std::vector<int32_t> prices;
  auto consider = [&](Button* button, int32_t price, bool carsTabItem) {
    if (!Offered(button)) return;
    offers.push_back({button, carsTabItem});
    prices.push_back(price);
  };
  // Card i is paired with model i, so the loop stops at the shorter of the two lists.
  for (int i = 0; i < shop->CardCount() && i < static_cast<int>(shop->carsData.size()); ++i) {
    CarUiContainer* card = shop->GetCard(i);
    const CarData* model = shop->carsData[static_cast<size_t>(i)];
    if (card == nullptr || model == nullptr || !card->IsUnlocked()) continue;
    const int32_t level = CarProgress::GetCarLevel(prefs, *model);
    if (CarScrollView::SellsCarLevel(*model, level))
      consider(card->GetPurchaseButton(), model->GetCarUpgradePrice(level), true);
    // Bigger cars of a model not yet owned would never ride.
    const int32_t size = CarProgress::GetCarSizeLevel(prefs, *model);
    if (level > 0 && size >= 0 && CarScrollView::SellsCarSize(size))
      consider(card->GetSizeButton(), model->GetCarSizePrice(size), true);
  }
  ScrollRect* upgradesList = nullptr;
  if (GameObject* widget = scene.Find("TreadmillUpgrade" + std::to_string(t))) {
    // The belt upgrade is considered after the cars, so at an equal price a car or size level
    // wins, as the policy keeps the first of equal prices.
    const TreamillUpgradeButton* upgrade = widget->GetComponent<TreamillUpgradeButton>();
    if (upgrade != nullptr)
      if (const std::optional<int32_t> price =
              TreamillUpgradeButton::NextPrice(upgrade->prices, upgrade->level))
        consider(upgrade->upgradeButton.Get(), *price, false);
    upgradesList = widget->GetComponentInParent<ScrollRect>();
  }
  const MoneyManager* wallet = MoneyManager::instance.Get();
  const int choice =
      wallet != nullptr ? AutoplayPolicy::CheapestAffordable(prices, wallet->GetCoins().ToDouble()) : -1;
  if (choice < 0) return false;
  Button* cheapest = offers[static_cast<size_t>(choice)].button;
  const bool onCarsTab = offers[static_cast<size_t>(choice)].carsTab;

  // The list of that purchase must be the one shown.
  const GameObject& list =
      onCarsTab ? shop->GetGameObject()
                : *(upgradesList != nullptr ? &upgradesList->GetGameObject() : &shop->GetGameObject());
  const CanvasGroup* group = list.GetComponent<CanvasGroup>();
  // A list without a canvas group counts as shown. One with a group must accept input and be more
  // than half opaque.
  if (group != nullptr && !(group->interactable && group->alpha > 0.5f)) {
    Button* tab = onCarsTab ? carsTab.Get() : upgradesTab.Get();
    if (!Usable(tab) || !Reachable(scene, *tab)) return false;
    // Only the tab is pressed now. The purchase is left to a later look, which gathers the offers
    // and prices again.
    Press(engine, ToScreen(tab->GetGameObject(), CanvasCentre(tab->GetGameObject())));
    return true;
  }
  return PressOrScroll(engine, scene, *cheapest,
                       onCarsTab ? shop->GetGameObject().GetComponent<ScrollRect>() : upgradesList);
}

bool AutoplayShopper::PressOrScroll(Engine& engine, Scene& scene, Button& button, ScrollRect* list) {
  // The drag count belongs to one button, so a change of target starts it again from zero.
  if (scrollTarget.Get() != &button) {
    scrollTarget = &button;
    dragsOnTarget = 0;
  }
  if (list != nullptr && (list->IsDragging() || std::abs(list->Velocity()) > 5.0f)) {
    nextLook = engine.GetTime().Now() + 0.1;  // let the list come to rest first
    return false;
  }
  const GameObject& object = button.GetGameObject();
  if (Reachable(scene, button)) {
    Press(engine, ToScreen(object, CanvasCentre(object)));
    dragsOnTarget = 0;
    return true;
  }
  if (list == nullptr) return false;
  const RectTransform* viewport = list->GetGameObject().GetComponent<RectTransform>();
  if (viewport == nullptr) return false;
  const Rect view = viewport->GetDrawnRect();
  // Canvas y grows upwards. With the view's centre at 500 and the button at 200, 300 is needed,
  // and an offset of 100 becomes a wanted 400.
  const float needed = view.Center().y - CanvasCentre(object).y;  // > 0: the button lies below
  const float current = list->ScrollOffset();
  // A button near either end of the list cannot be centred, so the wanted offset stops at the end
  // of the scroll range.
  const float wanted = std::clamp(current + needed, 0.0f, list->MaxScrollOffset());
  if (dragsOnTarget >= kDragsBeforeFallback || std::abs(wanted - current) < 1.0f) {
    // Dragging did not get there: scroll the list to the button directly.
    list->SetScrollOffset(wanted);
    ++scrollFallbacks;
    dragsOnTarget = 0;
    // No pointer was used, so a short gap is enough before the next look tries to press the
    // button.
    nextLook = engine.GetTime().Now() + 0.1;
    return false;
  }
  // One drag moves at most most of the viewport, starting near the edge it moves away from.
  const float reach = view.Height() * 0.7f;
  // In a view 1000 high one drag covers at most 700, so a distance of 900 takes a drag of 700 and
  // then one of about 200.
  const float move = std::clamp(wanted - current, -reach, reach);
  const float x = view.min.x + view.Width() * random.Range(0.3f, 0.45f);
  // Starting a tenth of the height inside the edge and moving at most seven tenths, the drag ends
  // within the viewport.
  const float startY = move > 0.0f ? view.min.y + view.Height() * 0.1f : view.max.y - view.Height() * 0.1f;
  const GameObject& listObject = list->GetGameObject();
  StartDrag(engine, ToScreen(listObject, {x, startY}), ToScreen(listObject, {x, startY + move}));
  ++dragsOnTarget;
  return true;
}

void AutoplayShopper::Press(Engine& engine, glm::vec2 screen) {
  engine.GetInput().FeedPointerDown(screen);
  // The release has to wait for a later call of `FeedGesture`; until then `Feed` makes no new
  // decision.
  gesture = Gesture::Release;
  ++presses;
}

void AutoplayShopper::StartDrag(Engine& engine, glm::vec2 from, glm::vec2 to) {
  engine.GetInput().FeedPointerDown(from);
  dragFrom = from;
  dragTo = to;
  // `FeedGesture` counts up before it moves, so the first step is already one twelfth of the way
  // and the twelfth lands exactly on `dragTo`.
  dragFrame = 0;
  gesture = Gesture::Drag;
  ++presses;
  ++drags;
}

void AutoplayShopper::FeedGesture(Engine& engine) {
  Input& input = engine.GetInput();
  if (gesture == Gesture::Release) {
    input.FeedPointerUp(input.PointerPosition());
    Rest(engine);
    return;
  }
  ++dragFrame;
  if (dragFrame <= kDragMoveFrames) {
    const float t = static_cast<float>(dragFrame) / static_cast<float>(kDragMoveFrames);
    // Frames 1 to 12 move the pointer, frames 13 to 36 feed nothing while the finger rests, and
    // frame 37 lifts it.
    input.FeedPointerMove(dragFrom + (dragTo - dragFrom) * t);
  } else if (dragFrame > kDragMoveFrames + kDragRestFrames) {
    input.FeedPointerUp(dragTo);
    Rest(engine);
  }
}

void AutoplayShopper::Rest(Engine& engine) {
  gesture = Gesture::None;
  nextLook = engine.GetTime().Now() + random.Range(kMinPressGap, kMaxPressGap);
}

double AutoplayShopper::Income(Engine& engine, const CarScrollView& shop) const {
  double income = 0.0;
  // Models at level 0 add nothing, so a sum of 0 marks a belt without earning cars, which
  // `MoveTreadmill` checks for.
  for (const CarData* model : shop.carsData)
    if (model != nullptr)
      income += AutoplayPolicy::ModelIncome(*model, CarProgress::GetCarLevel(engine.Prefs(), *model));
  return income;
}

int32_t AutoplayShopper::CheapestCar(Engine& engine, const CarScrollView& shop) const {
  // Stays at the largest value when no unlocked model has a level to sell, a price that
  // `CanAfford` then turns down for any ordinary balance.
  int32_t cheapest = std::numeric_limits<int32_t>::max();
  for (int i = 0; i < static_cast<int>(shop.carsData.size()); ++i) {
    const CarData* model = shop.carsData[static_cast<size_t>(i)];
    if (model == nullptr || !shop.GetLocalCarUnlockedState(i)) continue;
    const int32_t level = CarProgress::GetCarLevel(engine.Prefs(), *model);
    if (CarScrollView::SellsCarLevel(*model, level))
      cheapest = std::min(cheapest, model->GetCarUpgradePrice(level));
  }
  return cheapest;
}

void AutoplayShopper::TrackIncome(Engine& engine) {
  const MoneyManager* wallet = MoneyManager::instance.Get();
  if (wallet == nullptr) return;
  const double balance = wallet->GetCoins().ToDouble();
  const double now = engine.GetTime().Now();
  if (!tracking) {
    // The first balance seen only sets the starting point, so coins already owned do not count as
    // income.
    tracking = true;
    windowStart = now;
  } else if (balance > lastBalance) {
    // Only rises are added, so spending does not lower the rate: balances of 100, 130, 80 and 90
    // give gains of 30 and 10, 40 in all.
    windowGains += balance - lastBalance;
  }
  lastBalance = balance;
  if (now - windowStart >= kIncomeWindow) {
    // Divides by the time that really passed, since the window closes on the first call at or
    // after its length.
    const double rate = windowGains / (now - windowStart);
    // The first rate is taken whole and later ones are averaged in: 10 followed by 20 gives 15,
    // and another 20 gives 17.5. Until the first window closes the rate is 0, so any extra coins
    // make a video worthwhile.
    incomeRate = incomeRate <= 0.0 ? rate : 0.5 * (incomeRate + rate);
    windowStart = now;
    windowGains = 0.0;
  }
}

double AutoplayShopper::BestReturn(Engine& engine, const CarScrollView& shop) const {
  // Starting from 0 means a level that would lower the income never counts as a reason to move.
  double best = 0.0;
  for (int i = 0; i < static_cast<int>(shop.carsData.size()); ++i) {
    const CarData* model = shop.carsData[static_cast<size_t>(i)];
    if (model == nullptr || !shop.GetLocalCarUnlockedState(i)) continue;
    best = std::max(best,
                    AutoplayPolicy::ReturnPerCoin(*model, CarProgress::GetCarLevel(engine.Prefs(), *model)));
  }
  return best;
}

}  // namespace bd
