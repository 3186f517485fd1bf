#pragma once

#include <vector>

#include "boot/GameAssets.h"
#include "boot/Tuning.h"
#include "boot/WorldBuilder.h"

namespace bd {

class CameraController;
class CarData;
class GameObject;
class GameUI;
class LevelManager;
class LevelManagerUI;
class MoneyManager;
class RectTransform;
class Scene;
class TreadmillLockManager;

/// What the Main scene's screen builders share: the scene's main canvas, the world, the
/// managers and the game screen, built before them.
struct MainSceneParts {
  Scene& scene;
  const Tuning& tuning;
  GameEvents events;
  std::vector<CarData*> catalogue;  // in tuning order
  GameObject& canvas;               // the main canvas (sorting order 0)
  World world;
  MoneyManager& wallet;
  LevelManager& levels;
  LevelManagerUI& levelBar;
  GameUI& gameUI;
  TreadmillLockManager& lockManager;
  CameraController& camera;
  RectTransform& coinCounter;  // the coin counter (its icon is where the coin effects fly to)
};

}  // namespace bd
