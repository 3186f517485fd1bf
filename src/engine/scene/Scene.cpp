#include "engine/scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/scene/Engine.h"

namespace bd {
namespace {

// Callbacks that spawn objects while a scene unloads get this many rounds of teardown;
// whatever is still left after them is freed without callbacks.
constexpr int kUnloadRounds = 8;

// How many entries ahead a walk asks for the component it will call: about the time one
// call takes to bring its lines in.
constexpr size_t kWalkAhead = 4;
// The callback bit of each walk.
constexpr uint8_t kWalkBits[] = {Component::kRunsFixedUpdate, Component::kRunsUpdate,
                                 Component::kRunsLateUpdate};

void Prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

bool Runs(Component& component) {
  const Component::LifecycleInternal& state = component.StateInternal();
  return component.IsAlive() && state.live && state.started;
}

}  // namespace

Scene::Scene(Engine& engine, std::string name) : engine(engine), name(std::move(name)) {}

Scene::~Scene() { DestroyAllInternal(); }

GameObject& Scene::CreateObject(std::string objectName, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(objectName));
  GameObject& created = *owned;
  objects.push_back(std::move(owned));
  Transform& transform = created.GetTransform();
  transform.SetRootListInternal(&roots);
  roots.push_back(&transform);
  if (parent != nullptr) {
    assert(!parent->IsDestroyed() && "Scene: creating a child of a destroyed object");
    if (parent->IsDestroyed()) {
      // It would dangle once the parent is freed; it goes at the end of the frame too.
      created.MarkDestroyedInternal();
      created.KillHandlesInternal();
      hasDestroyed = true;
    } else {
      transform.SetParent(&parent->GetTransform(), false);
    }
  }
  return created;
}

void Scene::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.GetTransform().Children()) CollectSubtree(child->Owner(), out);
}

void Scene::Disable(Component& component) {
  Component::LifecycleInternal& state = component.StateInternal();
  if (!state.live) return;
  state.live = false;
  SyncWalks(component);
  component.OnDisable();
}

void Scene::Destroy(GameObject& object) {
  if (object.IsDestroyed()) return;
  std::vector<GameObject*> doomed;
  CollectSubtree(object, doomed);
  for (GameObject* o : doomed) o->MarkDestroyedInternal();
  hasDestroyed = true;
  for (GameObject* o : doomed) {
    // Index loop: a callback may add (dead) components to the object.
    const auto& list = o->ComponentsInternal();
    for (size_t i = 0; i < list.size(); ++i) {
      Component& c = *list[i];
      if (!c.IsAlive()) continue;
      Disable(c);
      if (c.StateInternal().awoken) c.OnDestroy();
      engine.Routines().StopAll(c);
      c.KillHandlesInternal();
      SyncWalks(c);
    }
    o->KillHandlesInternal();
  }
}

void Scene::DontDestroyOnLoad(GameObject& object) {
  assert(object.GetTransform().Parent() == nullptr && "Scene: only root objects survive loads");
  if (std::find(survivors.begin(), survivors.end(), &object) == survivors.end()) survivors.push_back(&object);
}

void Scene::EndBuild() {
  assert(buildDepth > 0 && "Scene: EndBuild without BeginBuild");
  if (--buildDepth > 0) return;
  // Wake in the order added; waking may add more components, which wake at once.
  std::vector<Component*> waking = std::move(pendingWake);
  pendingWake.clear();
  for (Component* c : waking) WakeInternal(*c);
}

GameObject* Scene::Find(std::string_view objectName) const {
  for (const auto& o : objects)
    if (o->name == objectName && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view objectTag) const {
  for (const auto& o : objects)
    if (o->tag == objectTag && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

void Scene::ListCallbacks(Component& component) {
  const uint8_t callbacks = component.StateInternal().callbacks;
  if (callbacks == 0) return;
  uint32_t slot = 0;
  if (freeWalkSlots.empty()) {
    slot = static_cast<uint32_t>(walkPlaces.size());
    walkPlaces.emplace_back();
  } else {
    slot = freeWalkSlots.back();
    freeWalkSlots.pop_back();
  }
  component.WalkIndexInternal() = slot;
  const bool runs = Runs(component);
  for (int walk = 0; walk < kWalkCount; ++walk) {
    if ((callbacks & kWalkBits[walk]) == 0) continue;
    walkPlaces[slot][walk] = static_cast<uint32_t>(walks[walk].size());
    walks[walk].push_back({&component, slot, runs});
  }
}

void Scene::SyncWalks(Component& component) {
  const uint8_t callbacks = component.StateInternal().callbacks;
  const uint32_t slot = component.WalkIndexInternal();
  if (callbacks == 0 || slot >= walkPlaces.size()) return;
  const bool runs = Runs(component);
  for (int walk = 0; walk < kWalkCount; ++walk) {
    if ((callbacks & kWalkBits[walk]) == 0) continue;
    const uint32_t at = walkPlaces[slot][walk];
    // Components not listed here (born dead, or between two scenes on a load) have no entry.
    if (at < walks[walk].size() && walks[walk][at].component == &component) walks[walk][at].runs = runs;
  }
}

void Scene::EraseFromLists(const std::function<bool(Component*)>& gone, bool goneNeverRun) {
  std::erase_if(components, [&](Component* c) {
    if (!gone(c)) return false;
    // Its slot is free once its entries go below.
    if (c->StateInternal().callbacks != 0 && c->WalkIndexInternal() < walkPlaces.size())
      freeWalkSlots.push_back(c->WalkIndexInternal());
    return true;
  });
  for (std::vector<Component*>* list : {&pendingStart, &pendingWake}) std::erase_if(*list, gone);
  for (int walk = 0; walk < kWalkCount; ++walk) {
    std::vector<WalkEntry>& list = walks[walk];
    // With `goneNeverRun`, an entry that runs stays without a look at its component.
    auto goneEntry = [&](const WalkEntry& entry) {
      return !(goneNeverRun && entry.runs) && gone(entry.component);
    };
    auto first = std::find_if(list.begin(), list.end(), goneEntry);
    if (first == list.end()) continue;
    const auto from = static_cast<size_t>(first - list.begin());
    list.erase(std::remove_if(first, list.end(), goneEntry), list.end());
    // Those behind the first gone one moved up.
    for (size_t i = from; i < list.size(); ++i) walkPlaces[list[i].slot][walk] = static_cast<uint32_t>(i);
  }
}

void Scene::RegisterComponentInternal(Component& component) {
  components.push_back(&component);
  ListCallbacks(component);
  if (buildDepth > 0) {
    pendingWake.push_back(&component);
  } else {
    WakeInternal(component);
  }
}

void Scene::WakeInternal(Component& component) {
  if (!component.IsAlive() || !component.GetGameObject().ActiveInHierarchy()) return;
  Component::LifecycleInternal& state = component.StateInternal();
  if (!state.awoken) {
    state.awoken = true;
    component.Awake();
  }
  if (component.IsAlive() && component.IsEnabled() && !state.live &&
      component.GetGameObject().ActiveInHierarchy()) {
    state.live = true;
    SyncWalks(component);
    if (!state.started) pendingStart.push_back(&component);
    component.OnEnable();
  }
}

void Scene::PropagateActivationInternal(GameObject& root, bool nowActive) {
  // Objects below an inactive child keep their state; collect only those that change.
  std::vector<GameObject*> changed;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    changed.push_back(&o);
    for (Transform* child : o.GetTransform().Children())
      if (child->Owner().ActiveSelf() && !child->Owner().IsDestroyed()) collect(child->Owner());
  };
  collect(root);
  for (GameObject* o : changed) {
    // Index loop: a callback may add components to this object.
    for (size_t i = 0; i < o->ComponentsInternal().size(); ++i) {
      Component& c = *o->ComponentsInternal()[i];
      if (!c.IsAlive()) continue;
      if (nowActive) {
        if (buildDepth > 0) {
          pendingWake.push_back(&c);
        } else {
          WakeInternal(c);
        }
      } else {
        Disable(c);
        // Also the routines of a disabled component: they must not come back with the object.
        engine.Routines().StopAll(c);
      }
    }
  }
}

void Scene::SetComponentEnabledInternal(Component& component, bool enabled) {
  if (!component.IsAlive() || !component.GetGameObject().ActiveInHierarchy()) return;
  if (enabled) {
    if (buildDepth > 0) {
      pendingWake.push_back(&component);
    } else {
      WakeInternal(component);
    }
  } else {
    Disable(component);
  }
}

template <class Call>
void Scene::ForEachLive(const std::vector<WalkEntry>& list, Call&& call) {
  // Components added during the pass wait for the next one. Entries are read by index: a
  // call may add components, and the list may move. The component `kWalkAhead` entries on
  // is asked for while this one runs.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kWalkAhead < count && list[i + kWalkAhead].runs) Prefetch(list[i + kWalkAhead].component);
    if (list[i].runs) call(*list[i].component);
  }
}

void Scene::RunPendingStarts() {
  // Growing loop: a component created by another's Start also starts before any Update.
  // One that went inactive before its turn is queued again when it goes live.
  for (size_t i = 0; i < pendingStart.size(); ++i) {
    Component* c = pendingStart[i];
    Component::LifecycleInternal& state = c->StateInternal();
    if (c->IsAlive() && state.live && !state.started) {
      state.started = true;
      SyncWalks(*c);
      c->Start();
    }
  }
  pendingStart.clear();
}

void Scene::RunFixedUpdate() {
  ForEachLive(walks[kFixedWalk], [](Component& c) { c.FixedUpdate(); });
}

void Scene::RunUpdate() {
  ForEachLive(walks[kUpdateWalk], [](Component& c) { c.Update(); });
}

void Scene::RunLateUpdate() {
  ForEachLive(walks[kLateWalk], [](Component& c) { c.LateUpdate(); });
}

void Scene::ForEachLiveComponent(const std::function<void(Component&)>& callback) {
  const size_t count = components.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components[i];
    if (c->IsAlive() && c->StateInternal().live) callback(*c);
  }
}

void Scene::FlushDestroyed() {
  if (!hasDestroyed) return;
  hasDestroyed = false;
  // A destroyed component's walk entries stopped running when it went.
  EraseFromLists([](Component* c) { return !c->IsAlive(); }, true);
  std::erase_if(survivors, [](GameObject* o) { return o->IsDestroyed(); });
  // Unlink every doomed transform before freeing any of them.
  for (const auto& o : objects)
    if (o->IsDestroyed()) o->GetTransform().DetachInternal();
  auto firstDoomed =
      std::stable_partition(objects.begin(), objects.end(), [](const auto& o) { return !o->IsDestroyed(); });
  std::vector<std::unique_ptr<GameObject>> doomed(std::make_move_iterator(firstDoomed),
                                                  std::make_move_iterator(objects.end()));
  objects.erase(firstDoomed, objects.end());
  // Component destructors may touch the scene again (create, destroy): the lists are settled.
  for (auto& o : doomed) o.reset();
}

Scene::SurvivorsInternal Scene::TakeSurvivorsInternal() {
  std::vector<GameObject*> keepList;
  for (GameObject* root : survivors)
    if (root->GetTransform().Parent() == nullptr && !root->IsDestroyed()) CollectSubtree(*root, keepList);
  const std::unordered_set<GameObject*> keep(keepList.begin(), keepList.end());
  SurvivorsInternal taken;
  for (auto& o : objects)
    if (keep.contains(o.get())) taken.objects.push_back(std::move(o));
  std::erase(objects, nullptr);
  for (Component* c : components)
    if (keep.contains(&c->GetGameObject())) taken.components.push_back(c);
  EraseFromLists([&](Component* c) { return keep.contains(&c->GetGameObject()); });
  std::erase_if(roots, [&](Transform* t) { return keep.contains(&t->Owner()); });
  survivors.clear();
  return taken;
}

void Scene::AdoptInternal(SurvivorsInternal arrivals) {
  for (auto& o : arrivals.objects) {
    o->SetSceneInternal(*this);
    o->GetTransform().SetRootListInternal(&roots);
    if (o->GetTransform().Parent() == nullptr) {
      roots.push_back(&o->GetTransform());
      survivors.push_back(o.get());
    }
    objects.push_back(std::move(o));
  }
  components.insert(components.end(), arrivals.components.begin(), arrivals.components.end());
  for (Component* c : arrivals.components) {
    ListCallbacks(*c);
    if (c->StateInternal().live && !c->StateInternal().started) pendingStart.push_back(c);
  }
}

void Scene::DestroyAllInternal() {
  for (int round = 0; round < kUnloadRounds && !objects.empty(); ++round) {
    std::vector<Transform*> rootsNow = roots;
    for (Transform* root : rootsNow) Destroy(root->Owner());
    FlushDestroyed();
  }
  if (objects.empty()) return;
  // Callbacks kept spawning: end the rest quietly.
  for (const auto& o : objects) {
    o->MarkDestroyedInternal();
    for (const auto& c : o->ComponentsInternal()) {
      engine.Routines().StopAll(*c);
      c->KillHandlesInternal();
      SyncWalks(*c);
    }
    o->KillHandlesInternal();
  }
  hasDestroyed = true;
  FlushDestroyed();
}

}  // namespace bd
