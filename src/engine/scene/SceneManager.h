#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Scene.h"

namespace bd {

class Engine;

/// Builds scenes by name with registered builder functions and swaps them at the end of a
/// frame. Objects marked to survive move to the next scene.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Engine& engine) : engine(engine) {}
  ~SceneManager();

  void Register(std::string name, Builder builder);
  bool HasScene(std::string_view name) const { return builders.contains(std::string(name)); }
  /// Loads at the end of this frame, or at once when no scene is loaded. A load asked while
  /// another one runs (from a builder or a callback of the scene going away) waits for the end
  /// of the next frame. An unknown name is logged and ignored, as is any load once the engine
  /// is closing; false then.
  bool Load(std::string_view name);
  /// The loaded scene; null before the first load.
  Scene* Active() const { return active.get(); }
  /// Engine only: performs a requested load (end of frame).
  void ApplyPendingInternal();
  /// Engine only: unloads everything (shutdown).
  void UnloadInternal();

 private:
  void LoadNow(const std::string& name);

  Engine& engine;
  std::map<std::string, Builder, std::less<>> builders;
  std::unique_ptr<Scene> active;
  std::optional<std::string> pending;
  bool loading = false;  // inside LoadNow: the old scene's teardown and the builder
  bool closed = false;   // unloaded for shutdown
};

}  // namespace bd
