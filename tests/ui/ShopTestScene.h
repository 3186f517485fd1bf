#pragma once

// A headless scene of car shops for the shop tests: a wallet, a level manager, a sound
// manager with the five effects, and one shop per treadmill under a common parent (so shop
// t has treadmill index t), each with a plain card template.

#include <memory>
#include <string>
#include <vector>

#include "actions/SoundManager.h"
#include "core/CarData.h"
#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/RectTransform.h"
#include "support/BorrowedStore.h"
#include "support/TestEngine.h"
#include "ui/CarScrollView.h"
#include "ui/CarUiContainer.h"

namespace bd::test {

/// A card with every widget the shop fills, in the locked look.
inline CarUiContainer& PlainCard(GameObject& parent) {
  Scene& scene = parent.GetScene();
  GameObject& card = scene.CreateObject("Card", &parent);
  card.AddComponent<RectTransform>();
  auto& c = card.AddComponent<CarUiContainer>();
  GameObject& locked = scene.CreateObject("Locked", &card);
  GameObject& unlocked = scene.CreateObject("Unlocked", &card);
  auto text = [&](GameObject& under, const char* name) {
    return &scene.CreateObject(name, &under).AddComponent<Text>();
  };
  c.lockedElements = &locked;
  c.unlockedElements = &unlocked;
  c.carNameText = text(card, "Name");
  c.carImage = &scene.CreateObject("Image", &card).AddComponent<Image>();
  c.carLevelText = text(unlocked, "Level");
  c.carPriceText = text(unlocked, "Price");
  c.carAmountText = text(unlocked, "Amount");
  c.carSizeLevelText = text(unlocked, "SizeLevel");
  c.carSizePriceText = text(unlocked, "SizePrice");
  c.purchaseButton = &scene.CreateObject("Purchase", &unlocked).AddComponent<Button>();
  c.carSizeButton = &scene.CreateObject("Size", &unlocked).AddComponent<Button>();
  c.carUnlockLvlText = text(locked, "UnlockLevel");
  c.unlockButton = &scene.CreateObject("Unlock", &locked).AddComponent<Button>();
  unlocked.SetActive(false);
  return c;
}

/// A model with `basePrice`, a 10 % price growth, 20 levels and size prices 300, 900, 2700.
inline std::unique_ptr<CarData> MakeModel(std::string name, int32_t basePrice = 100, int32_t maxLevel = 20) {
  auto model = std::make_unique<CarData>();
  model->name = std::move(name);
  model->basePrice = basePrice;
  model->priceGrowthRate = 1.1f;
  model->baseEarnings = 1;
  model->minMaxSpawnRate = {0.5f, 2.0f};
  model->maxLevelsForSpawning = maxLevel;
  model->sizeSettings = {{300, 1.0f}, {900, 1.1f}, {2700, 1.2f}, {0, 1.3f}};
  model->carUiSprite = "car_" + model->name;
  return model;
}

struct ShopSceneOptions {
  int coins = MoneyManager::kStartCoins;
  bool withKit = true;
  int shops = 1;
  /// Whether `Start` unlocks cards 0 to 3 of every shop, as the game's unlocker does.
  bool unlockFirstCars = true;
  /// Model names of every shop (the same list for each), created once and shared.
  std::vector<std::string> models = {"Buggy", "Pickup", "Jeep", "Van", "Taxi", "Roadster"};
};

/// The scene; `Start()` runs the first frame. Declare it after the profile it borrows.
class ShopScene {
 public:
  ShopScene(PreferenceStore& profile, ShopSceneOptions options)
      : options(options), test(Services(profile, options)) {
    kit = dynamic_cast<ScriptedPublisherKit*>(test->Kit());
    for (const std::string& name : options.models) models.push_back(MakeModel(name));
    std::vector<const AudioClip*> clips;
    for (const char* name : {"purchase", "blast", "navigation", "levelup", "reward"})
      clips.push_back(&test->GetAssets().GetOrCreate<AudioClip>(name, name, std::vector<float>(10), 1000));
    test.Build([&](Scene& scene) {
      GameObject& managers = scene.CreateObject("Managers");
      wallet = &managers.AddComponent<MoneyManager>();
      wallet->moneyUpdatedEvent = &moneyUpdated;
      levels = &managers.AddComponent<LevelManager>();
      GameObject& sound = scene.CreateObject("SoundManager");
      auto& manager = sound.AddComponent<SoundManager>();
      manager.sfxSource.push_back(&scene.CreateObject("Voice", &sound).AddComponent<AudioSource>());
      manager.sfx = clips;
      GameObject& pairs = scene.CreateObject("Pairs");
      for (int t = 0; t < options.shops; ++t) {
        GameObject& pair = scene.CreateObject("Pair" + std::to_string(t), &pairs);
        GameObject& shopObject = scene.CreateObject("Shop" + std::to_string(t), &pair);
        auto& shop = shopObject.AddComponent<CarScrollView>();
        shop.carUIContainersParent =
            &scene.CreateObject("Content", &shopObject).AddComponent<RectTransform>();
        shop.carUiContainerTemplate = PlainCard;
        for (const auto& model : models) shop.carsData.push_back(model.get());
        shop.carPurchasedEvent = &carPurchased;
        shop.carSizePurchasedEvent = &carSizePurchased;
        shops.push_back(&shop);
      }
    });
  }

  static EngineServices Services(PreferenceStore& profile, const ShopSceneOptions& options) {
    EngineServices services;
    services.prefs = BorrowedStore::Of(profile);
    if (options.withKit) services.publisherKit = std::make_unique<ScriptedPublisherKit>();
    return services;
  }

  /// Runs the first frame (the shops build their cards) with the balance set first.
  void Start() {
    wallet->IncreaseCoins(options.coins - MoneyManager::kStartCoins);
    test.Step();
    if (options.unlockFirstCars)
      for (CarScrollView* shop : shops) shop->UnlockFirstCars();
  }
  CarUiContainer& Card(int shop, int card) { return *shops[static_cast<size_t>(shop)]->GetCard(card); }
  int Sounds(const std::string& clip) {
    int count = 0;
    for (const PlayedSound& s : test->Audio().Played()) count += s.clip == clip ? 1 : 0;
    return count;
  }

  ShopSceneOptions options;
  GameEvent moneyUpdated;  // before the engine: outlive its listeners
  GameEvent carPurchased;
  GameEvent carSizePurchased;
  std::vector<std::unique_ptr<CarData>> models;
  TestEngine test;
  ScriptedPublisherKit* kit = nullptr;
  MoneyManager* wallet = nullptr;
  LevelManager* levels = nullptr;
  std::vector<CarScrollView*> shops;
};

}  // namespace bd::test
