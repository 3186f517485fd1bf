#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

class Engine;
class GameObject;

/// Builds one copy of a template in `scene` and returns its root. The copy is built inside
/// a build scope, so its components wake only after the factory has set them up.
using TemplateFactory = std::function<GameObject&(Scene& scene)>;

/// The application's named templates, kept in the engine's assets so they outlive every
/// scene load. Scene builders and the catalogue register them; pools build copies from them.
class ObjectTemplates : public Object {
 public:
  /// The engine's library (created on first use).
  static ObjectTemplates& Of(Engine& engine);

  /// Registers `factory` under `name`, replacing an earlier one of that name (copies
  /// already built keep what the old factory made). Empty names or factories are
  /// programming errors.
  void Register(std::string name, TemplateFactory factory);
  /// The factory under `name`, or null when none is registered.
  const TemplateFactory* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  /// Registered names, sorted.
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, TemplateFactory, std::less<>> factories;
};

/// Copies of one template in a pool: spawned ones (out in the scene) and idle ones (kept
/// inactive under the pool, ready for reuse).
struct PoolCounts {
  int live = 0;
  int idle = 0;
  bool operator==(const PoolCounts&) const = default;
};

/// The scene's object pool: spawns copies of named templates (see `ObjectTemplates`) and
/// takes them back. One per scene, found or created by `ObjectPool::Of(scene)`; its object
/// must stay active, since idle copies wait under it.
///
/// Spawn takes an idle copy of the template when there is one, else builds a new one;
/// puts it at the world pose (a root of the scene, or a child of `parent`) with the
/// template's local scale, activates it (Awake on first use, then OnEnable) and then
/// calls `OnSpawned()` on every enabled component of the active hierarchy, every time.
/// Despawn calls `OnDespawned()` on them, deactivates the copy and moves it under the
/// pool, keeping its world pose. Copies destroyed by anyone else simply leave the pool.
///
/// Spawning while a scene build scope is open (inside a scene builder) activates the copy
/// only when that scope closes, so there its `OnSpawned()` runs before its Awake/OnEnable.
class ObjectPool : public Component {
 public:
  /// The scene's pool: the first active one, or a new root object "ObjectPool" with one.
  static ObjectPool& Of(Scene& scene);

  /// A copy of template `templateName` at the world `position` and `rotation`, under
  /// `parent` (null: a scene root). An unknown name logs "POOL: ..." and returns null.
  GameObject* Spawn(std::string_view templateName, const glm::vec3& position = glm::vec3(0.0f),
                    const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                    Transform* parent = nullptr);
  /// Returns a spawned copy to the pool. A copy already idle, or a destroyed object, is left
  /// as it is; an object this pool never spawned is logged ("POOL: ...") and deactivated.
  void Despawn(GameObject& object);
  /// Builds idle copies until the template has at least `count` of them (they wake on their
  /// first spawn). Returns false, with a "POOL: ..." error, for an unknown name.
  bool Prewarm(std::string_view templateName, int count);

  /// Live and idle copies of one template (zeros for a name never used).
  PoolCounts Counts(std::string_view templateName) const;
  /// Whether `object` is a copy of this pool that is out in the scene.
  bool IsSpawned(const GameObject& object) const;

 private:
  struct Copy {
    std::string templateName;
    Ref<GameObject> object;
    glm::vec3 templateScale{1.0f};
    bool idle = false;
  };

  // Builds one copy from `factory`; inactive under the pool when `idle`.
  GameObject& Build(std::string_view templateName, const TemplateFactory& factory, bool idle,
                    const glm::vec3& position, const glm::quat& rotation, Transform* parent);
  // The most recently despawned idle copy of the template that still exists, or null.
  GameObject* TakeIdle(std::string_view templateName);
  // Calls `hook` on every live component of the copy's hierarchy.
  static void Notify(GameObject& root, void (*hook)(Component&));

  std::unordered_map<uint64_t, Copy> copies;                             // by the copy's instance id
  std::map<std::string, std::vector<uint64_t>, std::less<>> idleCopies;  // per template, a stack
  size_t copiesAfterSweep = 0;  // books left by the last sweep of destroyed copies
};

}  // namespace bd
