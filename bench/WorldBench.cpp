// Cost of the treadmill world as the player runs it, each beside a yardstick:
//  - one full frame (fixed steps with physics, trigger events and every game component) of
//    the real Main scene with N cars on the five belts, at 60 frames per simulated second;
//  - the same bodies, shapes and wheels stepped directly on Bullet with no game code (Bullet's
//    ray-cast vehicle, each car's wheel rays leaving out the car itself);
//  - saving 1,000 cars to a profile file on disk and restoring them from it.
//
// The belts hold N cars for the whole measurement by keeping the spawners idle (a fresh
// profile owns no model, so nothing is added) and timing a bounded run after a short settle;
// the counters say how many cars were still on the belts at its end.
//
// A belt of the shipped size (36 x 7) holds about thirty cars in the game's three spawn
// lanes (48 packed bumper to bumper), far from the 50 to 400 a belt gets here. So the scene
// is built with every shipped value except the belt length, which grows until N / 5 cars
// stand on each belt in those lanes, one row every 3.6 units. Every car then rides on its
// own four wheels on a belt, as on a busy belt in the game, and the cost per car stays
// comparable from N to N and with the yardstick.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "boot/MainScene.h"
#include "boot/Tuning.h"
#include "boot/WorldBuilder.h"
#include "engine/base/Log.h"
#include "engine/physics/BulletReferenceScene.h"
#include "engine/scene/Engine.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/store/PreferenceStore.h"
#include "world/CarSpawner.h"
#include "world/SaveManager.h"

namespace bd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kFixedStep = 0.02f;
constexpr int kSettleFrames = 30;     // half a second for the suspensions to take the load
constexpr int kMeasuredFrames = 240;  // four seconds of play
constexpr int kLanes = 3;             // the game's spawn lanes across a belt
constexpr float kRowPitch = 3.6f;     // a car is 3 long: 0.6 between bumpers
constexpr float kBeltEndRoom = 4.0f;  // free belt before the first and after the last row
constexpr float kWheelDrop = 0.5f;    // below the body: mount 0.05 up, 0.2 suspension, 0.35 radius
const glm::vec3 kFacingMinusZ{0.0f, 180.0f, 0.0f};

std::filesystem::path AssetDir() {
#ifdef BELTDROP_ASSET_DIR
  return BELTDROP_ASSET_DIR;
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
#endif
}

// The shipped tuning; an unreadable file ends the benchmark with its message.
std::expected<Tuning, std::string> ShippedTuning() { return LoadTuning(AssetDir() / "tuning.json"); }

int CarsPerBelt(int cars) { return cars / kTreadmillCount; }

int RowsPerBelt(int cars) { return (CarsPerBelt(cars) + kLanes - 1) / kLanes; }

// The belt length that holds the rows with room at both ends, never shorter than shipped.
float BeltLengthFor(const WorldTuning& world, int cars) {
  return std::max(world.beltLength, static_cast<float>(RowsPerBelt(cars)) * kRowPitch + 2.0f * kBeltEndRoom);
}

// Car origins (the bottom of the body) of belt `belt`, wheels just touching its surface.
std::vector<glm::vec3> GridOnBelt(const WorldTuning& world, int belt, int cars) {
  const float beltX = TreadmillX(world, belt);
  const float across = world.beltWidth - 2.5f;  // as the spawn points are spread
  const float firstRow = -static_cast<float>(RowsPerBelt(cars) - 1) * kRowPitch * 0.5f;
  std::vector<glm::vec3> positions;
  for (int i = 0; i < CarsPerBelt(cars); ++i) {
    const int lane = i % kLanes, row = i / kLanes;
    const float x = beltX + (static_cast<float>(lane) / (kLanes - 1) - 0.5f) * across;
    positions.emplace_back(x, kWheelDrop + 0.02f, firstRow + static_cast<float>(row) * kRowPitch);
  }
  return positions;
}

// Milliseconds at fraction `q` (0..1) of the sorted samples.
double Quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<size_t>(std::ceil(q * static_cast<double>(samples.size()))) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void ReportFrames(benchmark::State& state, const std::vector<double>& frameMs) {
  state.counters["median_ms"] = Quantile(frameMs, 0.5);
  state.counters["p99_ms"] = Quantile(frameMs, 0.99);
}

// Times the engine's physics steps: one is added before the game's systems and notes the
// start of each step, one after them and adds up its length.
class PhysicsStopwatch final : public EngineSystem {
 public:
  PhysicsStopwatch(Clock::time_point& start, double* totalMs) : start(start), totalMs(totalMs) {}
  void FixedStep(float /*step*/) override {
    if (totalMs == nullptr)
      start = Clock::now();
    else
      *totalMs += MillisecondsSince(start);
  }

 private:
  Clock::time_point& start;
  double* totalMs;  // null on the one that starts the watch
};

// One launch of the game: the Main scene built from `tuning` on `prefs`, its first frame run.
struct GameRun {
  std::unique_ptr<Engine> engine;
  Scene* scene = nullptr;
  SaveManager* saving = nullptr;
  Clock::time_point physicsStart;
  double physicsMs = 0.0;  // physics steps since last cleared

  GameRun(const Tuning& tuning, std::unique_ptr<PreferenceStore> prefs, bool restoreAtStart = true) {
    EngineServices services;
    services.prefs = std::move(prefs);
    services.seed = 7;
    engine = std::make_unique<Engine>(std::move(services));
    engine->AddSystem(std::make_unique<PhysicsStopwatch>(physicsStart, nullptr));
    RegisterGameScenes(*engine, tuning);
    engine->AddSystem(std::make_unique<PhysicsStopwatch>(physicsStart, &physicsMs));
    engine->Scenes().Load(kMainSceneName);
    scene = engine->ActiveScene();
    saving = scene->FindFirst<SaveManager>();
    if (!restoreAtStart) saving->SetEnabled(false);
    engine->RunFrame(kFrameSeconds);
  }

  CarSpawner& Spawner(int belt) const {
    return *scene->Find("CarsParent" + std::to_string(belt))->GetComponent<CarSpawner>();
  }

  // Each belt's first model (the one a new player buys first) in a grid over the belt.
  void FillBelts(const WorldTuning& world, int cars) const {
    for (int belt = 0; belt < kTreadmillCount; ++belt) {
      CarSpawner& spawner = Spawner(belt);
      for (const glm::vec3& position : GridOnBelt(world, belt, cars))
        spawner.SpawnCar(*spawner.carDatas.front(), position, kFacingMinusZ);
    }
  }

  // Cars under the spawners still above the belts' surface (fallen ones go back to the pool).
  int CarsOnBelts() const {
    int count = 0;
    for (int belt = 0; belt < kTreadmillCount; ++belt) {
      Transform& cars = Spawner(belt).GetTransform();
      for (int i = 0; i < cars.ChildCount(); ++i)
        if (cars.GetChild(i).Position().y > -0.5f) ++count;
    }
    return count;
  }

  // Median height of the car bodies' bottoms above the belts, to compare with the yardstick.
  double RideHeight() const {
    std::vector<double> heights;
    for (int belt = 0; belt < kTreadmillCount; ++belt) {
      Transform& cars = Spawner(belt).GetTransform();
      for (int i = 0; i < cars.ChildCount(); ++i) heights.push_back(cars.GetChild(i).Position().y);
    }
    return Quantile(std::move(heights), 0.5);
  }

  void Frames(int count) const {
    for (int i = 0; i < count; ++i) engine->RunFrame(kFrameSeconds);
  }
};

Tuning TuningFor(benchmark::State& state, int cars) {
  auto tuning = ShippedTuning();
  if (!tuning) {
    state.SkipWithError(tuning.error().c_str());
    return {};
  }
  tuning->world.beltLength = BeltLengthFor(tuning->world, cars);
  return *tuning;
}

void BM_WorldFrame(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Tuning tuning = TuningFor(state, cars);
  if (state.error_occurred()) return;
  GameRun game(tuning, PreferenceStore::CreateInMemory());
  const size_t objectsBefore = game.scene->ObjectCount();
  game.FillBelts(tuning.world, cars);
  const size_t carObjects = game.scene->ObjectCount() - objectsBefore;
  game.Frames(kSettleFrames);
  const int carsBefore = game.CarsOnBelts();

  std::vector<double> frameMs, physicsMs;
  frameMs.reserve(kMeasuredFrames);
  for (auto _ : state) {
    game.physicsMs = 0.0;
    const auto start = Clock::now();
    game.engine->RunFrame(kFrameSeconds);
    const double ms = MillisecondsSince(start);
    frameMs.push_back(ms);
    physicsMs.push_back(game.physicsMs);
    state.SetIterationTime(ms / 1000.0);
  }
  ReportFrames(state, frameMs);
  // Of the frame: the engine's physics (wheels, Bullet's step, triggers and their callbacks).
  state.counters["physics_ms"] = Quantile(physicsMs, 0.5);
  state.counters["cars_start"] = carsBefore;
  state.counters["objects_per_car"] = static_cast<double>(carObjects) / static_cast<double>(cars);
  state.counters["cars_end"] = game.CarsOnBelts();
  state.counters["ride_m"] = game.RideHeight();
  state.counters["belt_m"] = tuning.world.beltLength;
}
BENCHMARK(BM_WorldFrame)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The game's car as plain Bullet bodies: its one body box (centre of mass at the box's
// centre, as the engine puts it) and its four wheels with the wheel collider's defaults.
ReferenceCar GameCarOnBullet(const CarBuild& build) {
  ReferenceCar car;
  const glm::vec3 size = build.bodySize;
  car.chassisCenter = glm::vec3(0.0f);
  car.chassisSize = size;
  car.cabinSize = glm::vec3(0.0f);  // the game's car is the one box
  const float x = size.x * 0.5f, z = size.z * 0.34f, y = 0.05f - size.y * 0.5f;
  car.wheelMounts = {glm::vec3{-x, y, z}, glm::vec3{x, y, z}, glm::vec3{-x, y, -z}, glm::vec3{x, y, -z}};
  car.wheelRadius = build.wheelRadius;
  car.suspensionDistance = 0.2f;
  car.suspensionStiffness = 20.0f;
  car.suspensionDamping = 2.3f;
  car.friction = 1.5f;
  car.mass = build.mass;
  return car;
}

// Steps a Bullet scene the way the engine's frame loop does: 0.02 s steps as they come due.
class FixedStepper {
 public:
  explicit FixedStepper(BulletReferenceScene& scene) : scene(scene) {}
  void Frame() {
    accumulator += kFrameSeconds;
    while (accumulator >= kFixedStep) {
      accumulator -= kFixedStep;
      scene.Step(kFixedStep);
    }
  }

 private:
  BulletReferenceScene& scene;
  double accumulator = 0.0;
};

void BM_BulletBaselineFrame(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Tuning tuning = TuningFor(state, cars);
  if (state.error_occurred()) return;
  const float shippedBeltLength = ShippedTuning().value_or(Tuning{}).world.beltLength;
  const WorldTuning& world = tuning.world;
  const ReferenceCar car = GameCarOnBullet(world.car);
  std::vector<glm::vec3> positions;
  std::vector<ReferenceBox> belts;
  for (int belt = 0; belt < kTreadmillCount; ++belt) {
    for (const glm::vec3& origin : GridOnBelt(world, belt, cars))
      positions.push_back(origin + glm::vec3(0.0f, world.car.bodySize.y * 0.5f, 0.0f));
    // Bullet's own ray cast loses its grip on a box hundreds of units long (wheels start to
    // miss it and cars sink onto their bodies), so a lengthened belt is laid as boxes of the
    // shipped length end to end: the same surface for the wheels.
    const int pieces = static_cast<int>(std::ceil(world.beltLength / shippedBeltLength - 1e-4f));
    const float piece = world.beltLength / static_cast<float>(pieces);
    for (int k = 0; k < pieces; ++k)
      belts.push_back({{TreadmillX(world, belt), -0.5f,
                        -world.beltLength * 0.5f + (static_cast<float>(k) + 0.5f) * piece},
                       {world.beltWidth, 1.0f, piece}});
  }
  BulletReferenceScene scene(car, positions, belts);
  FixedStepper stepper(scene);
  for (int i = 0; i < kSettleFrames; ++i) stepper.Frame();

  std::vector<double> frameMs;
  frameMs.reserve(kMeasuredFrames);
  for (auto _ : state) {
    const auto start = Clock::now();
    stepper.Frame();
    const double ms = MillisecondsSince(start);
    frameMs.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  ReportFrames(state, frameMs);
  int onBelts = 0;
  std::vector<double> heights;
  for (size_t i = 0; i < positions.size(); ++i) {
    const float bottom = scene.CarPosition(i).y - world.car.bodySize.y * 0.5f;
    if (bottom > -0.5f) ++onBelts;
    heights.push_back(bottom);
  }
  state.counters["cars_end"] = onBelts;
  state.counters["ride_m"] = Quantile(std::move(heights), 0.5);
}
BENCHMARK(BM_BulletBaselineFrame)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A profile folder on disk for the store benchmarks, removed with everything in it.
class DiskFolder {
 public:
  DiskFolder() {
    std::filesystem::path base = std::filesystem::exists("/var/tmp") ? std::filesystem::path("/var/tmp")
                                                                     : std::filesystem::temp_directory_path();
    path = base / ("beltdrop-worldbench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    // The game logs to a file in its profile folder; so does the benchmark, keeping the
    // console free for the figures.
    Log::Open(path / "bench.log", false);
  }
  ~DiskFolder() {
    Log::Close();
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  DiskFolder(const DiskFolder&) = delete;
  DiskFolder& operator=(const DiskFolder&) = delete;

  std::filesystem::path path;
};

constexpr int kSavedCars = 1000;

void BM_SaveCars(benchmark::State& state) {
  Tuning tuning = TuningFor(state, kSavedCars);
  if (state.error_occurred()) return;
  DiskFolder folder;
  GameRun game(tuning, PreferenceStore::Open(folder.path / "profile.db"));
  game.FillBelts(tuning.world, kSavedCars);
  game.Frames(kSettleFrames);
  SaveManager& saving = *game.saving;
  PreferenceStore& prefs = game.engine->Prefs();

  std::vector<double> writeMs, commitMs;
  for (auto _ : state) {
    game.engine->RunFrame(kFrameSeconds);  // the cars move on between saves
    const auto start = Clock::now();
    saving.SaveCurrentState();
    writeMs.push_back(MillisecondsSince(start));
    const auto commitStart = Clock::now();
    prefs.Commit();  // as a pause does: on disk before the app may be killed
    commitMs.push_back(MillisecondsSince(commitStart));
    state.SetIterationTime((writeMs.back() + commitMs.back()) / 1000.0);
  }
  state.counters["median_ms"] = Quantile(
      [&] {
        std::vector<double> total;
        for (size_t i = 0; i < writeMs.size(); ++i) total.push_back(writeMs[i] + commitMs[i]);
        return total;
      }(),
      0.5);
  state.counters["write_ms"] = Quantile(writeMs, 0.5);
  state.counters["commit_ms"] = Quantile(commitMs, 0.5);
  state.counters["cars"] = game.CarsOnBelts();
}
BENCHMARK(BM_SaveCars)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RestoreCars(benchmark::State& state) {
  Tuning tuning = TuningFor(state, kSavedCars);
  if (state.error_occurred()) return;
  DiskFolder folder;
  const std::filesystem::path file = folder.path / "profile.db";
  {
    GameRun game(tuning, PreferenceStore::Open(file));
    game.FillBelts(tuning.world, kSavedCars);
    game.Frames(kSettleFrames);
    game.engine->Quit();  // saves and commits, as closing the game does
  }

  std::vector<double> restoreMs, nextFrameMs;
  int restored = 0;
  for (auto _ : state) {
    // A new launch on the saved profile, with the restore held back to time it alone.
    GameRun game(tuning, PreferenceStore::Open(file), false);
    const auto start = Clock::now();
    game.saving->LoadLastState();
    restoreMs.push_back(MillisecondsSince(start));
    state.SetIterationTime(restoreMs.back() / 1000.0);
    const auto frameStart = Clock::now();
    game.engine->RunFrame(kFrameSeconds);  // the restored bodies join the physics world
    nextFrameMs.push_back(MillisecondsSince(frameStart));
    restored = game.CarsOnBelts();
  }
  state.counters["median_ms"] = Quantile(restoreMs, 0.5);
  state.counters["next_frame_ms"] = Quantile(nextFrameMs, 0.5);
  state.counters["cars"] = restored;
}
BENCHMARK(BM_RestoreCars)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bd
