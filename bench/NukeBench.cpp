// Cost of one nuke's explosion over 1,000 cars, all within its 30-unit reach: the sphere
// overlap, a force and a torque for every car collider, the blast sound and a medium haptic
// impact for each, the explosion effect set free, and the count of distinct cars shoved for
// the run's report. The cars are the game's own car template (body, cabin and four wheels),
// stacked on four floors of a disc 25 units across, so every one of them is in reach.
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "actions/Blast.h"
#include "actions/NUKE.h"
#include "actions/SoundManager.h"
#include "actions/TheNuke.h"
#include "boot/CarTemplates.h"
#include "boot/GameAssets.h"
#include "boot/Tuning.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"

namespace bd {
namespace {

constexpr int kCars = 1000;
constexpr int kFloors = 4;
constexpr float kDiscRadius = 25.0f;
constexpr float kFloorHeight = 2.5f;
const glm::vec3 kNukeAt{0.0f, 4.0f, 0.0f};

GameObject& BuildBenchNuke(Scene& scene) {
  GameObject& nuke = scene.CreateObject("Nuke");
  nuke.AddComponent<Rigidbody>().isKinematic = true;
  nuke.AddComponent<SphereCollider>();
  auto& label = scene.CreateObject("Countdown", &nuke).AddComponent<WorldText>();
  auto& effect = scene.CreateObject("Explosion", &nuke).AddComponent<ParticleSystem>();
  effect.bursts = {ParticleBurst{0.0f, 140}};
  auto& theNuke = nuke.AddComponent<TheNuke>();
  theNuke.nukeForce = 2600.0f;
  theNuke.countdownText = &label;
  theNuke.nukeParticles = &effect;
  return nuke;
}

// Car positions on `kFloors` floors, in rings filling a disc, `kCars` in all.
std::vector<glm::vec3> CarPositions() {
  std::vector<glm::vec3> positions;
  const int perFloor = kCars / kFloors;
  for (int floor = 0; floor < kFloors; ++floor)
    for (int i = 0; i < perFloor; ++i) {
      // A sunflower spiral spreads the cars evenly over the disc.
      const float r = kDiscRadius * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(perFloor));
      const float a = static_cast<float>(i) * 2.39996f;
      positions.push_back(
          {r * std::cos(a), 0.5f + kFloorHeight * static_cast<float>(floor), r * std::sin(a)});
    }
  return positions;
}

std::filesystem::path AssetDir() {
#ifdef BELTDROP_ASSET_DIR
  return BELTDROP_ASSET_DIR;
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
#endif
}

struct NukeWorld {
  NukeWorld() {
    auto tuning = LoadTuning(AssetDir() / "tuning.json");
    if (!tuning) throw std::runtime_error(tuning.error());
    std::vector<CarData*> catalogue = GetCarCatalogue(engine.GetAssets(), *tuning);
    RegisterCarTemplate(engine, tuning->cars[0], *catalogue[0], tuning->world.car);
    templateName = tuning->cars[0].carTemplate;
    ObjectTemplates::Of(engine).Register("BenchNuke",
                                         [](Scene& scene) -> GameObject& { return BuildBenchNuke(scene); });
    PhysicsWorld::Of(engine);
    engine.Scenes().Register("Bench", [this](Scene& scene) {
      GameObject& sound = scene.CreateObject("SoundManager");
      auto& manager = sound.AddComponent<SoundManager>();
      for (int v = 0; v < 8; ++v)
        manager.sfxSource.emplace_back(&scene.CreateObject("Voice", &sound).AddComponent<AudioSource>());
      manager.sfx = GetSoundEffects(engine.GetAssets());
      GameObject& point = scene.CreateObject("DropPoint");
      point.GetTransform().localPosition = kNukeAt;
      GameObject& object = scene.CreateObject("NUKE");
      dropper = &object.AddComponent<NUKE>();
      dropper->nukeDropPosition = &point;
      dropper->nuke = "BenchNuke";
      ObjectPool& pool = ObjectPool::Of(scene);
      for (const glm::vec3& at : CarPositions()) pool.Spawn(templateName, at);
    });
    engine.Scenes().Load("Bench");
    engine.RunFrame(0.0f);  // the load, with no physics step: the cars stay where they are
  }

  Engine engine;
  std::string templateName;
  NUKE* dropper = nullptr;
};

void BM_NukeBlast1000Cars(benchmark::State& state) {
  NukeWorld world;
  Scene& scene = *world.engine.ActiveScene();
  int64_t colliders = 0;
  int64_t cars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TheNuke* nuke = world.dropper->DoDrop()->GetComponent<TheNuke>();
    const int64_t collidersBefore = world.dropper->carCollidersShoved;
    const int64_t carsBefore = world.dropper->carsShoved;
    state.ResumeTiming();

    nuke->Explode();

    state.PauseTiming();
    colliders = world.dropper->carCollidersShoved - collidersBefore;
    cars = world.dropper->carsShoved - carsBefore;
    while (GameObject* effect = scene.Find("Explosion")) scene.Destroy(*effect);
    scene.FlushDestroyed();
    world.engine.Audio().ClearPlayed();
    world.engine.Haptics().ClearFired();
    state.ResumeTiming();
  }
  state.counters["cars"] = static_cast<double>(cars);
  state.counters["colliders"] = static_cast<double>(colliders);
}
BENCHMARK(BM_NukeBlast1000Cars)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The parts on their own: the shared blast at the nuke's radius and force (the tap's code),
// and the bare 30-unit overlap it starts with.
void BM_BlastAtRadius30(benchmark::State& state) {
  NukeWorld world;
  BlastResult shoved;
  for (auto _ : state) {
    shoved = BlastAt(world.engine, kNukeAt, TheNuke::kBlastRadius, 2600.0f);
    state.PauseTiming();
    world.engine.Audio().ClearPlayed();
    world.engine.Haptics().ClearFired();
    state.ResumeTiming();
  }
  state.counters["cars"] = shoved.bodies;
  state.counters["colliders"] = shoved.colliders;
}
BENCHMARK(BM_BlastAtRadius30)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OverlapSphere30(benchmark::State& state) {
  NukeWorld world;
  size_t found = 0;
  for (auto _ : state) {
    std::vector<Collider*> hits =
        PhysicsWorld::Of(world.engine).OverlapSphere(kNukeAt, TheNuke::kBlastRadius);
    found = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["colliders"] = static_cast<double>(found);
}
BENCHMARK(BM_OverlapSphere30)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace bd
