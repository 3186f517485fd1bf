#pragma once

#include "boot/Tuning.h"

namespace bd {

class Engine;
class Scene;

/// Names of the scenes the game registers.
inline constexpr const char* kMainSceneName = "Main";

/// Creates the application-lifetime assets the Main scene refers to (event assets, car
/// models, sound clips) and registers the scene builders with the engine.
void RegisterGameScenes(Engine& engine, const Tuning& tuning);

/// Builds the Main scene: the wallet, the level progression and its bar, sound and A/B
/// flags, and the event wiring between them.
void BuildMainScene(Scene& scene, const Tuning& tuning);

}  // namespace bd
