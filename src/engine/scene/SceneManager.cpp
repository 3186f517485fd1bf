/*
 * Maps names to scene builders and keeps at most one active scene. Load builds at once only when
 * no scene is active and no load is running; otherwise it stores the name for
 * ApplyPendingInternal, with a later request replacing an earlier one.
 */
#include "engine/scene/SceneManager.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace bd {

SceneManager::~SceneManager() { UnloadInternal(); }

void SceneManager::Register(std::string name, Builder builder) {
  builders[std::move(name)] = std::move(builder);
}

bool SceneManager::Load(std::string_view name) {
  if (!HasScene(name)) {
    Log::Error("SCENE: no scene named \"{}\"", name);
    return false;
  }
  if (closed) return false;
  if (active == nullptr && !loading) {
    LoadNow(std::string(name));
  } else {
    pending = std::string(name);
  }
  return true;
}

void SceneManager::ApplyPendingInternal() {
  if (!pending || loading || closed) return;
  std::string name = std::move(*pending);
  // Cleared before loading, so a Load made by the builder is kept for the next call.
  pending.reset();
  LoadNow(name);
}

void SceneManager::LoadNow(const std::string& name) {
  loading = true;
  Scene::SurvivorsInternal survivors;
  if (active != nullptr) {
    // Survivors must leave first, or DestroyAllInternal would destroy them too.
    survivors = active->TakeSurvivorsInternal();
    // The old scene's components get OnDisable and OnDestroy here, while it is still the active one.
    active->DestroyAllInternal();
    active.reset();
  }
  active = std::make_unique<Scene>(engine, name);
  active->AdoptInternal(std::move(survivors));
  engine.GetTime().MarkSceneLoadedInternal();
  {
    Scene::BuildScope scope(*active);
    Builder builder = builders.find(name)->second;  // a copy: the builder may register scenes
    builder(*active);
  }
  loading = false;
}

void SceneManager::UnloadInternal() {
  // Set before teardown so that a Load from a destruction callback is refused.
  closed = true;
  pending.reset();
  if (active != nullptr) active->DestroyAllInternal();
  active.reset();
}

}  // namespace bd
