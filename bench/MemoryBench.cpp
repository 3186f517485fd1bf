// Peak memory of the game drawn at 540 x 960 under the offscreen GL driver for 60 seconds
// (3,600 frames at 60 fps) with 1,000 cars riding the five belts: the process's peak
// resident set (the kernel's high-water mark, so run this program alone), the resident set
// after ten seconds, and how much it grew in the fifty seconds after that (a leak shows there).

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchGame.h"

namespace bd {
namespace {

using namespace bd::bench;

constexpr int kFrames = 60 * 60;
constexpr int kSettleFrames = 10 * 60;  // caches and pools have reached their size by then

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

// Arg: cars on the belts (0 shows what the process, its libraries and the GL driver take alone).
// Resident pages mapped from files (the program and its libraries, the GL driver's among them).
double FileBackedMegabytesNow() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssFile:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
  return 0.0;
}

void BM_SixtySecondsWithCars(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto gl = MakeContext(state);
    if (!gl) return;
    std::optional<Tuning> tuning = TuningFor(state, cars);
    if (!tuning) return;
    RenderedGame game(*tuning);
    game.FillBelts(tuning->world, cars);
    game.engine->RunFrame(kFrameSeconds);
    gl->Present();
    double settledMb = 0.0;
    for (int frame = 0; frame < kFrames; ++frame) {
      game.engine->RunFrame(kFrameSeconds);
      gl->Present();
      if (frame == kSettleFrames) settledMb = ResidentMegabytesNow();
    }
    gl->Finish();
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
    state.counters["rss_10s_mb"] = settledMb;
    state.counters["rss_growth_after_10s_mb"] = ResidentMegabytesNow() - settledMb;
    state.counters["rss_files_mb"] = FileBackedMegabytesNow();
  }
}
BENCHMARK(BM_SixtySecondsWithCars)->ArgName("cars")->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace bd
