/*
 * Gathers a run's figures in two ways: event listeners count car purchases and money changes as
 * they happen, while Observe compares the levels with those remembered from its last look. Observe
 * attaches the listeners when it meets a main scene it does not know, then refreshes the balance,
 * the level record and the belt counts. Totals grow by differences, so a remembered value is
 * replaced only after it has been compared.
 */
#include "app/RunTracker.h"

#include <cmath>
#include <string>

#include "boot/GameAssets.h"
#include "boot/MainScene.h"
#include "core/GameEventListener.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "world/TreamillUpgradeButton.h"

namespace bd {

void RunTracker::Attach(Engine& engine, Scene& scene) {
  attached = &scene;
  const GameEvents events = GetGameEvents(engine.GetAssets());
  GameObject& object = scene.CreateObject("RunReportListeners");
  auto answer = [this](void (RunTracker::*method)()) {
    // The listeners keep this tracker's address, so it must not be moved while the scene can still
    // raise events.
    return EventResponse([this, method](const EventArgs*) { (this->*method)(); });
  };
  object.AddComponent<GameEventListener>(events.moneyUpdatedEvent,
                                         std::vector<EventResponse>{answer(&RunTracker::MoneyUpdated)});
  object.AddComponent<GameEventListener>(events.carPurchasedEvent,
                                         std::vector<EventResponse>{answer(&RunTracker::CarPurchased)});
  object.AddComponent<GameEventListener>(events.carSizePurchasedEvent,
                                         std::vector<EventResponse>{answer(&RunTracker::CarSizePurchased)});
  for (int t = 0; t < kBelts; ++t) {
    GameObject* widget = scene.Find("TreadmillUpgrade" + std::to_string(t));
    TreamillUpgradeButton* upgrade =
        widget != nullptr ? widget->GetComponent<TreamillUpgradeButton>() : nullptr;
    belts[static_cast<size_t>(t)] = upgrade;
    // Starting from the present level keeps upgrades owned before the first look out of the count.
    beltLevels[static_cast<size_t>(t)] = upgrade != nullptr ? upgrade->level : 0;
  }
}

void RunTracker::Observe(Engine& engine) {
  Scene* scene = engine.ActiveScene();
  if (scene == nullptr || scene->Name() != kMainSceneName) return;
  if (scene != attached) Attach(engine, *scene);
  MoneyUpdated();  // the first look, and changes made without the event (none in the game)

  if (const LevelManager* levels = LevelManager::instance.Get()) {
    const int32_t level = levels->GetLevel();
    if (!lastLevel) {
      levelTimes.emplace_back(level, engine.GetTime().Now());
    } else {
      // Wide: a level at the top of the 32-bit range must not wrap the count round.
      for (int64_t reached = int64_t{*lastLevel} + 1; reached <= level; ++reached) {
        // A jump from level 3 to 6 adds entries for 4, 5 and 6 at the same second and raises
        // levelUps by three.
        levelTimes.emplace_back(static_cast<int32_t>(reached), engine.GetTime().Now());
        ++levelUps;
      }
    }
    // Only a higher level replaces the old one, so falling back and climbing again is not counted
    // twice.
    if (!lastLevel || level > *lastLevel) lastLevel = level;
  }
  for (size_t t = 0; t < belts.size(); ++t) {
    const TreamillUpgradeButton* upgrade = belts[t].Get();
    if (upgrade == nullptr) continue;
    if (upgrade->level > beltLevels[t]) beltUpgradesBought += upgrade->level - beltLevels[t];
    beltLevels[t] = upgrade->level;
  }
}

void RunTracker::MoneyUpdated() {
  const MoneyManager* wallet = MoneyManager::instance.Get();
  if (wallet == nullptr) return;
  const BigAmount coins = wallet->GetCoins();
  if (lastCoins) {
    // A balance going from 100 to 70 gives -30 and adds 30 to coinsSpent; from 70 to 90 adds 20 to
    // coinsAdded.
    const double change = (coins - *lastCoins).ToDouble();
    // A change past the range of a double has no count to add to.
    if (std::isfinite(change)) (change < 0.0 ? coinsSpent : coinsAdded) += change < 0.0 ? -change : change;
  }
  lastCoins = coins;
  if (!minCoins || coins < *minCoins) minCoins = coins;
}

}  // namespace bd
