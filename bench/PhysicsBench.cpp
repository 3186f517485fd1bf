// Cost of the physics on the game's heaviest paths, each beside a yardstick built directly
// on Bullet with the same bodies and no game objects:
//  - a 30-unit sphere overlap (the nuke's blast) over 1,000 car-like bodies on five belts;
//  - one physics step of those 1,000 cars, each on four wheels, resting on the belts
//    (and once more with a trigger volume over each belt, as in the game).

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletReferenceScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {
namespace {

constexpr int kCars = 1000;
constexpr int kBelts = 5;
constexpr float kStep = 0.02f;
const glm::vec3 kBlastCenter{0.0f, 1.0f, 0.0f};
constexpr float kBlastRadius = 30.0f;

// Five belts side by side along X, each 8 wide and 180 long, top at y = 0; 200 cars on each
// in four lanes of fifty.
std::vector<ReferenceBox> Belts() {
  std::vector<ReferenceBox> belts;
  for (int b = 0; b < kBelts; ++b) belts.push_back({{(b - 2) * 12.0f, -0.5f, 0.0f}, {8.0f, 1.0f, 180.0f}});
  return belts;
}

std::vector<glm::vec3> CarPositions() {
  std::vector<glm::vec3> positions;
  for (int i = 0; i < kCars; ++i) {
    int belt = i % kBelts, lane = (i / kBelts) % 4, row = i / (kBelts * 4);
    positions.push_back({(belt - 2) * 12.0f + (lane - 1.5f) * 2.0f, 0.15f, row * 3.5f - 86.0f});
  }
  return positions;
}

// The same scene made of game objects and components.
std::unique_ptr<Engine> BuildEngineScene(bool beltTriggers) {
  auto engine = std::make_unique<Engine>();
  engine->Scenes().Register("Bench", [beltTriggers](Scene& scene) {
    const ReferenceCar car;
    for (const ReferenceBox& box : Belts()) {
      GameObject& belt = scene.CreateObject("Belt");
      belt.GetTransform().localPosition = box.center;
      belt.AddComponent<BoxCollider>().size = box.size;
      if (beltTriggers) {
        GameObject& volume = scene.CreateObject("BeltVolume", &belt);
        volume.GetTransform().localPosition = {0.0f, 1.5f, 0.0f};
        auto& trigger = volume.AddComponent<BoxCollider>();
        trigger.size = {box.size.x, 2.0f, box.size.z};
        trigger.isTrigger = true;
      }
    }
    int index = 0;
    for (const glm::vec3& position : CarPositions()) {
      GameObject& root = scene.CreateObject("Car" + std::to_string(index++));
      root.GetTransform().localPosition = position;
      GameObject& chassis = scene.CreateObject("Chassis", &root);
      chassis.GetTransform().localPosition = car.chassisCenter;
      chassis.AddComponent<BoxCollider>().size = car.chassisSize;
      GameObject& cabin = scene.CreateObject("Cabin", &root);
      cabin.GetTransform().localPosition = car.cabinCenter;
      cabin.AddComponent<BoxCollider>().size = car.cabinSize;
      for (const glm::vec3& mount : car.wheelMounts) {
        GameObject& w = scene.CreateObject("Wheel", &root);
        w.GetTransform().localPosition = mount;
        auto& wheel = w.AddComponent<WheelCollider>();
        wheel.radius = car.wheelRadius;
        wheel.suspensionDistance = car.suspensionDistance;
        wheel.suspensionStiffness = car.suspensionStiffness;
        wheel.suspensionDamping = car.suspensionDamping;
        wheel.friction = car.friction;
      }
      root.AddComponent<Rigidbody>().mass = car.mass;
    }
  });
  engine->Scenes().Load("Bench");
  return engine;
}

void Settle(Engine& engine) {
  for (int i = 0; i < 50; ++i) engine.RunFrame(kStep);
}

void BM_OverlapSphere30_Engine(benchmark::State& state) {
  auto engine = BuildEngineScene(false);
  Settle(*engine);
  PhysicsWorld& world = PhysicsWorld::Of(*engine);
  size_t found = 0;
  for (auto _ : state) {
    std::vector<Collider*> hits = world.OverlapSphere(kBlastCenter, kBlastRadius);
    found = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["colliders"] = static_cast<double>(found);
}
BENCHMARK(BM_OverlapSphere30_Engine)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere30_BulletContactTest(benchmark::State& state) {
  BulletReferenceScene scene(ReferenceCar{}, CarPositions(), Belts());
  for (int i = 0; i < 50; ++i) scene.Step(kStep);
  int found = 0;
  for (auto _ : state) {
    found = scene.ContactTestSphere(kBlastCenter, kBlastRadius);
    benchmark::DoNotOptimize(found);
  }
  state.counters["boxes"] = found;
}
BENCHMARK(BM_OverlapSphere30_BulletContactTest)->Unit(benchmark::kMicrosecond);

void BM_Step1000WheeledCars_Engine(benchmark::State& state) {
  auto engine = BuildEngineScene(state.range(0) != 0);
  Settle(*engine);
  for (auto _ : state) engine->RunFrame(kStep);  // exactly one physics step per frame
  state.SetLabel(state.range(0) != 0 ? "with a trigger over each belt" : "belts only");
}
BENCHMARK(BM_Step1000WheeledCars_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Step1000WheeledCars_Bullet(benchmark::State& state) {
  BulletReferenceScene scene(ReferenceCar{}, CarPositions(), Belts());
  for (int i = 0; i < 50; ++i) scene.Step(kStep);
  for (auto _ : state) scene.Step(kStep);
}
BENCHMARK(BM_Step1000WheeledCars_Bullet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bd
