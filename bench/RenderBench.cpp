// Cost of drawing the treadmill world under the offscreen GL driver (Mesa's software
// renderer here) at 540 x 960, a phone held upright:
//  - one frame of the real Main scene with N cars on the five belts, split into simulation
//    (everything the engine does before and after drawing) and rendering (building and
//    submitting the draws, then waiting for the GPU to finish them), with the draw calls of
//    the frame; once from the game's own camera and once from a camera high above that
//    has every car in view;
//  - start-up: from nothing to the first drawn frame of "Main".
//
// The cars stand in a grid on belts lengthened to hold them, the way bench_WorldBench lays
// them out, so they ride for the whole measurement instead of piling up.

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
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/GlRenderer.h"
#include "platform/OffscreenGl.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "world/CarSpawner.h"

namespace bd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr glm::ivec2 kScreen{540, 960};
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kSettleFrames = 30;
constexpr int kMeasuredFrames = 120;
constexpr int kLanes = 3;
constexpr float kRowPitch = 3.6f;
constexpr float kBeltEndRoom = 4.0f;
constexpr float kWheelDrop = 0.52f;
const glm::vec3 kFacingMinusZ{0.0f, 180.0f, 0.0f};

std::filesystem::path AssetDir() {
#ifdef BELTDROP_ASSET_DIR
  return BELTDROP_ASSET_DIR;
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
#endif
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<size_t>(std::ceil(q * static_cast<double>(samples.size()))) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

// A GL context for the benchmark, under the offscreen driver unless one is chosen.
std::unique_ptr<OffscreenGl> MakeContext(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto gl = OffscreenGl::Create(kScreen);
  if (!gl) state.SkipWithError("no OpenGL 3.3 context under this video driver");
  return gl;
}

int RowsPerBelt(int cars) { return (cars / kTreadmillCount + kLanes - 1) / kLanes; }

float BeltLengthFor(const WorldTuning& world, int cars) {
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
      const float beltX = world.treadmillSpacing * static_cast<float>(belt);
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
    camera.localPosition = glm::vec3(world.treadmillSpacing * (kTreadmillCount - 1) * 0.5f, height, 0.0f);
    camera.SetLocalEulerAngles(glm::vec3(90.0f, 180.0f, 0.0f));
  }
};

std::optional<Tuning> TuningFor(benchmark::State& state, int cars) {
  auto tuning = LoadTuning(AssetDir() / "tuning.json");
  if (!tuning) {
    state.SkipWithError(tuning.error().c_str());
    return std::nullopt;
  }
  tuning->world.beltLength = BeltLengthFor(tuning->world, cars);
  return *tuning;
}

// Args: cars, view (0: the game's camera, 1: from above with every car in view).
void BM_RenderFrame(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  const bool fromAbove = state.range(1) == 1;
  auto gl = MakeContext(state);
  if (!gl) return;
  std::optional<Tuning> tuning = TuningFor(state, cars);
  if (!tuning) return;
  RenderedGame game(*tuning);
  game.FillBelts(tuning->world, cars);
  if (fromAbove) game.LookFromAbove(tuning->world);
  for (int i = 0; i < kSettleFrames; ++i) {
    game.engine->RunFrame(kFrameSeconds);
    gl->Present();
  }
  gl->Finish();

  std::vector<double> frameMs, renderMs, simulationMs;
  RenderStats last;
  for (auto _ : state) {
    const auto start = Clock::now();
    game.engine->RunFrame(kFrameSeconds);
    const double runMs = MillisecondsSince(start);
    const auto drawn = Clock::now();
    gl->Present();
    gl->Finish();
    const double waitMs = MillisecondsSince(drawn);
    last = game.renderer->LastStats();
    frameMs.push_back(runMs + waitMs);
    renderMs.push_back(last.milliseconds + waitMs);
    simulationMs.push_back(runMs - last.milliseconds);
    state.SetIterationTime((runMs + waitMs) / 1000.0);
  }
  state.counters["frame_p50_ms"] = Quantile(frameMs, 0.5);
  state.counters["frame_p99_ms"] = Quantile(frameMs, 0.99);
  state.counters["render_p50_ms"] = Quantile(renderMs, 0.5);
  state.counters["sim_p50_ms"] = Quantile(simulationMs, 0.5);
  state.counters["draw_calls"] = last.drawCalls;
  state.counters["instances"] = last.instances;
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"cars", "above"})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->Args({300, 1})
    ->Args({1000, 1})
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From a fresh engine to the first frame of "Main" on screen: tuning, scene registration,
// renderer (shaders, meshes, font atlas), scene build, one frame, the GPU done. The window
// and GL context come first and are counted apart.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  std::vector<double> startMs, contextMs;
  for (auto _ : state) {
    const auto contextStart = Clock::now();
    auto gl = MakeContext(state);
    if (!gl) return;
    contextMs.push_back(MillisecondsSince(contextStart));
    const auto start = Clock::now();
    auto tuning = LoadTuning(AssetDir() / "tuning.json");
    if (!tuning) {
      state.SkipWithError(tuning.error().c_str());
      return;
    }
    auto game = std::make_unique<RenderedGame>(*tuning);
    gl->Present();
    gl->Finish();
    startMs.push_back(MillisecondsSince(start));
    state.SetIterationTime(startMs.back() / 1000.0);
    state.PauseTiming();
    game.reset();
    gl.reset();
    state.ResumeTiming();
  }
  state.counters["first_frame_p50_ms"] = Quantile(startMs, 0.5);
  state.counters["context_p50_ms"] = Quantile(contextMs, 0.5);
}
BENCHMARK(BM_StartUpToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bd
