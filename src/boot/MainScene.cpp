#include "boot/MainScene.h"

#include <string>

#include "actions/ABTestManager.h"
#include "actions/SoundManager.h"
#include "boot/CarTemplates.h"
#include "boot/GameAssets.h"
#include "boot/WorldBuilder.h"
#include "core/GameEventListener.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/PhysicsWorld.h"
#include "platform/PointerRouter.h"
#include "platform/RectTransform.h"
#include "ui/LevelManagerUI.h"

namespace bd {
namespace {

RectTransform& AddRect(GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax,
                       glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
  auto& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.anchoredPosition = anchoredPosition;
  rect.sizeDelta = sizeDelta;
  return rect;
}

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
  AddRect(bar, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -230.0f}, {-120.0f, 150.0f});
  auto& levelBar = bar.AddComponent<LevelManagerUI>();
  levelBar.levelUpButtonClickedEvent = events.levelUpButtonClickedEvent;

  GameObject& text = scene.CreateObject("LevelText", &bar);
  AddRect(text, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 30.0f}, {0.0f, 60.0f});
  auto& levelText = text.AddComponent<Text>();
  levelText.fontSize = 48;
  levelBar.levelText = &levelText;

  GameObject& slider = scene.CreateObject("LevelProgressionSlider", &bar);
  AddRect(slider, {0.0f, 0.0f}, {1.0f, 0.0f}, {-80.0f, 45.0f}, {-180.0f, 50.0f});
  slider.AddComponent<Image>();
  auto& progress = slider.AddComponent<Slider>();
  progress.SetInteractable(false);  // a display, not a control
  levelBar.levelProgressionSlider = &progress;

  GameObject& button = scene.CreateObject("LevelUpButton", &bar);
  AddRect(button, {1.0f, 0.0f}, {1.0f, 0.0f}, {-70.0f, 45.0f}, {140.0f, 140.0f});
  button.AddComponent<Image>();
  auto& levelUp = button.AddComponent<Button>();
  levelUp.SetInteractable(false);
  levelBar.levelUpButton = &levelUp;
  return levelBar;
}

}  // namespace

void RegisterGameScenes(Engine& engine, const Tuning& tuning) {
  // Assets first: they belong to the application and outlive every load of the scene.
  GetGameEvents(engine.GetAssets());
  std::vector<CarData*> catalogue = GetCarCatalogue(engine.GetAssets(), tuning);
  for (size_t i = 0; i < catalogue.size(); ++i)
    RegisterCarTemplate(engine, tuning.cars[i], *catalogue[i], tuning.world.car);
  GetSoundEffects(engine.GetAssets());
  // Systems before the first scene: physics steps, then taps reach the UI and the world.
  PhysicsWorld::Of(engine);
  PointerRouter::Install(engine);
  engine.Scenes().Register(kMainSceneName, [tuning](Scene& scene) { BuildMainScene(scene, tuning); });
}

void BuildMainScene(Scene& scene, const Tuning& tuning) {
  Engine& engine = scene.GetEngine();
  Assets& assets = engine.GetAssets();
  GameEvents events = GetGameEvents(assets);
  std::vector<CarData*> catalogue = GetCarCatalogue(assets, tuning);

  GameObject& canvasObject = scene.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  LevelManagerUI& levelBar = BuildLevelBar(scene, canvasObject, events);
  // The coin counter the coin effects fly to; the game screen fills it in.
  GameObject& counter = scene.CreateObject("CoinCounter", &canvasObject);
  RectTransform& counterRect =
      AddRect(counter, {0.0f, 1.0f}, {0.0f, 1.0f}, {200.0f, -90.0f}, {320.0f, 100.0f});
  counter.AddComponent<Text>().fontSize = 56;

  GameObject& managers = scene.CreateObject("Managers");
  auto& wallet = managers.AddComponent<MoneyManager>();
  wallet.moneyUpdatedEvent = events.moneyUpdatedEvent;
  auto& levels = managers.AddComponent<LevelManager>();
  levels.levelManagerUI = &levelBar;
  levels.percentIncreasePerCarPurchased = tuning.percentIncreasePerCarPurchased;
  levels.percentIncreasePerCarSizePurchased = tuning.percentIncreasePerCarSizePurchased;
  managers.AddComponent<ABTestManager>();
  BuildSound(scene, tuning, assets);
  BuildWorld(scene, tuning, catalogue, events, counterRect, canvasObject);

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
}

}  // namespace bd
