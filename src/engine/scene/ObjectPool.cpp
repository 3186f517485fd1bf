#include "engine/scene/ObjectPool.h"

#include <algorithm>
#include <cassert>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {

namespace {
constexpr const char* kTemplatesAssetName = "ObjectTemplates";
constexpr const char* kPoolObjectName = "ObjectPool";
constexpr size_t kMinCopiesToSweep = 16;
}  // namespace

ObjectTemplates& ObjectTemplates::Of(Engine& engine) {
  return engine.GetAssets().GetOrCreate<ObjectTemplates>(kTemplatesAssetName);
}

void ObjectTemplates::Register(std::string name, TemplateFactory factory) {
  assert(!name.empty() && "ObjectTemplates: a template needs a name");
  assert(factory && "ObjectTemplates: a template needs a factory");
  factories.insert_or_assign(std::move(name), std::move(factory));
}

const TemplateFactory* ObjectTemplates::Find(std::string_view name) const {
  auto found = factories.find(name);
  return found != factories.end() ? &found->second : nullptr;
}

std::vector<std::string> ObjectTemplates::Names() const {
  std::vector<std::string> names;
  names.reserve(factories.size());
  for (const auto& [name, factory] : factories) names.push_back(name);
  return names;
}

ObjectPool& ObjectPool::Of(Scene& scene) {
  // The last pool found: spawning many cars in a row (restoring a save) would otherwise
  // search the whole scene once per car. A weak handle, so a pool destroyed with its scene
  // is never handed out, even when a new scene takes the old one's memory.
  static Ref<ObjectPool> lastPool;
  if (ObjectPool* cached = lastPool.Get();
      cached != nullptr && &cached->GetScene() == &scene && !cached->GetGameObject().IsDestroyed())
    return *cached;
  ObjectPool* pool = scene.FindFirst<ObjectPool>();
  if (pool == nullptr) pool = &scene.CreateObject(kPoolObjectName).AddComponent<ObjectPool>();
  lastPool = pool;
  return *pool;
}

GameObject& ObjectPool::Build(std::string_view templateName, const TemplateFactory& factory, bool idle,
                              const glm::vec3& position, const glm::quat& rotation, Transform* parent) {
  // Copies destroyed by anyone else leave the books when the pool grows: swept once the
  // books have doubled since the last sweep, so building many copies in a row stays linear.
  if (copies.size() >= std::max(kMinCopiesToSweep, 2 * copiesAfterSweep)) {
    std::erase_if(copies, [](const auto& item) {
      const GameObject* object = item.second.object.Get();
      return object == nullptr || object->IsDestroyed();
    });
    copiesAfterSweep = copies.size();
  }
  Scene& scene = GetScene();
  // The scope wakes the copy's components once it is placed (or leaves them asleep when
  // it is built idle, until its first spawn activates it).
  Scene::BuildScope scope(scene);
  GameObject& copy = factory(scene);
  assert(&copy.GetScene() == &scene && "ObjectPool: a template factory built its copy in another scene");
  Copy& entry = copies[copy.InstanceId()];
  entry.templateName = std::string(templateName);
  entry.object = &copy;
  entry.templateScale = copy.GetTransform().localScale;
  Transform& transform = copy.GetTransform();
  if (idle) {
    copy.SetActive(false);
    transform.SetParent(&GetTransform(), true);
    entry.idle = true;
    idleCopies[entry.templateName].push_back(copy.InstanceId());
  } else {
    transform.SetParent(parent, false);
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    copy.SetActive(true);
  }
  return copy;
}

GameObject* ObjectPool::TakeIdle(std::string_view templateName) {
  auto found = idleCopies.find(templateName);
  if (found == idleCopies.end()) return nullptr;
  std::vector<uint64_t>& stack = found->second;
  while (!stack.empty()) {
    const uint64_t id = stack.back();
    stack.pop_back();
    auto copy = copies.find(id);
    if (copy == copies.end()) continue;
    GameObject* object = copy->second.object.Get();
    if (object == nullptr || object->IsDestroyed()) {
      copies.erase(copy);  // destroyed while idle
      continue;
    }
    copy->second.idle = false;
    return object;
  }
  return nullptr;
}

void ObjectPool::Notify(GameObject& root, void (*hook)(Component&)) {
  // A hook may despawn or destroy the copy: every call checks that its target still runs.
  for (Component* component : root.GetComponentsInChildren<Component>())
    if (component->IsAlive() && component->IsActiveAndEnabled()) hook(*component);
}

GameObject* ObjectPool::Spawn(std::string_view templateName, const glm::vec3& position,
                              const glm::quat& rotation, Transform* parent) {
  const TemplateFactory* factory = ObjectTemplates::Of(GetEngine()).Find(templateName);
  if (factory == nullptr) {
    Log::Error("POOL: no template named '{}'; nothing spawned", templateName);
    return nullptr;
  }
  GameObject* copy = TakeIdle(templateName);
  if (copy != nullptr) {
    Transform& transform = copy->GetTransform();
    transform.SetParent(parent, false);
    transform.localScale = copies[copy->InstanceId()].templateScale;
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    copy->SetActive(true);
  } else {
    copy = &Build(templateName, *factory, false, position, rotation, parent);
  }
  Ref<GameObject> spawned = copy;
  Notify(*copy, [](Component& c) { c.OnSpawned(); });
  return spawned.Get();
}

void ObjectPool::Despawn(GameObject& object) {
  if (object.IsDestroyed()) return;
  auto found = copies.find(object.InstanceId());
  if (found == copies.end() || found->second.object.Get() != &object) {
    Log::Error("POOL: '{}' was not spawned by this pool; deactivating it", object.name);
    object.SetActive(false);
    return;
  }
  Copy& copy = found->second;
  if (copy.idle) return;
  copy.idle = true;  // before the hooks, so a hook despawning it again does nothing
  const uint64_t id = object.InstanceId();
  const std::string templateName = copy.templateName;
  Ref<GameObject> target = &object;
  Notify(object, [](Component& c) { c.OnDespawned(); });
  if (!target) {  // destroyed by a hook
    copies.erase(id);
    return;
  }
  object.SetActive(false);
  object.GetTransform().SetParent(&GetTransform(), true);
  idleCopies[templateName].push_back(id);
}

bool ObjectPool::Prewarm(std::string_view templateName, int count) {
  const TemplateFactory* factory = ObjectTemplates::Of(GetEngine()).Find(templateName);
  if (factory == nullptr) {
    Log::Error("POOL: no template named '{}'; nothing prewarmed", templateName);
    return false;
  }
  for (int idle = Counts(templateName).idle; idle < count; ++idle)
    Build(templateName, *factory, true, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
  return true;
}

PoolCounts ObjectPool::Counts(std::string_view templateName) const {
  PoolCounts counts;
  for (const auto& [id, copy] : copies) {
    const GameObject* object = copy.object.Get();
    if (copy.templateName != templateName || object == nullptr || object->IsDestroyed()) continue;
    ++(copy.idle ? counts.idle : counts.live);
  }
  return counts;
}

bool ObjectPool::IsSpawned(const GameObject& object) const {
  auto found = copies.find(object.InstanceId());
  return found != copies.end() && !found->second.idle && found->second.object.Get() == &object &&
         !object.IsDestroyed();
}

}  // namespace bd
