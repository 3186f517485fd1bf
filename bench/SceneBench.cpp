// Cost of the scene's own bookkeeping, without physics or game code:
//  - building N copies of a template through the object pool, per copy (it stays the same
//    from N to N when building is linear in the copies);
//  - one frame of the per-frame walks over N copies of a car-like template (eight objects,
//    twenty components, three with a per-frame callback), after a churn of spawns and
//    despawns like the belts' own, per copy.

#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"

namespace bd {
namespace {

// Components with a little state of their own, one kind per per-frame callback.
struct Plain : Component {
  float values[12] = {};
};
struct Stepper : Component {
  void FixedUpdate() override { values[0] += 1.0f; }
  float values[20] = {};
};
struct Ticker : Component {
  void Update() override { values[0] += GetTransform().Rotation().w; }
  float values[16] = {};
};

constexpr const char* kTemplate = "Car";

void RegisterCar(Engine& engine) {
  ObjectTemplates::Of(engine).Register(kTemplate, [](Scene& scene) -> GameObject& {
    GameObject& car = scene.CreateObject("Car");
    for (int i = 0; i < 8; ++i) car.AddComponent<Plain>();
    car.AddComponent<Stepper>();
    car.AddComponent<Stepper>();
    for (int i = 0; i < 7; ++i) scene.CreateObject("Part", &car).AddComponent<Plain>();
    scene.CreateObject("Label", &car).AddComponent<Ticker>();
    for (int i = 0; i < 3; ++i) car.AddComponent<Plain>();
    return car;
  });
}

std::unique_ptr<Engine> MakeEngine() {
  EngineServices services;
  services.seed = 1;
  auto engine = std::make_unique<Engine>(std::move(services));
  engine->Scenes().Register("Bench", [](Scene&) {});
  engine->Scenes().Load("Bench");
  RegisterCar(*engine);
  return engine;
}

void BM_PoolBuild(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Engine> engine = MakeEngine();
    ObjectPool& pool = ObjectPool::Of(*engine->ActiveScene());
    state.ResumeTiming();
    for (int i = 0; i < copies; ++i) benchmark::DoNotOptimize(pool.Spawn(kTemplate));
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["per_copy_us"] =
      benchmark::Counter(static_cast<double>(copies) * 1e-6,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PoolBuild)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_SceneWalks(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  std::unique_ptr<Engine> engine = MakeEngine();
  ObjectPool& pool = ObjectPool::Of(*engine->ActiveScene());
  std::vector<GameObject*> live;
  for (int i = 0; i < copies; ++i) live.push_back(pool.Spawn(kTemplate));
  // Churn: every third copy goes back to the pool and comes out again, in another order.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = static_cast<size_t>(round); i < live.size(); i += 3) pool.Despawn(*live[i]);
    for (size_t i = static_cast<size_t>(round); i < live.size(); i += 3) live[i] = pool.Spawn(kTemplate);
  }
  engine->RunFrame(1.0f / 60.0f);
  for (auto _ : state) engine->RunFrame(1.0f / 60.0f);
  state.counters["per_copy_ns"] =
      benchmark::Counter(static_cast<double>(copies) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneWalks)->Arg(1000)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bd
