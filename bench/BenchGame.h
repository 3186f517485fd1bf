// The real Main scene drawn under the offscreen GL driver at 540 x 960, with N cars standing
// in a grid on belts lengthened to hold them (the way bench_WorldBench lays them out), so
// they ride for the whole measurement instead of piling up. Shared by the rendering and the
// memory benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "boot/MainScene.h"
#include "boot/Tuning.h"
#include "boot/WorldBuilder.h"
#include "engine/render/GlRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/store/PreferenceStore.h"
#include "engine/window/OffscreenGl.h"
#include "world/CarSpawner.h"

namespace bd::bench {

using Clock = std::chrono::steady_clock;

inline constexpr glm::ivec2 kScreen{540, 960};
inline constexpr float kFrameSeconds = 1.0f / 60.0f;
inline constexpr int kLanes = 3;
inline constexpr float kRowPitch = 3.6f;
inline constexpr float kBeltEndRoom = 4.0f;
inline constexpr float kWheelDrop = 0.52f;
inline const glm::vec3 kFacingMinusZ{0.0f, 180.0f, 0.0f};

inline std::filesystem::path AssetDir() {
#ifdef BELTDROP_ASSET_DIR
  return BELTDROP_ASSET_DIR;
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
#endif
}

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double Quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<size_t>(std::ceil(q * static_cast<double>(samples.size()))) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

// A GL context for the benchmark, under the offscreen driver unless one is chosen.
inline std::unique_ptr<OffscreenGl> MakeContext(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto gl = OffscreenGl::Create(kScreen);
  if (!gl) state.SkipWithError("no OpenGL 3.3 context under this video driver");
  return gl;
}

inline int RowsPerBelt(int cars) { return (cars / kTreadmillCount + kLanes - 1) / kLanes; }

inline float BeltLengthFor(const WorldTuning& world, int cars) {
  return std::max(world.beltLength, static_cast<float>(RowsPerBelt(cars)) * kRowPitch + 2.0f * kBeltEndRoom);
}

// The game on `gl`: the Main scene with the renderer, its first frame drawn.
struct RenderedGame {
  std::unique_ptr<Engine> engine;
  GlRenderer* renderer = nullptr;
  Scene* scene = nullptr;

  explicit RenderedGame(const Tuning& tuning) {
    EngineServices services;
    services.prefs = PreferenceStore::CreateInMemory();
    services.seed = 7;
    engine = std::make_unique<Engine>(std::move(services));
    RegisterGameScenes(*engine, tuning);
    renderer = &static_cast<GlRenderer&>(engine->AddSystem(std::make_unique<GlRenderer>(*engine)));
    renderer->SetFramebufferSize(kScreen);
    engine->Scenes().Load(kMainSceneName);
    scene = engine->ActiveScene();
    engine->RunFrame(kFrameSeconds);
  }

  // Each belt's models in turn, in a grid over the belt, wheels on its surface.
  void FillBelts(const WorldTuning& world, int cars) const {
    const int rows = RowsPerBelt(cars);
    for (int belt = 0; belt < kTreadmillCount; ++belt) {
      auto& spawner = *scene->Find("CarsParent" + std::to_string(belt))->GetComponent<CarSpawner>();
      const float beltX = TreadmillX(world, belt);
      const float across = world.beltWidth - 2.5f;
      const float firstRow = -static_cast<float>(rows - 1) * kRowPitch * 0.5f;
      for (int i = 0; i < cars / kTreadmillCount; ++i) {
        const int lane = i % kLanes, row = i / kLanes;
        const glm::vec3 at(beltX + (static_cast<float>(lane) / (kLanes - 1) - 0.5f) * across, kWheelDrop,
                           firstRow + static_cast<float>(row) * kRowPitch);
        spawner.SpawnCar(*spawner.carDatas[static_cast<size_t>(i) % spawner.carDatas.size()], at,
                         kFacingMinusZ);
      }
    }
  }

  // A camera straight above the middle of the belts, high enough to have every belt in view.
  void LookFromAbove(const WorldTuning& world) const {
    Transform& camera = scene->Find("MainCamera")->GetTransform();
    const float spanX = world.treadmillSpacing * (kTreadmillCount - 1) + world.beltWidth;
    const float tanHalf = std::tan(glm::radians(30.0f));
    const float aspect = static_cast<float>(kScreen.x) / static_cast<float>(kScreen.y);
    const float height =
        std::max(world.beltLength * 0.5f / tanHalf, spanX * 0.5f / (tanHalf * aspect)) * 1.05f;
    const float middleX = (TreadmillX(world, 0) + TreadmillX(world, kTreadmillCount - 1)) * 0.5f;
    camera.localPosition = glm::vec3(middleX, height, 0.0f);
    camera.SetLocalEulerAngles(glm::vec3(90.0f, 180.0f, 0.0f));
  }
};

inline std::optional<Tuning> TuningFor(benchmark::State& state, int cars) {
  auto tuning = LoadTuning(AssetDir() / "tuning.json");
  if (!tuning) {
    state.SkipWithError(tuning.error().c_str());
    return std::nullopt;
  }
  tuning->world.beltLength = BeltLengthFor(tuning->world, cars);
  return *tuning;
}

}  // namespace bd::bench
