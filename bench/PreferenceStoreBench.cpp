// Frame cost of the preference store on a real disk.
// Targets: a frame with 50 writes to one key and 10 to others commits in under 0.3 ms (median);
// a frame of 1,000 changed keys in under 3 ms; over 60 s at 60 fps with a few writes per frame
// the worst frame stays under 1 ms when the frame is handed to the store's writer (its waiting
// commit is measured beside it); opening a profile of 5,000 keys takes under 20 ms.
// The store lives under $BELTDROP_BENCH_DIR, else /var/tmp (a disk, not a memory file system).

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/store/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A fresh folder for one benchmark, removed afterwards.
class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("BELTDROP_BENCH_DIR");
    std::string pattern = std::string(base != nullptr ? base : "/var/tmp") + "/beltdrop-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~BenchDir() {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  fs::path File() const { return dir / "prefs.db"; }

 private:
  fs::path dir;
};

// Collects one duration per frame and reports median, 99th percentile and worst, in ms, under
// counters named `prefix` + median_ms, p99_ms, max_ms.
class FrameTimes {
 public:
  explicit FrameTimes(std::string prefix = {}) : prefix(std::move(prefix)) {}
  void Add(Clock::duration time) { AddMilliseconds(std::chrono::duration<double, std::milli>(time).count()); }
  void AddMilliseconds(double milliseconds) { samples.push_back(milliseconds); }
  void Report(benchmark::State& state) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double fraction) {
      return samples[std::min(samples.size() - 1, static_cast<size_t>(fraction * samples.size()))];
    };
    state.counters[prefix + "median_ms"] = at(0.5);
    state.counters[prefix + "p99_ms"] = at(0.99);
    state.counters[prefix + "max_ms"] = samples.back();
  }

 private:
  std::string prefix;
  std::vector<double> samples;
};

// The calling thread's processor time, ms: what it ran, without the time it waited for a core.
double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Times `frame` per iteration (manual time), checking every commit succeeds.
template <class Frame>
void RunFrames(benchmark::State& state, bd::PreferenceStore& store, Frame frame) {
  FrameTimes times;
  int64_t number = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    frame(store, number++);
    bool saved = store.Commit();
    Clock::duration took = Clock::now() - start;
    if (!saved) {
      state.SkipWithError("commit failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    times.Add(took);
  }
  times.Report(state);
}

void BM_FrameOneKeyFiftyTimesAndTenOthers(benchmark::State& state) {
  BenchDir dir;
  auto store = bd::PreferenceStore::Open(dir.File());
  RunFrames(state, *store, [](bd::PreferenceStore& prefs, int64_t frame) {
    int32_t base = static_cast<int32_t>(frame * 100);
    for (int32_t i = 0; i < 50; ++i) prefs.SetInt("money", base + i);
    for (int32_t i = 0; i < 10; ++i)
      prefs.SetFloat("car." + std::to_string(i) + ".progress", base + i * 0.5f);
  });
}
BENCHMARK(BM_FrameOneKeyFiftyTimesAndTenOthers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FrameThousandChangedKeys(benchmark::State& state) {
  BenchDir dir;
  auto store = bd::PreferenceStore::Open(dir.File());
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back("slot." + std::to_string(i) + ".level");
  RunFrames(state, *store, [&](bd::PreferenceStore& prefs, int64_t frame) {
    for (size_t i = 0; i < keys.size(); ++i) prefs.SetInt(keys[i], static_cast<int32_t>(frame + i));
  });
}
BENCHMARK(BM_FrameThousandChangedKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

// A few writes a frame, as play produces: money and a timer every frame, a level now and then.
void PlayFrame(bd::PreferenceStore& prefs, int64_t frame) {
  prefs.SetInt("money", static_cast<int32_t>(frame * 17));
  prefs.SetFloat("playtime", static_cast<float>(frame) / 60.0f);
  if (frame % 30 == 0) prefs.SetInt("level." + std::to_string(frame / 30 % 40), static_cast<int32_t>(frame));
  if (frame % 600 == 0) prefs.SetString("last-session", "frame " + std::to_string(frame));
}

// 3,600 frames paced at 60 fps (one real minute), so checkpoints run as they would in play.
// Argument 0, the baseline: each frame waits for its commit (`Commit`, as pause and quit do).
// Argument 1, the game's frame end: the frame is handed to the store's writer (`CommitFrame`).
// Argument 2, the control: the same frames on a store in memory, with no file at all; its worst
// frame is what the machine's scheduling alone costs.
// Each frame is timed twice: by the wall clock (median_ms, p99_ms, max_ms) and by the game
// thread's own processor time (cpu_median_ms, cpu_p99_ms, cpu_max_ms), which leaves out the
// time the thread waited for a core, so the store's own work tells from the machine's load.
void BM_SixtySecondsAtSixtyFps(benchmark::State& state) {
  const bool handOver = state.range(0) >= 1;
  BenchDir dir;
  auto store =
      state.range(0) == 2 ? bd::PreferenceStore::CreateInMemory() : bd::PreferenceStore::Open(dir.File());
  FrameTimes times;
  FrameTimes cpuTimes("cpu_");
  constexpr auto kFrame = std::chrono::microseconds(16667);
  for (auto _ : state) {
    Clock::time_point next = Clock::now();
    for (int64_t frame = 0; frame < 3600; ++frame) {
      const double cpuStart = ThreadCpuMilliseconds();
      Clock::time_point start = Clock::now();
      PlayFrame(*store, frame);
      if (handOver) {
        store->CommitFrame();
      } else if (!store->Commit()) {
        state.SkipWithError("commit failed");
      }
      times.Add(Clock::now() - start);
      cpuTimes.AddMilliseconds(ThreadCpuMilliseconds() - cpuStart);
      next += kFrame;
      std::this_thread::sleep_until(next);
    }
    if (!store->Commit()) state.SkipWithError("commit failed");
  }
  times.Report(state);
  cpuTimes.Report(state);
}
BENCHMARK(BM_SixtySecondsAtSixtyFps)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

// The game thread's part of a frame's end alone: the same play frames handed to the writer
// back to back (`CommitFrame`), for counting its instructions (valgrind --tool=callgrind
// --toggle-collect='bd::SqlitePreferenceStore::CommitFrame()'); the writer saves at its pace.
void BM_HandOverFramesBackToBack(benchmark::State& state) {
  BenchDir dir;
  auto store = bd::PreferenceStore::Open(dir.File());
  int64_t frame = 0;
  for (auto _ : state) {
    PlayFrame(*store, frame++);
    store->CommitFrame();
  }
  if (!store->Commit()) state.SkipWithError("commit failed");
}
BENCHMARK(BM_HandOverFramesBackToBack)->Iterations(3600);

// The same frames back to back: checkpoints overlap commits far more often than in play.
void BM_PlayFramesBackToBack(benchmark::State& state) {
  BenchDir dir;
  auto store = bd::PreferenceStore::Open(dir.File());
  RunFrames(state, *store, PlayFrame);
}
BENCHMARK(BM_PlayFramesBackToBack)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMillisecond);

void BM_OpenProfileOfFiveThousandKeys(benchmark::State& state) {
  BenchDir dir;
  {
    auto store = bd::PreferenceStore::Open(dir.File());
    for (int i = 0; i < 5000; ++i) {
      std::string key = "object." + std::to_string(i);
      if (i % 3 == 0) store->SetInt(key + ".count", i);
      if (i % 3 == 1) store->SetFloat(key + ".progress", static_cast<float>(i) * 0.25f);
      if (i % 3 == 2) store->SetString(key + ".name", "name of object number " + std::to_string(i));
    }
  }
  FrameTimes times;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    auto store = bd::PreferenceStore::Open(dir.File());
    benchmark::DoNotOptimize(store->GetInt("object.0.count"));
    Clock::duration took = Clock::now() - start;
    if (!store->HasKey("object.4999.progress")) state.SkipWithError("keys missing after open");
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    times.Add(took);
  }
  times.Report(state);
}
BENCHMARK(BM_OpenProfileOfFiveThousandKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
