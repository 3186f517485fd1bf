#pragma once

namespace bd {

class Engine;
class Scene;

/// Registers the team match scene's builder under kMatchSceneName.
void RegisterMatchScene(Engine& engine);

/// Builds the team match scene.
void BuildMatchScene(Scene& scene);

}  // namespace bd
