/*
 * Registers the game's scenes with the engine and builds the boot and main scenes in code.
 * RegisterGameScenes prepares assets, car templates and systems once; after that, loading a scene
 * by name runs its builder. BuildMainScene makes the canvas widgets first, then the managers and
 * the world, then joins them through event listeners, and finally passes references to all of it
 * to the shop, reward, feedback and popup builders. The helpers return the components that later
 * steps wire up, so a step can use only what an earlier one has made.
 */
#include "boot/MainScene.h"

#include <string>

#include "actions/ABTestManager.h"
#include "actions/SoundManager.h"
#include "boot/CarTemplates.h"
#include "boot/EventDisable.h"
#include "boot/FeedbackBuilder.h"
#include "boot/GameAssets.h"
#include "boot/Loader.h"
#include "boot/MainSceneParts.h"
#include "boot/MatchScene.h"
#include "boot/PopupBuilder.h"
#include "boot/RewardBuilder.h"
#include "boot/ScreenShotManager.h"
#include "boot/ShopBuilder.h"
#include "boot/UiBuild.h"
#include "boot/WorldBuilder.h"
#include "core/GameEventListener.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectTransform.h"
#include "ui/CameraController.h"
#include "ui/DeveloperOverlay.h"
#include "ui/GameUI.h"
#include "ui/LevelManagerUI.h"
#include "ui/TreadmillLockManager.h"

namespace bd {
namespace {

using namespace ui_look;

// Each voice is a child object with its own AudioSource, so the tuning's `soundVoices` is the
// length of `sfxSource`; zero leaves it empty. The clips keep the index order of GetSoundEffects.
GameObject& BuildSound(Scene& scene, const Tuning& tuning, Assets& assets) {
  GameObject& object = scene.CreateObject("SoundManager");
  auto& sound = object.AddComponent<SoundManager>();
  for (int i = 0; i < tuning.soundVoices; ++i) {
    GameObject& voice = scene.CreateObject("Voice" + std::to_string(i), &object);
    sound.sfxSource.emplace_back(&voice.AddComponent<AudioSource>());
  }
  sound.sfx = GetSoundEffects(assets);
  return object;
}

LevelManagerUI& BuildLevelBar(Scene& scene, GameObject& canvas, const GameEvents& events) {
  // Top of the screen: "Level N" above a bar, the level-up button at its right end.
  GameObject& bar = scene.CreateObject("LevelBar", &canvas);
  // Where the anchors differ, the size is added to the span between them: -120 makes the bar 120
  // narrower than the canvas, 60 free on each side. With its centre 280 down and a height of 150,
  // it covers 205 to 355 below the canvas top.
  AddRect(bar, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -280.0f}, {-120.0f, 150.0f});
  auto& levelBar = bar.AddComponent<LevelManagerUI>();
  levelBar.levelUpButtonClickedEvent = events.levelUpButtonClickedEvent;

  GameObject& text = scene.CreateObject("LevelText", &bar);
  // Centred 30 above the bar's top edge and 60 high, the text stands just outside the bar, 145 to
  // 205 below the canvas top. The coin counter ends at 140, so only 5 units part them.
  AddRect(text, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 30.0f}, {0.0f, 60.0f});
  auto& levelText = text.AddComponent<Text>();
  levelText.fontSize = 52;
  levelText.color = kWhite;
  levelBar.levelText = &levelText;

  GameObject& slider = scene.CreateObject("LevelProgressionSlider", &bar);
  // The slider starts 10 from the bar's left edge (90 - 80) and stops 170 short of the right one
  // (90 + 80). The button takes the last 140, which leaves a gap of 30, so change both rects
  // together.
  AddRect(slider, {0.0f, 0.0f}, {1.0f, 0.0f}, {-80.0f, 45.0f}, {-180.0f, 50.0f});
  AddImage(slider, kPanelColor, kRoundedSprite);
  auto& progress = slider.AddComponent<Slider>();
  progress.SetInteractable(false);  // a display, not a control
  GameObject& fill = scene.CreateObject("Fill", &slider);
  // Both anchors lie at x 0 and the width is 0, so the fill starts empty at the left end while
  // spanning the slider's full height.
  auto& fillRect = AddRect(fill, {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
  AddImage(fill, kLevelFillColor, kRoundedSprite, false);
  progress.fillRect = &fillRect;
  levelBar.levelProgressionSlider = &progress;

  GameObject& button = scene.CreateObject("LevelUpButton", &bar);
  AddRect(button, {1.0f, 0.0f}, {1.0f, 0.0f}, {-70.0f, 45.0f}, {140.0f, 140.0f});
  AddImage(button, kLevelFillColor, kRoundedSprite);
  auto& levelUp = button.AddComponent<Button>();
  // Starts disabled; the level bar gets the pointer below and with it the means to enable the
  // button.
  levelUp.SetInteractable(false);
  AddLabel(scene, button, "Label", "UP", 50.0f, kWhite);
  levelBar.levelUpButton = &levelUp;
  return levelBar;
}

// The coin counter at the top centre: a dark pill with the coin icon and the balance. The
// coin effects fly to its icon, beside the digits.
Text& BuildCoinCounter(Scene& scene, GameObject& canvas, RectTransform*& counterRect,
                       RectTransform*& iconRect) {
  GameObject& counter = scene.CreateObject("CoinCounter", &canvas);
  // The return value is the text, so the two rects go back through the reference parameters. The
  // icon's rect is the one BuildWorld receives, and the pill's reaches the payout popups as their
  // counter.
  counterRect = &AddRect(counter, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -85.0f}, {560.0f, 110.0f});
  AddImage(counter, kPanelColor, kRoundedSprite, false);
  GameObject& icon = scene.CreateObject("CoinIcon", &counter);
  iconRect = &AddRect(icon, {0.0f, 0.5f}, {0.0f, 0.5f}, {62.0f, 0.0f}, {88.0f, 88.0f});
  AddImage(icon, kCoinColor, kCoinSprite, false);
  // BuildPayoutPopups finds this object by its name, so renaming it here alone would leave the
  // popups without the counter's text.
  GameObject& label = scene.CreateObject("CoinText", &counter);
  // The label is 420 wide (560 - 140) and shifted 60 to the right, so it covers 130 to 550 of the
  // pill. The icon ends at 106 (62 + 44), which keeps the digits clear of it.
  AddRect(label, {0.0f, 0.0f}, {1.0f, 1.0f}, {60.0f, 0.0f}, {-140.0f, 0.0f});
  auto& text = label.AddComponent<Text>();
  text.fontSize = 72;
  text.color = kWhite;
  return text;
}

// The two components of the game screen that the event wiring needs later. The pointers do not own
// them; both live on the GameScreen object.
struct GameScreen {
  GameUI* gameUI;
  TreadmillLockManager* lockManager;
};

// The arrows at the sides and the lock panel over the treadmill in view.
GameScreen BuildGameScreen(Scene& scene, GameObject& canvas, const GameEvents& events, Text& coinText) {
  GameObject& screen = scene.CreateObject("GameScreen", &canvas);
  AddStretchedRect(screen);
  screen.AddComponent<CanvasGroup>();  // lets a popup hide or freeze the whole game screen
  auto& gameUI = screen.AddComponent<GameUI>();
  // A list, because there can be more than one balance readout: the developer panel adds its own
  // to it later.
  gameUI.coinTexts.emplace_back(&coinText);
  gameUI.nextTreadmillButtonClickedEvent = events.nextTreadmillButtonClickedEvent;
  gameUI.previousTreadmillButtonClickedEvent = events.previousTreadmillButtonClickedEvent;
  const glm::vec2 arrowSize(170.0f, 170.0f);
  // The arrows mirror each other: their centres lie 110 in from the left and right edges, and at
  // 170 wide each starts 25 from its edge.
  gameUI.previousTreadmillButton = &AddButton(scene, screen, "PreviousTreadmillButton", "<", {0.0f, 0.5f},
                                              {110.0f, 120.0f}, arrowSize, kArrowColor, 120.0f);
  gameUI.nextTreadmillButton = &AddButton(scene, screen, "NextTreadmillButton", ">", {1.0f, 0.5f},
                                          {-110.0f, 120.0f}, arrowSize, kArrowColor, 120.0f);

  // Hidden at start: treadmill 0, the one in view, is always open.
  GameObject& panel = scene.CreateObject("LockPanel", &screen);
  AddRect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 260.0f}, {640.0f, 420.0f});
  AddImage(panel, kPanelColor, kRoundedSprite, false);
  GameObject& lockIcon = scene.CreateObject("LockIcon", &panel);
  AddRect(lockIcon, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -105.0f}, {130.0f, 130.0f});
  AddImage(lockIcon, kCoinColor, kLockSprite, false);
  GameObject& caption = scene.CreateObject("LockCaption", &panel);
  AddRect(caption, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, -20.0f}, {-40.0f, 60.0f});
  auto& captionText = caption.AddComponent<Text>();
  captionText.SetText("Opens at");
  captionText.fontSize = 50;
  captionText.color = kSoftText;
  GameObject& lockLabel = scene.CreateObject("LockText", &panel);
  AddRect(lockLabel, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 85.0f}, {-40.0f, 110.0f});
  auto& lockText = lockLabel.AddComponent<Text>();
  lockText.fontSize = 96;
  lockText.color = kWhite;
  // The lock manager below sits on the screen object and not on this panel, so hiding the panel
  // leaves the manager itself active to show it again.
  panel.SetActive(false);

  auto& lockManager = screen.AddComponent<TreadmillLockManager>();
  lockManager.lockPanel = &panel;
  lockManager.lockText = &lockText;
  return GameScreen{&gameUI, &lockManager};
}

// The developer panel on its own canvas above everything, hidden until its key is pressed.
void BuildDeveloperOverlay(Scene& scene, const World& world, const std::vector<CarData*>& catalogue,
                           const GameEvents& events, GameUI& gameUI) {
  GameObject& canvasObject = scene.CreateObject("DeveloperCanvas");
  canvasObject.AddComponent<Canvas>().sortingOrder = 100;
  GameObject& panel = scene.CreateObject("DeveloperOverlay", &canvasObject);
  auto& rect = AddRect(panel, {0.0f, 1.0f}, {0.0f, 1.0f}, {30.0f, -340.0f}, {700.0f, 790.0f});
  // With the pivot in the top-left corner, the position {30, -340} places that corner and the
  // panel covers x 30 to 730. A centre pivot would put the middle of the 700 wide panel at 30 and
  // push nearly half of it off the left side.
  rect.pivot = glm::vec2(0.0f, 1.0f);
  AddImage(panel, glm::vec4(0.04f, 0.05f, 0.08f, 0.88f), kRoundedSprite);
  auto& overlay = panel.AddComponent<DeveloperOverlay>();
  // The panel is hidden through the group and not with SetActive, so its object and the overlay on
  // it stay active. Transparency alone would not be enough: the other two flags keep the unseen
  // buttons from taking taps meant for the game below.
  auto& group = panel.AddComponent<CanvasGroup>();
  group.alpha = 0.0f;  // hidden until its key is pressed
  group.interactable = false;
  group.blocksRaycasts = false;
  overlay.panel = &group;
  overlay.carPurchasedEvent = events.carPurchasedEvent;
  for (GameObject* parent : world.carsParents) overlay.carsParents.emplace_back(parent);
  for (const CarData* car : catalogue) overlay.carDatas.push_back(car);

  // Adds one line of text. `top` runs from the panel's top down to the middle of the line, and the
  // height follows the font, so size 36 gives 46.8. The line is 50 narrower than the panel, 25
  // free on each side.
  auto row = [&](const std::string& name, float top, float fontSize, glm::vec4 color) -> Text& {
    GameObject& object = scene.CreateObject(name, &panel);
    AddRect(object, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -top}, {-50.0f, fontSize * 1.3f});
    auto& text = object.AddComponent<Text>();
    text.fontSize = fontSize;
    text.color = color;
    text.alignment = TextAlignment::Left;
    return text;
  };
  row("Title", 45.0f, 44.0f, kCoinColor).SetText("Developer");
  overlay.frameTimeText = &row("FrameTime", 110.0f, 36.0f, kWhite);
  overlay.carsText = &row("Cars", 160.0f, 36.0f, kWhite);
  overlay.storeText = &row("Store", 210.0f, 26.0f, kSoftText);
  row("CoinsCaption", 265.0f, 36.0f, kCoinColor).SetText("Coins");
  // Shares its `top` with the caption; one is aligned left and the other right, so they read as a
  // single line.
  Text& coins = row("Coins", 265.0f, 36.0f, kCoinColor);
  coins.alignment = TextAlignment::Right;
  gameUI.coinTexts.emplace_back(&coins);  // a second balance readout, refreshed with the counter
  overlay.modelText = &row("Model", 460.0f, 36.0f, kWhite);

  const glm::vec2 buttonSize(300.0f, 110.0f);
  // Positions are button centres from the panel's top-left corner. At 300 wide, the left column
  // covers 35 to 335 and the right one 365 to 665; the team match button, 630 wide around 350, has
  // the same outer edges. The model line at 460 fits between the two rows, which end at 415 and
  // begin at 510.
  overlay.grantCoinsButton = &AddButton(scene, panel, "GrantCoins", "+1,000", {0.0f, 1.0f}, {185.0f, -360.0f},
                                        buttonSize, kDeveloperButtonColor, 44.0f);
  overlay.multiplyCoinsButton = &AddButton(scene, panel, "MultiplyCoins", "x10", {0.0f, 1.0f},
                                           {515.0f, -360.0f}, buttonSize, kDeveloperButtonColor, 44.0f);
  overlay.nextModelButton = &AddButton(scene, panel, "NextModel", "Next model", {0.0f, 1.0f},
                                       {185.0f, -565.0f}, buttonSize, kDeveloperButtonColor, 40.0f);
  overlay.raiseCarLevelButton = &AddButton(scene, panel, "RaiseCarLevel", "Level +1", {0.0f, 1.0f},
                                           {515.0f, -565.0f}, buttonSize, kDeveloperButtonColor, 40.0f);
  overlay.teamMatchButton = &AddButton(scene, panel, "TeamMatch", "Team match", {0.0f, 1.0f},
                                       {350.0f, -715.0f}, {630.0f, 110.0f}, kDeveloperButtonColor, 40.0f);
}

void BuildDeveloperTools(Scene& scene, const GameSettings& settings) {
  GameObject& shots = scene.CreateObject("ScreenShotManager");
  auto& screenshots = shots.AddComponent<ScreenShotManager>();
  // An empty setting keeps the component's own default path.
  if (!settings.screenshotDir.empty()) screenshots.pathToYourFile = settings.screenshotDir;
}

// The scene's UI event system; a second one kept across a load removes itself.
void BuildEventSystem(Scene& scene) {
  GameObject& system = scene.CreateObject("EventSystem");
  // Added before EventDisable, so that it is already there to be counted when that one wakes.
  // Alone it makes a count of one and the object stays; with another event system present the
  // count is two and this object goes.
  system.AddComponent<UiEventSystem>();
  system.AddComponent<EventDisable>();
}

}  // namespace

void RegisterGameScenes(Engine& engine, const Tuning& tuning, const GameSettings& settings) {
  // Assets first: they belong to the application and outlive every load of the scene.
  GetGameEvents(engine.GetAssets());
  // The catalogue has one entry per tuned model in the same order, which is why the loop below may
  // use one index for both lists.
  std::vector<CarData*> catalogue = GetCarCatalogue(engine.GetAssets(), tuning);
  for (size_t i = 0; i < catalogue.size(); ++i)
    RegisterCarTemplate(engine, tuning.cars[i], *catalogue[i], tuning.world.car);
  // Systems before the first scene: physics steps, then taps reach the UI and the world.
  PhysicsWorld::Of(engine);
  PointerRouter::Install(engine);
  engine.Scenes().Register(kBootSceneName, [](Scene& scene) { BuildBootScene(scene); });
  // The builder runs at each load, long after this call has returned, so it captures its own
  // copies of the tuning and settings; captured references could dangle by then.
  engine.Scenes().Register(kMainSceneName,
                           [tuning, settings](Scene& scene) { BuildMainScene(scene, tuning, settings); });
  RegisterMatchScene(engine);
}

void BuildBootScene(Scene& scene) {
  GameObject& loader = scene.CreateObject("Loader");
  loader.AddComponent<Loader>();
  BuildEventSystem(scene);

  // A title card for the moment before the game scene is up.
  GameObject& canvasObject = scene.CreateObject("BootCanvas");
  canvasObject.AddComponent<Canvas>();
  GameObject& background = scene.CreateObject("Background", &canvasObject);
  AddStretchedRect(background);
  AddImage(background, glm::vec4(0.16f, 0.55f, 0.92f, 1.0f), "", false);
  GameObject& title = scene.CreateObject("Title", &background);
  AddRect(title, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 120.0f}, {0.0f, 200.0f});
  auto& titleText = title.AddComponent<Text>();
  titleText.SetText("BELTDROP");
  titleText.fontSize = 150;
  titleText.color = kWhite;
  GameObject& loading = scene.CreateObject("Loading", &background);
  AddRect(loading, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, -60.0f}, {0.0f, 80.0f});
  auto& loadingText = loading.AddComponent<Text>();
  loadingText.SetText("Loading...");
  loadingText.fontSize = 56;
  loadingText.color = kSoftText;
}

void BuildMainScene(Scene& scene, const Tuning& tuning, const GameSettings& settings) {
  Engine& engine = scene.GetEngine();
  Assets& assets = engine.GetAssets();
  // Finds the same event objects that were created at registration, so whatever is wired to them
  // here meets everyone else who asks for them by name. The catalogue call also applies the tuning
  // to the car models again for this load.
  GameEvents events = GetGameEvents(assets);
  std::vector<CarData*> catalogue = GetCarCatalogue(assets, tuning);

  GameObject& canvasObject = scene.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  LevelManagerUI& levelBar = BuildLevelBar(scene, canvasObject, events);
  // Both pointers are filled by BuildCoinCounter and dereferenced further down, so that call must
  // stay ahead of the world and the parts.
  RectTransform* counterRect = nullptr;
  RectTransform* coinIconRect = nullptr;
  Text& coinText = BuildCoinCounter(scene, canvasObject, counterRect, coinIconRect);
  GameScreen screen = BuildGameScreen(scene, canvasObject, events, coinText);

  GameObject& managers = scene.CreateObject("Managers");
  auto& wallet = managers.AddComponent<MoneyManager>();
  wallet.moneyUpdatedEvent = events.moneyUpdatedEvent;
  auto& levels = managers.AddComponent<LevelManager>();
  levels.levelManagerUI = &levelBar;
  levels.percentIncreasePerCarPurchased = tuning.percentIncreasePerCarPurchased;
  levels.percentIncreasePerCarSizePurchased = tuning.percentIncreasePerCarSizePurchased;
  managers.AddComponent<ABTestManager>();
  BuildSound(scene, tuning, assets);
  // The world needs the coin icon and the canvas, so it follows the widgets. It comes before the
  // developer panel, which takes its car parents, and before the wiring, which takes its camera.
  World world = BuildWorld(scene, tuning, catalogue, events, *coinIconRect, canvasObject);
  BuildEventSystem(scene);
  BuildDeveloperTools(scene, settings);
  // Needs the game screen as well, because it adds its balance text to that screen's list.
  BuildDeveloperOverlay(scene, world, catalogue, events, *screen.gameUI);

  // Event wiring. Answers whose order matters share one listener: the level goes up before
  // anything that reads it.
  GameObject& wiring = scene.CreateObject("EventListeners");
  wiring.AddComponent<GameEventListener>(
      events.levelUpButtonClickedEvent,
      std::vector<EventResponse>{Respond<LevelManager>(&levels, &LevelManager::IncreaseLevel)});
  wiring.AddComponent<GameEventListener>(
      events.carPurchasedEvent,
      std::vector<EventResponse>{Respond<LevelManager>(&levels, &LevelManager::CarPurchasedCallback)});
  wiring.AddComponent<GameEventListener>(
      events.carSizePurchasedEvent,
      std::vector<EventResponse>{Respond<LevelManager>(&levels, &LevelManager::CarSizePurchasedCallback)});
  // One answer refreshes every text in `coinTexts`, the counter at the top and the developer
  // panel's line alike.
  wiring.AddComponent<GameEventListener>(
      events.moneyUpdatedEvent,
      std::vector<EventResponse>{Respond<GameUI>(screen.gameUI, &GameUI::UpdateCoinTexts)});
  // The camera and the lock panel follow the arrows; the bottom panel joins these later.
  CameraController* camera = world.camera->GetComponent<CameraController>();
  // The camera's move is listed ahead of the lock panel's answer; keep that order for both arrows.
  // The two listeners differ only in the camera method, since the lock callback is the same either
  // way. The camera object must carry a CameraController, as the parts below dereference it.
  wiring.AddComponent<GameEventListener>(
      events.nextTreadmillButtonClickedEvent,
      std::vector<EventResponse>{
          Respond<CameraController>(camera, &CameraController::MoveToNextTreadmill),
          Respond<TreadmillLockManager>(screen.lockManager,
                                        &TreadmillLockManager::NavigationArrowClickedCallback)});
  wiring.AddComponent<GameEventListener>(
      events.previousTreadmillButtonClickedEvent,
      std::vector<EventResponse>{
          Respond<CameraController>(camera, &CameraController::MoveToPreviousTreadmill),
          Respond<TreadmillLockManager>(screen.lockManager,
                                        &TreadmillLockManager::NavigationArrowClickedCallback)});

  // The screens that sit on the game screen, each with its own wiring after the answers above.
  MainSceneParts parts{.scene = scene,
                       .tuning = tuning,
                       .events = events,
                       .catalogue = catalogue,
                       .canvas = canvasObject,
                       .world = world,
                       .wallet = wallet,
                       .levels = levels,
                       .levelBar = levelBar,
                       .gameUI = *screen.gameUI,
                       .lockManager = *screen.lockManager,
                       .camera = *camera,
                       .coinCounter = *counterRect};
  // The order of these calls matters. BuildFeedback searches the scene for the shop views and the
  // bomb thrower, so whatever creates them has to run first.
  BuildShops(parts);
  BuildRewards(parts);
  BuildFeedback(parts, settings.hints);
  BuildPopups(parts);  // last: popups cover everything else on the main canvas
}

}  // namespace bd
