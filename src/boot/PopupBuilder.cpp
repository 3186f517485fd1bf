/*
 * Assembles two reward popups, a settings popup and the gear button that opens it, all from code.
 * BuildPopups drives the rest: BuildRewardPopup puts a car picture and two reward columns into a
 * panel and stores pointers to the widgets in the popup component, and BuildSettingsPopup does the
 * same with two toggle rows. The level-up popup also gets a LevelUpUnlocks, which takes over the
 * parts of its car picture, and WireLevelUp ties both to the level-up event. Creation order
 * matters throughout, because later siblings are drawn over earlier ones and the scene searches
 * find just what already exists.
 */
#include "boot/PopupBuilder.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "boot/UiBuild.h"
#include "core/GameEventListener.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"
#include "ui/CarScrollView.h"
#include "ui/GameUI.h"
#include "ui/LevelUpPopup.h"
#include "ui/LevelUpUnlocks.h"
#include "ui/SettingsPopup.h"
#include "ui/TextScaleFollower.h"
#include "ui/ToggleSwitchLook.h"
#include "ui/WelcomeBackPopup.h"

namespace bd {
namespace {

using namespace ui_look;

constexpr const char* kCircleSprite = "circle";
constexpr const char* kToggleOffSprite = "toggle_off";  // the feature is on
constexpr const char* kToggleOnSprite = "toggle_on";    // the feature is off

constexpr glm::vec4 kPopupPanelColor(0.13f, 0.20f, 0.44f, 1.0f);
constexpr glm::vec4 kPopupInsetColor(0.07f, 0.11f, 0.27f, 1.0f);
constexpr glm::vec4 kClaimColor(0.27f, 0.76f, 0.33f, 1.0f);
constexpr glm::vec4 kVideoColor(1.0f, 0.55f, 0.10f, 1.0f);
constexpr glm::vec4 kCloseColor(0.90f, 0.30f, 0.30f, 1.0f);
constexpr glm::vec4 kGlowColor(0.36f, 0.56f, 0.96f, 1.0f);
constexpr glm::vec4 kCarColor(0.95f, 0.28f, 0.25f, 1.0f);
constexpr glm::vec4 kCarRoofColor(0.80f, 0.18f, 0.18f, 1.0f);
constexpr glm::vec4 kWindowColor(0.70f, 0.88f, 1.0f, 1.0f);
constexpr glm::vec4 kTyreColor(0.12f, 0.12f, 0.15f, 1.0f);
constexpr glm::vec4 kHubColor(0.82f, 0.84f, 0.88f, 1.0f);
// Paints the hole of the cog in BuildGear, which is a disc laid on top and not a cut-out.
constexpr glm::vec4 kSolidPanelColor(0.08f, 0.10f, 0.16f, 1.0f);
constexpr glm::vec4 kUnavailableColor(1.0f, 0.62f, 0.58f, 1.0f);

// A plain widget pinned at `anchor` of `parent`.
GameObject& AddWidget(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 anchor,
                      glm::vec2 position, glm::vec2 size) {
  GameObject& object = scene.CreateObject(name, &parent);
  // The same anchor serves as both corners, so size is the widget's real size and does not stretch
  // with the parent.
  AddRect(object, anchor, anchor, position, size);
  return object;
}

Image& AddShape(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                glm::vec4 color, const char* sprite = kRoundedSprite) {
  GameObject& object = AddWidget(scene, parent, name, {0.5f, 0.5f}, position, size);
  return AddImage(object, color, sprite, false);
}

Text& AddText(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
              glm::vec2 size, const std::string& content, float fontSize, glm::vec4 color) {
  GameObject& object = AddWidget(scene, parent, name, anchor, position, size);
  auto& text = object.AddComponent<Text>();
  text.SetText(content);
  text.fontSize = fontSize;
  text.color = color;
  return text;
}

// A toy car in a soft glow: the picture at the heart of a reward popup. The level-up popup
// puts the card a level opened in its place, with its name, and "New treadmill!" above.
struct CarPicture {
  // This image sits on the container itself, with the other parts below its object, so a popup
  // that keeps just this pointer still holds the whole picture.
  Image* glow;
  GameObject* defaultCar;
  GameObject* newCar;
  Image* newCarPicture;
  Text* newCarName;
  GameObject* newTreadmill;
};
// Lays the toy car, the new-car card and the treadmill pill over each other in one container. The
// card and the pill start inactive, so a popup that ignores the returned pointers shows the toy
// car alone.
CarPicture BuildCarPicture(Scene& scene, GameObject& panel) {
  GameObject& container =
      AddWidget(scene, panel, "CarContainer", {0.5f, 1.0f}, {0.0f, -420.0f}, {440.0f, 440.0f});
  Image& glow = AddImage(container, kGlowColor, kCircleSprite, false);
  GameObject& car = AddWidget(scene, container, "DefaultCar", {0.5f, 0.5f}, {0.0f, 0.0f}, {440.0f, 440.0f});
  AddShape(scene, car, "Roof", {-15.0f, 62.0f}, {200.0f, 110.0f}, kCarRoofColor);
  AddShape(scene, car, "Window", {-15.0f, 58.0f}, {150.0f, 66.0f}, kWindowColor);
  AddShape(scene, car, "Body", {0.0f, -25.0f}, {340.0f, 120.0f}, kCarColor);
  AddShape(scene, car, "Light", {150.0f, -10.0f}, {30.0f, 30.0f}, kCoinColor, kCircleSprite);
  // x = -100 gives BackWheel and BackHub, x = 100 gives FrontWheel and FrontHub. Each hub is
  // created after its tyre so that it is drawn on top.
  for (float x : {-100.0f, 100.0f}) {
    const std::string side = x < 0.0f ? "Back" : "Front";
    AddShape(scene, car, side + "Wheel", {x, -95.0f}, {104.0f, 104.0f}, kTyreColor, kCircleSprite);
    AddShape(scene, car, side + "Hub", {x, -95.0f}, {40.0f, 40.0f}, kHubColor, kCircleSprite);
  }

  GameObject& news = AddWidget(scene, container, "NewCar", {0.5f, 0.5f}, {0.0f, 0.0f}, {440.0f, 440.0f});
  Image& picture = AddShape(scene, news, "Picture", {0.0f, 30.0f}, {320.0f, 320.0f}, kCarColor, "car");
  GameObject& pill = AddWidget(scene, news, "NamePill", {0.5f, 0.5f}, {0.0f, -150.0f}, {380.0f, 84.0f});
  AddImage(pill, kPopupInsetColor, kRoundedSprite, false);
  Text& name = AddText(scene, pill, "Name", {0.5f, 0.5f}, {0.0f, 0.0f}, {360.0f, 80.0f}, "", 56.0f, kWhite);
  news.SetActive(false);

  GameObject& treadmill =
      AddWidget(scene, container, "NewTreadmill", {0.5f, 1.0f}, {0.0f, -6.0f}, {420.0f, 78.0f});
  AddImage(treadmill, kVideoColor, kRoundedSprite, false);
  AddText(scene, treadmill, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 74.0f},
          LevelUpUnlocks::kNewTreadmillText, 50.0f, kWhite);
  treadmill.SetActive(false);
  // The values are matched to the fields by position. Three of them are GameObject pointers, so a
  // swap would still compile; keep this order in step with the struct.
  return CarPicture{&glow, &car, &news, &picture, &name, &treadmill};
}

// One reward choice: the amount (coin and "$" text) on a dark pill above its button.
struct RewardColumn {
  Button* button;
  Text* amount;
};
// x moves the pill and the button together. With pivots in the middle, the columns at -220 and
// 220, each 400 wide, span -420 to -20 and 20 to 420, which fits the 860-wide row.
RewardColumn BuildRewardColumn(Scene& scene, GameObject& row, const std::string& name, float x,
                               const std::string& label, glm::vec4 color) {
  GameObject& pill = AddWidget(scene, row, name + "Amount", {0.5f, 0.5f}, {x, 85.0f}, {400.0f, 120.0f});
  AddImage(pill, kPopupInsetColor, kRoundedSprite, false);
  GameObject& coin = AddWidget(scene, pill, "Coin", {0.0f, 0.5f}, {58.0f, 0.0f}, {84.0f, 84.0f});
  AddImage(coin, kCoinColor, kCoinSprite, false);
  GameObject& amountObject = scene.CreateObject("Text", &pill);
  // Stretched over the pill but 120 narrower and shifted 50 to the right, to clear the coin. In
  // the 400-wide pill the text is 280 wide and starts 110 from the left edge, while the coin ends
  // at 58 + 42 = 100.
  AddRect(amountObject, {0.0f, 0.0f}, {1.0f, 1.0f}, {50.0f, 0.0f}, {-120.0f, 0.0f});
  auto& amount = amountObject.AddComponent<Text>();
  amount.fontSize = 66;
  amount.color = kWhite;
  Button& button = AddButton(scene, row, name + "Button", label, {0.5f, 0.5f}, {x, -85.0f}, {400.0f, 150.0f},
                             color, 68.0f);
  return RewardColumn{&button, &amount};
}

struct RewardPopupLook {
  // The root, the amount pills and the reward buttons carry it, as in LevelUpTakeMoneyButton;
  // inner names such as PopupPanel are the same in both popups.
  std::string name;     // object names start with it
  std::string title;    // empty: filled by the popup
  std::string message;  // the congratulations text
};

// A reward popup over a full-screen backdrop: title, car, message and the two choices.
template <class Popup>
Popup& BuildRewardPopup(Scene& scene, GameObject& canvas, const RewardPopupLook& look,
                        Ref<Text> Popup::*title, CarPicture* pictureOut = nullptr) {
  // Popup can be any component that has the members set below. The title comes as a member pointer
  // because the two popups name that field differently, welcomeBackText and levelText.
  GameObject& root = scene.CreateObject(look.name + "Popup", &canvas);
  AddStretchedRect(root);
  auto& popup = root.AddComponent<Popup>();
  popup.touchGuard = &root.AddComponent<CanvasGroup>();
  popup.baseContainerAppearTime = kPopupBackdropAppearSeconds;
  popup.popupPanelAppearTime = kPopupStepAppearSeconds;

  GameObject& backdrop = scene.CreateObject("BaseContainer", &root);
  AddStretchedRect(backdrop);
  // Starts fully transparent, so nothing of the backdrop itself shows before its fade.
  popup.baseContainer = &AddImage(backdrop, glm::vec4(0.0f), "", false);

  GameObject& panel =
      AddWidget(scene, backdrop, "PopupPanel", {0.5f, 0.5f}, {0.0f, 40.0f}, {920.0f, 1240.0f});
  // While shown the backdrop catches every touch; the panel does not need to.
  popup.popupPanel = &AddImage(panel, kPopupPanelColor, kRoundedSprite, false);
  const CarPicture picture = BuildCarPicture(scene, panel);
  popup.carContainer = picture.glow;
  // Just the level-up popup asks for the parts, to swap them later; the welcome popup leaves
  // pictureOut null.
  if (pictureOut != nullptr) *pictureOut = picture;
  popup.*title = &AddText(scene, panel, "TitleText", {0.5f, 1.0f}, {0.0f, -120.0f}, {860.0f, 150.0f},
                          look.title, 104.0f, kCoinColor);
  popup.congratulationsText = &AddText(scene, panel, "CongratulationsText", {0.5f, 1.0f}, {0.0f, -745.0f},
                                       {840.0f, 150.0f}, look.message, 56.0f, kWhite);

  GameObject& row =
      AddWidget(scene, panel, "ButtonsContainer", {0.5f, 0.0f}, {0.0f, 215.0f}, {860.0f, 330.0f});
  // AddWidget has already given the row a RectTransform, so this lookup finds one.
  popup.buttonsContainer = row.GetComponent<RectTransform>();
  RewardColumn take = BuildRewardColumn(scene, row, look.name + "TakeMoney", -220.0f, "Claim", kClaimColor);
  RewardColumn video =
      BuildRewardColumn(scene, row, look.name + "RewardVideo", 220.0f, "\u25B6 Claim \u00D73", kVideoColor);
  // Needs AddButton to have put a Text under the button, since the result is used directly. The 58
  // replaces the 68 from BuildRewardColumn, as this label is longer than the plain "Claim".
  video.button->GetGameObject().GetComponentInChildren<Text>()->fontSize = 58.0f;
  popup.takeMoneyButton = take.button;
  popup.takeMoneyText = take.amount;
  popup.rewardVideoButton = video.button;
  popup.rewardVideoText = video.amount;

  // Every label grows with the widget it sits on.
  for (Text* text : root.GetComponentsInChildren<Text>(true)) {
    // This loop has to come after all the labels are built, because it reaches just the texts that
    // exist by now. The true argument takes in inactive objects too; without it the card's name
    // and the treadmill label, whose parents are switched off, would get no follower.
    auto& follower = text->GetGameObject().AddComponent<TextScaleFollower>();
    follower.text = text;
    // Matched by address, so the two amounts are the labels that shrink to fit; the title and the
    // card's name do not.
    follower.shrinkToFit = text == take.amount || text == video.amount;
  }
  return popup;
}

// A cog on the settings button: a ring of round teeth around a disc with a hole.
void BuildGear(Scene& scene, GameObject& button) {
  GameObject& gear = AddWidget(scene, button, "Gear", {0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 120.0f});
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth; ++i) {
    // Eight teeth stand 45 degrees apart. For i = 2 the angle is a quarter turn and the tooth
    // lands at about (0, 40).
    const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / kTeeth;
    AddShape(scene, gear, "Tooth" + std::to_string(i), {40.0f * std::cos(angle), 40.0f * std::sin(angle)},
             {30.0f, 30.0f}, kWhite, kCircleSprite);
  }
  // Drawn after the teeth and with a radius of 41, it covers their centres at 40. Each tooth has a
  // radius of 15 and reaches 55, so about 14 units stick out.
  AddShape(scene, gear, "Wheel", {0.0f, 0.0f}, {82.0f, 82.0f}, kWhite, kCircleSprite);
  AddShape(scene, gear, "Hole", {0.0f, 0.0f}, {34.0f, 34.0f}, kSolidPanelColor, kCircleSprite);
}

// One settings row: a name at the left, an on/off switch at the right.
Button& BuildToggleRow(Scene& scene, GameObject& panel, const std::string& name, const std::string& caption,
                       float y, Image*& picture, bool soundOutput = false) {
  // Returns the button and hands the switch's image back through picture, as the caller needs
  // both. The row is wired to nothing here; the caller adds the click handler.
  GameObject& row = AddWidget(scene, panel, name + "Row", {0.5f, 1.0f}, {0.0f, y}, {680.0f, 150.0f});
  AddImage(row, kPopupInsetColor, kRoundedSprite, false);
  GameObject& label = scene.CreateObject("Label", &row);
  // In the 680-wide row the caption is 680 - 240 = 440 wide, and the shift of 80 to the left makes
  // it start 40 in from the row's left edge.
  AddRect(label, {0.0f, 0.0f}, {1.0f, 1.0f}, {-80.0f, 0.0f}, {-240.0f, 0.0f});
  auto& text = label.AddComponent<Text>();
  text.SetText(caption);
  text.fontSize = 62;
  text.color = kWhite;
  text.alignment = TextAlignment::Left;

  GameObject& toggle =
      AddWidget(scene, row, name + "Toggle", {1.0f, 0.5f}, {-135.0f, 0.0f}, {210.0f, 100.0f});
  picture = &AddImage(toggle, kLevelFillColor, kToggleOffSprite);
  auto& button = toggle.AddComponent<Button>();
  auto& look = toggle.AddComponent<ToggleSwitchLook>();
  look.picture = picture;
  // The off sprite stands for the feature being on. The row is built in that state throughout:
  // this sprite, the knob at the right end and the on label.
  look.featureOnSprite = kToggleOffSprite;
  GameObject& knob = AddWidget(scene, toggle, "Knob", {1.0f, 0.5f}, {-10.0f, 0.0f}, {80.0f, 80.0f});
  AddImage(knob, kWhite, kCircleSprite, false);
  look.knob = knob.GetComponent<RectTransform>();
  look.label = &AddLabel(scene, toggle, "State", ToggleSwitchLook::kOnLabel, 40.0f, kWhite);
  if (soundOutput) {
    // Under the name: why the switch stays off when the machine has no sound output.
    Text& note = AddText(scene, row, name + "Unavailable", {0.0f, 0.0f}, {230.0f, 22.0f}, {420.0f, 36.0f},
                         "No sound device", 28.0f, kUnavailableColor);
    note.GetGameObject().SetActive(false);
    // Set together with the note for the sound row; the vibrations row leaves both at their
    // defaults.
    look.followsSoundOutput = true;
    look.unavailableNote = &note.GetGameObject();
  }
  return button;
}

// Builds the popup closed but active and returns it, so that BuildPopups can connect the gear
// button to Show.
SettingsPopup& BuildSettingsPopup(Scene& scene, GameObject& canvas, const GameEvents& events) {
  GameObject& root = scene.CreateObject("SettingsPopup", &canvas);
  AddStretchedRect(root);
  auto& group = root.AddComponent<CanvasGroup>();
  group.alpha = 0.0f;  // closed at start; the object stays active so the choices apply at once
  // Zero alpha just makes the group invisible. Without these two flags the unseen full-screen
  // backdrop would still take the touches meant for the game.
  group.interactable = false;
  group.blocksRaycasts = false;
  auto& settings = root.AddComponent<SettingsPopup>();
  settings.settingsCG = &group;
  settings.toggleOffSprite = kToggleOffSprite;
  settings.toggleOnSprite = kToggleOnSprite;
  settings.vibrationStateChangedEvent = events.vibrationStateChangedEvent;
  settings.soundStateChangedEvent = events.soundStateChangedEvent;

  GameObject& backdrop = scene.CreateObject("Backdrop", &root);
  AddStretchedRect(backdrop);
  AddImage(backdrop, glm::vec4(0.0f, 0.0f, 0.0f, 0.72f));

  GameObject& panel = AddWidget(scene, backdrop, "Panel", {0.5f, 0.5f}, {0.0f, 40.0f}, {820.0f, 840.0f});
  AddImage(panel, kPopupPanelColor, kRoundedSprite);
  AddText(scene, panel, "Title", {0.5f, 1.0f}, {0.0f, -115.0f}, {700.0f, 140.0f}, "Settings", 100.0f,
          kCoinColor);
  // BuildToggleRow fills both pointers through its reference parameter, so they may be read only
  // after the two calls below.
  Image* vibrationsPicture = nullptr;
  Image* soundsPicture = nullptr;
  Button& vibrations = BuildToggleRow(scene, panel, "Vibrations", "Vibrations", -300.0f, vibrationsPicture);
  Button& sounds = BuildToggleRow(scene, panel, "Sounds", "Sounds", -480.0f, soundsPicture, true);
  settings.vibrationsToggleImage = vibrationsPicture;
  settings.soundsToggleImage = soundsPicture;
  Button& done = AddButton(scene, panel, "SettingsCloseButton", "Close", {0.5f, 0.0f}, {0.0f, 130.0f},
                           {420.0f, 140.0f}, kClaimColor, 66.0f);
  Button& corner = AddButton(scene, panel, "SettingsCornerCloseButton", "\u00D7", {1.0f, 1.0f},
                             {-20.0f, -20.0f}, {110.0f, 110.0f}, kCloseColor, 90.0f);

  // Each handler captures its own copy of this Ref and asks it for the popup on every press; when
  // Get returns null the press does nothing.
  Ref<SettingsPopup> target(&settings);
  vibrations.onClick.Add([target] {
    if (SettingsPopup* s = target.Get()) s->ChangeVibrationsState();
  });
  sounds.onClick.Add([target] {
    if (SettingsPopup* s = target.Get()) s->ChangeSoundsState();
  });
  // Both close buttons do the same thing, so they share one handler body.
  for (Button* close : {&done, &corner})
    close->onClick.Add([target] {
      if (SettingsPopup* s = target.Get()) s->Hide();
    });
  return settings;
}

// The gear button at the game screen's top-left corner, clear of the coin counter and the bar.
Button& BuildSettingsButton(Scene& scene, GameObject& screen) {
  // With the pivot in the middle, the 140-unit button stays 115 - 70 = 45 units from the left edge
  // and 95 - 70 = 25 from the top.
  GameObject& object =
      AddWidget(scene, screen, "SettingsButton", {0.0f, 1.0f}, {115.0f, -95.0f}, {140.0f, 140.0f});
  AddImage(object, kPanelColor, kRoundedSprite);
  auto& button = object.AddComponent<Button>();
  BuildGear(scene, object);
  return button;
}

// The level-up press raises the level first; the popup joins the answers of the listener
// that does so, after it, so it always runs last. Without that listener it gets its own.
// Its news follow, once the cards are unlocked and the popup has begun to show.
void WireLevelUp(MainSceneParts& parts, LevelUpPopup& popup, LevelUpUnlocks& unlocks) {
  // Show stands before LevelUpCallback, and both branches below keep that order. Swapping them
  // would bring the news before the popup has begun to show.
  std::vector<EventResponse> answers{Respond<LevelUpPopup>(&popup, &LevelUpPopup::Show),
                                     Respond<LevelUpUnlocks>(&unlocks, &LevelUpUnlocks::LevelUpCallback)};
  for (GameEventListener* listener : parts.scene.FindAll<GameEventListener>())
    if (listener->gameEvent == parts.events.levelUpButtonClickedEvent) {
      // The answers are moved out, so they can go to one listener only; the return stops a second
      // match from receiving emptied ones and keeps the fallback below from running.
      for (EventResponse& answer : answers) listener->response.push_back(std::move(answer));
      return;
    }
  // Reached only when no listener for the event was found, so the answers are still whole here.
  parts.scene.CreateObject("PopupListeners")
      .AddComponent<GameEventListener>(parts.events.levelUpButtonClickedEvent, std::move(answers));
}

}  // namespace

// Call this once the game screen, the shops and the level-up listener are in the scene. A shop
// built later would be missing from unlocks.shops, and a listener built later would not be the one
// the popup joins.
void BuildPopups(MainSceneParts& parts) {
  Scene& scene = parts.scene;
  Button& settingsButton = BuildSettingsButton(scene, parts.gameUI.GetGameObject());

  // The popups have a canvas of their own above the game's: the flying coins, drawn over the
  // game's canvas, stay under them.
  GameObject& canvas = scene.CreateObject("PopupCanvas");
  canvas.AddComponent<Canvas>().sortingOrder = kPopupSortingOrder;
  // Needs no wiring beyond what the builder does, so the returned reference is dropped.
  BuildRewardPopup<WelcomeBackPopup>(scene, canvas,
                                     {"WelcomeBack", "Welcome back!", "Here's a gift for\ncoming back!"},
                                     &WelcomeBackPopup::welcomeBackText);
  // Starts with null pointers and is filled by the call below; the unlocks component then takes
  // five of the six, while the glow already belongs to the popup as carContainer.
  CarPicture picture{};
  auto& levelUp =
      BuildRewardPopup<LevelUpPopup>(scene, canvas, {"LevelUp", "", "Congratulations!\nPick your reward"},
                                     &LevelUpPopup::levelText, &picture);
  auto& unlocks = levelUp.GetGameObject().AddComponent<LevelUpUnlocks>();
  // With no shop in the scene the list simply stays empty.
  for (CarScrollView* shop : scene.FindAll<CarScrollView>()) unlocks.shops.emplace_back(shop);
  unlocks.defaultCar = picture.defaultCar;
  unlocks.newCar = picture.newCar;
  unlocks.newCarPicture = picture.newCarPicture;
  unlocks.newCarName = picture.newCarName;
  unlocks.newTreadmill = picture.newTreadmill;
  WireLevelUp(parts, levelUp, unlocks);

  // Last: above the reward popups, and in the scene from the start so the stored choices
  // hold from the first frame.
  SettingsPopup& settings = BuildSettingsPopup(scene, canvas, parts.events);
  // The gear button was made before the popup it opens, so its handler can be added only now.
  settingsButton.onClick.Add([target = Ref<SettingsPopup>(&settings)] {
    if (SettingsPopup* s = target.Get()) s->Show();
  });
}

}  // namespace bd
