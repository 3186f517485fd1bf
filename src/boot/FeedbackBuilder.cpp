/*
 * Builds the feedback objects of the main scene and links them to widgets, world objects and
 * events that must already exist. BuildFeedback makes one stretched layer on the game's canvas,
 * fills it with the payout labels and the tap ring, and adds the hints only when asked. The
 * behaviours sit on objects of their own and hold pointers to the rects, texts and images made
 * here. Several links come from searching the scene, so what is built or named elsewhere decides
 * what they find.
 */
#include "boot/FeedbackBuilder.h"

#include <string>
#include <vector>

#include "actions/BombThrower.h"
#include "actions/PayoutPopups.h"
#include "actions/TapRing.h"
#include "boot/PopupBuilder.h"
#include "boot/UiBuild.h"
#include "core/GameEventListener.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"
#include "ui/CarScrollView.h"
#include "ui/FirstStepsHints.h"
#include "ui/LevelManagerUI.h"

namespace bd {
namespace {

using namespace ui_look;

// Size of the label pool: the loop below makes these eight once, and PayoutPopups gets them as a
// list.
constexpr int kPayoutLabels = 8;
// Canvas Y range a "+N" starts in: above the shop panel, under the coin counter.
constexpr float kPayoutLowestY = 800.0f;
constexpr float kPayoutHighestY = 1480.0f;
constexpr glm::vec4 kPayoutColor(1.0f, 0.86f, 0.25f, 1.0f);
constexpr glm::vec4 kShadowColor(0.05f, 0.04f, 0.10f, 0.8f);
constexpr glm::vec4 kRingColor(1.0f, 1.0f, 1.0f, 0.9f);
constexpr glm::vec4 kHintColor(0.10f, 0.12f, 0.22f, 0.92f);
constexpr glm::vec4 kHintArrowColor(1.0f, 0.86f, 0.25f, 1.0f);

// A rect pinned at the bottom-left of `parent`: its anchored position is a canvas point.
RectTransform& Pinned(GameObject& object, glm::vec2 size) {
  return AddRect(object, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, size);
}

Text& AddText(GameObject& object, float fontSize, glm::vec4 color) {
  auto& text = object.AddComponent<Text>();
  text.fontSize = fontSize;
  text.color = color;
  return text;
}

void BuildPayoutPopups(MainSceneParts& parts, GameObject& layer, RectTransform& layerRect) {
  Scene& scene = parts.scene;
  GameObject& manager = scene.CreateObject("PayoutPopups");
  auto& popups = manager.AddComponent<PayoutPopups>();
  popups.layer = &layerRect;
  popups.counter = &parts.coinCounter.GetGameObject();
  // The text is looked up by the object name that the coin counter's builder gives it. Without an
  // object of that name, or without a Text on it, this stays null, so the name must change in both
  // places together.
  popups.counterText =
      scene.Find("CoinText") != nullptr ? scene.Find("CoinText")->GetComponent<Text>() : nullptr;
  popups.lowestStartY = kPayoutLowestY;
  popups.highestStartY = kPayoutHighestY;
  for (int i = 0; i < kPayoutLabels; ++i) {
    GameObject& label = scene.CreateObject("Payout" + std::to_string(i), &layer);
    RectTransform& rect = Pinned(label, {420.0f, 110.0f});
    // The shadow first, a little lower and to the right, so the face draws over it.
    GameObject& shadow = scene.CreateObject("Shadow", &label);
    AddRect(shadow, {0.0f, 0.0f}, {1.0f, 1.0f}, {5.0f, -6.0f}, {0.0f, 0.0f});
    GameObject& face = scene.CreateObject("Face", &label);
    AddStretchedRect(face);
    // Each entry holds the label's own rect with its shadow and face texts. Both texts are
    // children of that rect, so moving it moves them together; a new amount has to be written to
    // both.
    popups.labels.push_back(
        {&rect, &AddText(shadow, 76.0f, kShadowColor), &AddText(face, 76.0f, kPayoutColor)});
  }
}

void BuildTapRing(Scene& scene, GameObject& layer) {
  GameObject& manager = scene.CreateObject("TapRing");
  auto& tapRing = manager.AddComponent<TapRing>();
  GameObject& ring = scene.CreateObject("Ring", &layer);
  // The rect takes its side length from the component's own `size`, so the two cannot disagree at
  // the start.
  tapRing.ring = &Pinned(ring, glm::vec2(tapRing.size));
  tapRing.picture = &AddImage(ring, kRingColor, "ring", false);
}

void BuildHints(MainSceneParts& parts) {
  Scene& scene = parts.scene;
  // A canvas of their own, so the pill covers the shop's texts too; under the popups.
  GameObject& canvas = scene.CreateObject("HintCanvas");
  canvas.AddComponent<Canvas>().sortingOrder = kHintSortingOrder;
  GameObject& layer = scene.CreateObject("HintLayer", &canvas);
  RectTransform& layerRect = AddStretchedRect(layer);
  GameObject& manager = scene.CreateObject("FirstStepsHints");
  auto& hints = manager.AddComponent<FirstStepsHints>();
  // The hints point at the shop of treadmill 0. If no shop has that index, `firstShop` keeps its
  // initial value; if several had it, the last one found would win. The shops must therefore exist
  // before this runs.
  for (CarScrollView* shop : scene.FindAll<CarScrollView>())
    if (shop->TreadmillIndex() == 0) hints.firstShop = shop;
  hints.levelUpButton = parts.levelBar.levelUpButton;
  hints.bombThrower = scene.FindFirst<BombThrower>();
  // The first parent in the list is the one the hints use; an empty list is checked first because
  // front() on it would be undefined.
  if (!parts.world.carsParents.empty()) hints.carsParent = parts.world.carsParents.front();
  hints.gameUI = &parts.gameUI;
  hints.layer = &layerRect;

  GameObject& arrow = scene.CreateObject("HintPointer", &layer);
  hints.pointer = &Pinned(arrow, {96.0f, 96.0f});
  hints.pointerImage = &AddImage(arrow, kHintArrowColor, "arrow_down", false);
  GameObject& bubble = scene.CreateObject("HintBubble", &layer);
  hints.bubble = &Pinned(bubble, {400.0f, 104.0f});
  AddImage(bubble, kHintColor, kRoundedSprite, false);
  GameObject& text = scene.CreateObject("HintText", &bubble);
  AddStretchedRect(text);
  hints.label = &AddText(text, 60.0f, kWhite);

  // These listeners are separate from the ones the main scene adds for the same two events, so
  // switching the hints off leaves the game's own answers in place.
  GameObject& wiring = scene.CreateObject("HintListeners");
  wiring.AddComponent<GameEventListener>(
      parts.events.carPurchasedEvent,
      std::vector<EventResponse>{Respond<FirstStepsHints>(&hints, &FirstStepsHints::CarPurchasedCallback)});
  wiring.AddComponent<GameEventListener>(parts.events.levelUpButtonClickedEvent,
                                         std::vector<EventResponse>{Respond<FirstStepsHints>(
                                             &hints, &FirstStepsHints::LevelUpButtonClickedCallback)});
}

}  // namespace

// Run this after the shops, which the hints search for, and before the popups, which have to cover
// the layer.
void BuildFeedback(MainSceneParts& parts, bool hints) {
  GameObject& layer = parts.scene.CreateObject("FeedbackLayer", &parts.canvas);
  RectTransform& layerRect = AddStretchedRect(layer);
  BuildPayoutPopups(parts, layer, layerRect);
  BuildTapRing(parts.scene, layer);
  if (hints) BuildHints(parts);
}

}  // namespace bd
