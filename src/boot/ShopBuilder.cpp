/*
 * Lays out the lower-screen panel once, while the scene is being built, and leaves later behaviour
 * to the components it attaches. BuildShops gives each treadmill of the tuning a pair of scrolling
 * lists: car cards, which are made through the function CardTemplate returns, and upgrades, which
 * receive their belt widget here. Tab clicks go to the one BottomView, and the list pairs and the
 * tab row answer its state event. Belts and car models are looked up during the build, so both
 * have to exist before the call.
 */
#include "boot/ShopBuilder.h"

#include <cassert>
#include <string>
#include <vector>

#include "boot/UiBuild.h"
#include "core/GameEventListener.h"
#include "core/LevelManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/ScrollRect.h"
#include "engine/uikit/Text.h"
#include "engine/uikit/VerticalLayoutGroup.h"
#include "ui/BottomTabsLook.h"
#include "ui/BottomView.h"
#include "ui/CarScrollView.h"
#include "ui/CarUiContainer.h"
#include "ui/CarUnlocker.h"
#include "ui/NewCardMarks.h"
#include "ui/TreadmillScrollViews.h"
#include "world/ConveyorScript.h"
#include "world/TreamillUpgradeButton.h"

namespace bd {
namespace {

using namespace ui_look;

// The panel's height on the 1080 x 1920 canvas: the lower 37 %, so the belt stays in view
// above it. It reaches a little below the screen so its lower corners never show.
constexpr float kPanelHeight = 720.0f;
constexpr float kPanelOverhang = 40.0f;
// With its overhang the panel is 760 high. The tab row covers 16 to 120 from the top and a second
// gap ends at 136, which leaves the lists 760 - 136 - 40 = 584, ending at the screen's lower edge.
// BuildShops computes the lists' rect from these constants, so changing one resizes the lists as
// well.
constexpr float kTabsHeight = 104.0f;
constexpr float kTabsGap = 16.0f;
constexpr float kCardHeight = 224.0f;
constexpr float kCardSpacing = 16.0f;
constexpr float kListSidePadding = 26.0f;

constexpr glm::vec4 kPanelBackground(0.09f, 0.11f, 0.19f, 0.97f);
constexpr glm::vec4 kCardColor(0.18f, 0.22f, 0.34f, 1.0f);
constexpr glm::vec4 kIconFrameColor(0.27f, 0.32f, 0.47f, 1.0f);
constexpr glm::vec4 kLockedVeil(0.03f, 0.04f, 0.08f, 0.62f);
constexpr glm::vec4 kBuyColor(0.26f, 0.74f, 0.32f, 1.0f);
constexpr glm::vec4 kSizeColor(0.22f, 0.52f, 0.95f, 1.0f);
constexpr glm::vec4 kUnlockColor(0.62f, 0.36f, 0.95f, 1.0f);
constexpr glm::vec4 kLevelColor(1.0f, 0.84f, 0.30f, 1.0f);
constexpr glm::vec4 kClear(0.0f, 0.0f, 0.0f, 0.0f);
constexpr glm::vec4 kNewBadgeColor(0.93f, 0.25f, 0.30f, 1.0f);

// Where both anchors agree on an axis, `size` is the real extent on that axis. Where they differ,
// `size` is added to the stretched extent: 0 fills the parent and a negative value shrinks the
// rect. The tab row's width of -52, for example, leaves 26 free on either side.
GameObject& Widget(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                   glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size) {
  GameObject& object = scene.CreateObject(name, &parent);
  AddRect(object, anchorMin, anchorMax, position, size);
  return object;
}

// A label in a rect of its own, not catching touches.
Text& Label(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot,
            glm::vec2 position, glm::vec2 size, float fontSize, glm::vec4 color,
            TextAlignment alignment = TextAlignment::Left) {
  GameObject& object = Widget(scene, parent, name, anchor, anchor, position, size);
  // Widget takes no pivot, so it is set afterwards. It decides which point of the label lies at
  // `position`: {0, 1} places the upper left corner there, {0, 0.5} the middle of the left edge.
  object.GetComponent<RectTransform>()->pivot = pivot;
  auto& text = object.AddComponent<Text>();
  text.fontSize = fontSize;
  text.color = color;
  text.alignment = alignment;
  return text;
}

// A raised button at the card's right edge with a coin and a price; returns the price text.
Text& PriceButton(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 position,
                  glm::vec2 size, glm::vec4 color, float fontSize, Button*& button) {
  // The position is that of the button's centre, measured from the middle of the parent's right
  // edge. At -166 with a width of 300, the button ends 16 short of that edge.
  GameObject& object = Widget(scene, parent, name, {1.0f, 0.5f}, {1.0f, 0.5f}, position, size);
  AddImage(object, color, kRoundedSprite);
  // Handed back through the reference parameter because the return value is already the price
  // text; callers store both in their component.
  button = &object.AddComponent<Button>();
  // The coin scales with the button's height. For a 300 x 104 button it is about 60 wide and
  // covers 22 to 82; the price starts 12 further on at 94 and is about 190 wide, which leaves 16
  // free at the right.
  const float coin = size.y * 0.58f;
  GameObject& icon =
      Widget(scene, object, "Coin", {0.0f, 0.5f}, {0.0f, 0.5f}, {22.0f + coin * 0.5f, 0.0f}, {coin, coin});
  AddImage(icon, kCoinColor, kCoinSprite, false);
  return Label(scene, object, "Price", {0.0f, 0.5f}, {0.0f, 0.5f}, {34.0f + coin, 0.0f},
               {size.x - coin - 50.0f, size.y}, fontSize, kWhite, TextAlignment::Center);
}

// A list that scrolls inside its rect: a clear viewport that catches drags between the
// cards, its content stacked from the top, and a thin scroll bar at the right edge.
struct List {
  // The three pointers own nothing. The viewport receives the shop component, the content becomes
  // the parent of the cards, and the group lets TreadmillScrollViews address the whole list.
  GameObject* viewport;
  GameObject* content;
  CanvasGroup* group;
};

List BuildList(Scene& scene, GameObject& parent, const std::string& name) {
  GameObject& viewport = scene.CreateObject(name, &parent);
  AddStretchedRect(viewport);
  // The image has no visible colour and is there for its touch flag: without it, a drag that
  // starts in the space between two cards would have nothing to land on.
  AddImage(viewport, kClear, "", true);
  auto& group = viewport.AddComponent<CanvasGroup>();
  viewport.AddComponent<RectMask2D>();
  auto& scroll = viewport.AddComponent<ScrollRect>();

  // The content is anchored to the viewport's top edge across its full width and starts with no
  // height. With the pivot moved to its top edge below, extra height extends downwards and the
  // first card stays at the top.
  GameObject& content =
      Widget(scene, viewport, name + "Content", {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
  content.GetComponent<RectTransform>()->pivot = glm::vec2(0.5f, 1.0f);
  auto& layout = content.AddComponent<VerticalLayoutGroup>();
  layout.paddingTop = 8.0f;
  layout.paddingBottom = 24.0f;
  layout.paddingSide = kListSidePadding;
  layout.spacing = kCardSpacing;
  scroll.content = content.GetComponent<RectTransform>();

  // The bar is 8 wide and ends 7 before the right edge, so it covers the strip from 7 to 15. The
  // cards keep a side padding of 26, so the two do not overlap. The height of -28 leaves 14 free
  // above and below.
  GameObject& track =
      Widget(scene, viewport, name + "Scrollbar", {1.0f, 0.0f}, {1.0f, 1.0f}, {-7.0f, 0.0f}, {8.0f, -28.0f});
  track.GetComponent<RectTransform>()->pivot = glm::vec2(1.0f, 0.5f);
  AddImage(track, glm::vec4(1.0f, 1.0f, 1.0f, 0.08f), kRoundedSprite, false);
  GameObject& handle = scene.CreateObject("Handle", &track);
  // The handle starts out covering the whole track. The scroll view gets its rect, not the
  // track's, as the part to move.
  scroll.scrollbarHandle = &AddStretchedRect(handle);
  AddImage(handle, glm::vec4(1.0f, 1.0f, 1.0f, 0.55f), kRoundedSprite, false);
  return List{&viewport, &content, &group};
}

// The card template of treadmill `treadmill`'s shop. Card i (the i-th child made under the
// list) shows its car in `paints[i]`. Built locked: the locked elements veil the card.
CarUiContainerTemplate CardTemplate(int treadmill, std::vector<glm::vec4> paints) {
  // The function is stored in the shop and runs after BuildShops has left the loop pass that made
  // it, so it captures the index and the paints by value. References to those locals would dangle.
  return [treadmill, paints](GameObject& parent) -> CarUiContainer& {
    Scene& scene = parent.GetScene();
    // Counted before the card is created, since the card becomes a child of the same parent. The
    // first card therefore gets index 0; counting afterwards would shift names and paints by one.
    // Other children placed in the list before the cards would shift them too.
    const size_t index = parent.GetTransform().Children().size();
    GameObject& card =
        scene.CreateObject("CarCard" + std::to_string(treadmill) + "_" + std::to_string(index), &parent);
    auto& rect = AddRect(card, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, kCardHeight});
    rect.pivot = glm::vec2(0.5f, 1.0f);
    AddImage(card, kCardColor, kRoundedSprite, true);
    auto& container = card.AddComponent<CarUiContainer>();

    // Always shown: the car's picture in its paint and its name.
    GameObject& frame =
        Widget(scene, card, "IconFrame", {0.0f, 0.5f}, {0.0f, 0.5f}, {112.0f, 0.0f}, {180.0f, 180.0f});
    AddImage(frame, kIconFrameColor, kRoundedSprite, false);
    GameObject& picture =
        Widget(scene, frame, "CarImage", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {160.0f, 160.0f});
    // A card beyond the end of the paint list falls back to white instead of reading past the
    // vector.
    const glm::vec4 paint = index < paints.size() ? paints[index] : kWhite;
    container.carImage = &AddImage(picture, paint, "car", false);
    container.carNameText = &Label(scene, card, "CarName", {0.0f, 1.0f}, {0.0f, 1.0f}, {228.0f, -16.0f},
                                   {430.0f, 64.0f}, 50.0f, kWhite);
    // "NEW" on the picture's corner while a level-up has just opened the card.
    GameObject& badge =
        Widget(scene, card, "NewBadge", {0.0f, 1.0f}, {0.0f, 1.0f}, {70.0f, -24.0f}, {112.0f, 48.0f});
    AddImage(badge, kNewBadgeColor, kRoundedSprite, false);
    Label(scene, badge, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {112.0f, 48.0f}, 34.0f, kWhite,
          TextAlignment::Center)
        .SetText("NEW");
    badge.SetActive(false);
    container.newBadge = &badge;

    // Unlocked: level, spawn rate and size on the left, the two purchases on the right,
    // each button on the row of the value it raises.
    GameObject& unlocked =
        Widget(scene, card, "UnlockedElements", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    container.unlockedElements = &unlocked;
    container.carLevelText = &Label(scene, unlocked, "CarLevel", {0.0f, 0.5f}, {0.0f, 0.5f}, {228.0f, 6.0f},
                                    {150.0f, 56.0f}, 42.0f, kLevelColor);
    container.carAmountText = &Label(scene, unlocked, "CarSpawnRate", {0.0f, 0.5f}, {0.0f, 0.5f},
                                     {384.0f, 6.0f}, {280.0f, 56.0f}, 36.0f, kSoftText);
    container.carSizeLevelText = &Label(scene, unlocked, "CarSizeLevel", {0.0f, 0.5f}, {0.0f, 0.5f},
                                        {228.0f, -64.0f}, {300.0f, 56.0f}, 36.0f, kSoftText);
    // Measured from the card's middle, the purchase button covers -8 to 96 and the size button
    // below it -98 to -22. That leaves 14 between them, and both stay within the card's half
    // height of 112.
    Button* purchase = nullptr;
    container.carPriceText = &PriceButton(scene, unlocked, "PurchaseButton", {-166.0f, 44.0f},
                                          {300.0f, 104.0f}, kBuyColor, 48.0f, purchase);
    container.purchaseButton = purchase;
    Button* size = nullptr;
    container.carSizePriceText = &PriceButton(scene, unlocked, "SizeButton", {-166.0f, -60.0f},
                                              {300.0f, 76.0f}, kSizeColor, 38.0f, size);
    container.carSizeButton = size;
    // Switched off only after its children are built and stored, so the container already holds
    // the texts and buttons it needs when the card is opened.
    unlocked.SetActive(false);

    // Locked: a veil over the card, a lock on the picture, the level that opens it and the
    // video button (greyed out when no publisher's kit can show a video).
    GameObject& locked =
        Widget(scene, card, "LockedElements", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    container.lockedElements = &locked;
    GameObject& veil = scene.CreateObject("Veil", &locked);
    AddStretchedRect(veil);
    AddImage(veil, kLockedVeil, kRoundedSprite, false);
    GameObject& lock =
        Widget(scene, locked, "Lock", {0.0f, 0.5f}, {0.0f, 0.5f}, {112.0f, 0.0f}, {96.0f, 96.0f});
    AddImage(lock, kWhite, kLockSprite, false);
    container.carUnlockLvlText = &Label(scene, locked, "UnlockLevel", {0.0f, 0.5f}, {0.0f, 0.5f},
                                        {228.0f, -28.0f}, {330.0f, 120.0f}, 40.0f, kWhite);
    GameObject& unlockObject =
        Widget(scene, locked, "UnlockButton", {1.0f, 0.5f}, {1.0f, 0.5f}, {-166.0f, 0.0f}, {300.0f, 124.0f});
    AddImage(unlockObject, kUnlockColor, kRoundedSprite);
    auto& unlock = unlockObject.AddComponent<Button>();
    // Tested once, when the card is made. Nothing here enables the button if a kit turns up later.
    unlock.SetInteractable(scene.GetEngine().Kit() != nullptr);
    Label(scene, unlockObject, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 16.0f}, {280.0f, 56.0f}, 44.0f,
          kWhite, TextAlignment::Center)
        .SetText("UNLOCK");
    Label(scene, unlockObject, "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -30.0f}, {280.0f, 40.0f}, 28.0f,
          glm::vec4(0.92f, 0.88f, 1.0f, 1.0f), TextAlignment::Center)
        .SetText("watch a video");
    container.unlockButton = &unlock;
    return container;
  };
}

// The belt speed upgrade of one treadmill, styled as a card of the list.
void BuildUpgradeWidget(Scene& scene, GameObject& content, const TreadmillTuning& treadmill,
                        ConveyorScript& belt, int index) {
  // The widget has to be a direct child of `content` and the last one added, because BuildShops
  // fetches its component back through the last child of that list.
  GameObject& widget = scene.CreateObject("TreadmillUpgrade" + std::to_string(index), &content);
  AddRect(widget, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, kCardHeight}).pivot =
      glm::vec2(0.5f, 1.0f);
  AddImage(widget, kCardColor, kRoundedSprite, true);
  GameObject& frame =
      Widget(scene, widget, "IconFrame", {0.0f, 0.5f}, {0.0f, 0.5f}, {112.0f, 0.0f}, {180.0f, 180.0f});
  AddImage(frame, kIconFrameColor, kRoundedSprite, false);
  Label(scene, frame, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {180.0f, 180.0f}, 110.0f, kArrowColor,
        TextAlignment::Center)
      .SetText(">>");
  Label(scene, widget, "Title", {0.0f, 1.0f}, {0.0f, 1.0f}, {228.0f, -16.0f}, {430.0f, 64.0f}, 50.0f, kWhite)
      .SetText("Belt speed");
  Label(scene, widget, "Caption", {0.0f, 0.5f}, {0.0f, 0.5f}, {228.0f, -64.0f}, {400.0f, 56.0f}, 32.0f,
        kSoftText)
      .SetText("Cars drop off sooner");

  auto& upgrade = widget.AddComponent<TreamillUpgradeButton>();
  upgrade.levelText = &Label(scene, widget, "Level", {0.0f, 0.5f}, {0.0f, 0.5f}, {228.0f, 6.0f},
                             {300.0f, 56.0f}, 42.0f, kLevelColor);
  // PriceButton assigns this pointer before the next statement reads it; the null is only a
  // starting value.
  Button* buy = nullptr;
  upgrade.costText = &PriceButton(scene, widget, "UpgradeBuyButton" + std::to_string(index), {-166.0f, 0.0f},
                                  {300.0f, 110.0f}, kBuyColor, 48.0f, buy);
  upgrade.upgradeButton = buy;
  upgrade.treadmill = &belt;
  // ReadTreadmill accepts a treadmill only with exactly one more speed than prices, so the two
  // lists handed over here fit together.
  upgrade.prices = treadmill.upgradePrices;
  upgrade.treadmillSpeeds = treadmill.speeds;
}

// The tab row at the top of the panel.
struct Tabs {
  Button* cars;
  Button* upgrades;
  BottomTabsLook* look;
};

Tabs BuildTabs(Scene& scene, GameObject& panel) {
  GameObject& row = Widget(scene, panel, "Tabs", {0.0f, 1.0f}, {1.0f, 1.0f},
                           {0.0f, -kTabsGap - kTabsHeight * 0.5f}, {-2.0f * kListSidePadding, kTabsHeight});
  // Added before the tabs because the helper below reads its colours and writes the finished faces
  // and labels into its fields.
  auto& look = row.AddComponent<BottomTabsLook>();
  // `face` and `label` refer to fields of `look`, so building a tab also registers it there. Both
  // tabs start in the unselected colours, and the Show call at the end picks the first one.
  auto tab = [&](const std::string& name, const std::string& caption, glm::vec2 anchorMin,
                 glm::vec2 anchorMax, Ref<Image>& face, Ref<Text>& label) -> Button& {
    GameObject& object = Widget(scene, row, name, anchorMin, anchorMax, {0.0f, 0.0f}, {-12.0f, 0.0f});
    face = &AddImage(object, look.otherColor, kRoundedSprite);
    auto& button = object.AddComponent<Button>();
    label = &AddLabel(scene, object, "Label", caption, 46.0f, look.otherTextColor);
    return button;
  };
  Button& cars = tab("CarsTabButton", "CARS", {0.0f, 0.0f}, {0.5f, 1.0f}, look.carsTab, look.carsLabel);
  Button& upgrades =
      tab("UpgradesTabButton", "UPGRADES", {0.5f, 0.0f}, {1.0f, 1.0f}, look.upgradesTab, look.upgradesLabel);
  // The halves meet in the middle: each gives up half of the gap between them.
  cars.GetGameObject().GetComponent<RectTransform>()->anchoredPosition.x = -6.0f;
  // On a canvas 1080 wide the row measures 1028 and each half 514. The 12 taken off the width and
  // the shift of 6 make the first tab cover 0 to 502 and the second 526 to 1028: 24 stays free in
  // the middle and the outer edges remain flush with the row.
  upgrades.GetGameObject().GetComponent<RectTransform>()->anchoredPosition.x = 6.0f;
  look.Show(true);
  return Tabs{&cars, &upgrades, &look};
}

// Adds `response` to the listener that answers `event` first in the scene (so it runs after
// that listener's own answers), or to a new listener on `fallback` when there is none.
void AnswerAfter(Scene& scene, GameEvent* event, EventResponse response, GameObject& fallback) {
  // Only listeners that exist at this moment can be found, so the listener to be followed has to
  // be built before this call. If several answer the same event, the first one found takes the
  // response.
  for (GameEventListener* listener : scene.FindAll<GameEventListener>())
    if (listener->gameEvent == event) {
      // Moving out of `response` inside a loop is fine here because the return follows at once.
      // The fallback below is reached only when no move has happened.
      listener->response.push_back(std::move(response));
      return;
    }
  fallback.AddComponent<GameEventListener>(event, std::vector<EventResponse>{std::move(response)});
}

}  // namespace

void BuildShops(MainSceneParts& parts) {
  Scene& scene = parts.scene;
  const Tuning& tuning = parts.tuning;
  Assets& assets = scene.GetEngine().GetAssets();

  // The pivot set below is the middle of the bottom edge, so the panel starts 40 under the screen
  // and is 760 high, which puts its top at 720.
  GameObject& panel = Widget(scene, parts.canvas, "BottomPanel", {0.0f, 0.0f}, {1.0f, 0.0f},
                             {0.0f, -kPanelOverhang}, {0.0f, kPanelHeight + kPanelOverhang});
  panel.GetComponent<RectTransform>()->pivot = glm::vec2(0.5f, 0.0f);
  AddImage(panel, kPanelBackground, kRoundedSprite, true);
  auto& bottomView = panel.AddComponent<BottomView>();
  bottomView.bottomViewStateChangedEvent = parts.events.bottomViewStateChangedEvent;
  const Tabs tabs = BuildTabs(scene, panel);

  // The pairs are the only children of "TreadmillPanels", in treadmill order: a shop's
  // treadmill index is its pair's sibling index.
  GameObject& pairs = Widget(scene, panel, "TreadmillPanels", {0.0f, 0.0f}, {1.0f, 1.0f},
                             {0.0f, (kPanelOverhang - kTabsHeight - kTabsGap * 2.0f) * 0.5f},
                             {0.0f, -(kTabsHeight + kTabsGap * 2.0f + kPanelOverhang)});
  // These lists are filled in treadmill order and used after the loop, when the unlocker, the card
  // marks and the event listeners are connected.
  std::vector<CarScrollView*> shops;
  std::vector<TreadmillScrollViews*> pairViews;
  std::vector<TreamillUpgradeButton*> upgradeButtons;
  for (int t = 0; t < static_cast<int>(tuning.treadmills.size()); ++t) {
    const TreadmillTuning& treadmill = tuning.treadmills[static_cast<size_t>(t)];
    GameObject& pair = scene.CreateObject("TreadmillPanel" + std::to_string(t), &pairs);
    AddStretchedRect(pair);
    pair.AddComponent<CanvasGroup>();
    auto& views = pair.AddComponent<TreadmillScrollViews>();

    const List cars = BuildList(scene, pair, "CarShop" + std::to_string(t));
    auto& shop = cars.viewport->AddComponent<CarScrollView>();
    shop.carUIContainersParent = cars.content->GetComponent<RectTransform>();
    std::vector<glm::vec4> paints;
    // The order of names in the tuning sets the order of the cards, and the paint for a card is
    // found by the same position.
    for (const std::string& name : treadmill.cars) {
      const CarData* model = assets.Find<CarData>("Car/" + name);
      assert(model != nullptr && "BuildShops: a treadmill sells a model the catalogue lacks");
      if (model != nullptr) shop.carsData.push_back(model);
      const CarModelTuning* look = FindCarModel(tuning, name);
      // The colour is taken from the tuning entry rather than from the car data, because
      // ApplyCarModel does not copy it there.
      paints.push_back(look != nullptr ? glm::vec4(look->color, 1.0f) : kWhite);
    }
    shop.carUiContainerTemplate = CardTemplate(t, std::move(paints));
    shop.carPurchasedEvent = parts.events.carPurchasedEvent;
    shop.carSizePurchasedEvent = parts.events.carSizePurchasedEvent;
    shops.push_back(&shop);

    const List upgrades = BuildList(scene, pair, "Upgrades" + std::to_string(t));
    // A treadmill without an entry in the belt list still gets its upgrades list, which then stays
    // empty, and it adds nothing to `upgradeButtons`.
    if (static_cast<size_t>(t) < parts.world.belts.size()) {
      ConveyorScript* belt = parts.world.belts[static_cast<size_t>(t)]->GetComponent<ConveyorScript>();
      assert(belt != nullptr && "BuildShops: a treadmill has no belt");
      if (belt != nullptr) {
        BuildUpgradeWidget(scene, *upgrades.content, treadmill, *belt, t);
        upgradeButtons.push_back(upgrades.content->GetTransform()
                                     .Children()
                                     .back()
                                     ->Owner()
                                     .GetComponent<TreamillUpgradeButton>());
      }
    }
    views.carsScrollViewCG = cars.group;
    views.generalUpgradesScrollViewCG = upgrades.group;
    // Appended once per pass, so the position in this list equals the treadmill index, just like
    // the sibling index of the pair.
    bottomView.treadmillScrollViews.emplace_back(&views);
    pairViews.push_back(&views);
  }

  // Made after the shops, so it starts after them and finds every card built at once.
  auto& unlocker = panel.AddComponent<CarUnlocker>();
  for (CarScrollView* shop : shops) unlocker.carScrollViews.emplace_back(shop);

  // The click handlers keep a Ref and look the view up on each click, so a click after the view is
  // gone does nothing instead of following a stale pointer.
  Ref<BottomView> view(bottomView);
  tabs.cars->onClick.Add([view] {
    if (BottomView* v = view.Get()) v->ShowCarsScrollView();
  });
  tabs.upgrades->onClick.Add([view] {
    if (BottomView* v = view.Get()) v->ShowUpgradesScrollView();
  });

  // One plain object carries the listeners made here, and it also serves as the fallback for
  // AnswerAfter.
  GameObject& wiring = scene.CreateObject("ShopEventListeners");
  // The list pairs come first and the tab row last, all within a single listener, so one state
  // change updates the lists and the tab colours together.
  std::vector<EventResponse> tabAnswers;
  for (TreadmillScrollViews* views : pairViews)
    tabAnswers.push_back(
        Respond<TreadmillScrollViews>(views, &TreadmillScrollViews::OnBottomViewStateChangeCallback));
  tabAnswers.push_back(Respond<BottomTabsLook>(tabs.look, &BottomTabsLook::OnBottomViewStateChangeCallback));
  wiring.AddComponent<GameEventListener>(parts.events.bottomViewStateChangedEvent, std::move(tabAnswers));
  // Both directions share one callback, so it is not told by its wiring which way the player
  // moved.
  for (GameEvent* move :
       {parts.events.nextTreadmillButtonClickedEvent, parts.events.previousTreadmillButtonClickedEvent})
    wiring.AddComponent<GameEventListener>(move, std::vector<EventResponse>{Respond<BottomView>(
                                                     &bottomView, &BottomView::OnTreadmillChangedCallback)});
  // Only upgrade widgets that were really built are in the list, so a treadmill without a belt
  // adds no answer here.
  std::vector<EventResponse> balanceAnswers;
  for (TreamillUpgradeButton* upgrade : upgradeButtons)
    balanceAnswers.push_back(
        Respond<TreamillUpgradeButton>(upgrade, &TreamillUpgradeButton::MoneyUpdatedCallback));
  wiring.AddComponent<GameEventListener>(parts.events.moneyUpdatedEvent, std::move(balanceAnswers));
  // The unlock on level-up reads the new level, so it joins the answers of the listener that
  // raises it, after them (the level-up popup, built later, comes after it in turn).
  AnswerAfter(scene, parts.events.levelUpButtonClickedEvent,
              Respond<CarUnlocker>(&unlocker, &CarUnlocker::LevelUpCallback), wiring);
  // Its answer is added after the unlocker's. AnswerAfter appends to the listener it finds, so on
  // a level-up the marks are worked out once the unlocker has had its turn. Swapping the two calls
  // would reverse that.
  auto& marks = panel.AddComponent<NewCardMarks>();
  for (CarScrollView* shop : shops) marks.shops.emplace_back(shop);
  AnswerAfter(scene, parts.events.levelUpButtonClickedEvent,
              Respond<NewCardMarks>(&marks, &NewCardMarks::LevelUpCallback), wiring);
}

}  // namespace bd
