// Peak memory of the game drawn at 540 x 960 under the offscreen GL driver for 60 seconds
// (3,600 frames at 60 fps) with 1,000 cars riding the five belts: the process's peak
// resident set (the kernel's high-water mark, so run this program alone), and how much the
// resident set grew over the minute once the scene was up (a leak shows there).

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchGame.h"

namespace bd {
namespace {

using namespace bd::bench;

constexpr int kCars = 1000;
constexpr int kFrames = 60 * 60;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double ResidentMegabytesNow() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

void BM_SixtySecondsWithThousandCars(benchmark::State& state) {
  for (auto _ : state) {
    auto gl = MakeContext(state);
    if (!gl) return;
    std::optional<Tuning> tuning = TuningFor(state, kCars);
    if (!tuning) return;
    RenderedGame game(*tuning);
    game.FillBelts(tuning->world, kCars);
    game.engine->RunFrame(kFrameSeconds);
    gl->Present();
    const double startMb = ResidentMegabytesNow();
    for (int frame = 0; frame < kFrames; ++frame) {
      game.engine->RunFrame(kFrameSeconds);
      gl->Present();
    }
    gl->Finish();
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
    state.counters["rss_growth_mb"] = ResidentMegabytesNow() - startMb;
  }
}
BENCHMARK(BM_SixtySecondsWithThousandCars)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace bd
