// Cost of drawing the treadmill world under the offscreen GL driver (Mesa's software
// renderer here) at 540 x 960, a phone held upright:
//  - one frame of the real Main scene with N cars on the five belts, split into simulation
//    (everything the engine does before and after drawing) and rendering (building and
//    submitting the draws, then waiting for the GPU to finish them), with the draw calls of
//    the frame; once from the game's own camera and once from a camera high above that
//    has every car in view;
//  - start-up: from nothing to the first drawn frame of "Main".
//
// The scene and its cars: BenchGame.h.

#include <vector>

#include <benchmark/benchmark.h>

#include "BenchGame.h"

namespace bd {
namespace {

using namespace bd::bench;

constexpr int kSettleFrames = 30;
constexpr int kMeasuredFrames = 120;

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
