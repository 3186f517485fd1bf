#include "boot/MatchScene.h"

#include "boot/MainScene.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace bd {

void RegisterMatchScene(Engine& engine) {
  engine.Scenes().Register(kMatchSceneName, [](Scene& scene) { BuildMatchScene(scene); });
}

void BuildMatchScene(Scene& /*scene*/) {}

}  // namespace bd
