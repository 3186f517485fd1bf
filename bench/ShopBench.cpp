// Cost of one refresh of all five car shops of the real Main scene, as the shops run it every
// three seconds and after each purchase: every card's stored levels and prices re-read, its
// texts set and its three click actions replaced. Target: well under 1 ms for all five.

#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "boot/MainScene.h"
#include "boot/Tuning.h"
#include "core/MoneyManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/store/PreferenceStore.h"
#include "ui/CarScrollView.h"

namespace bd {
namespace {

std::filesystem::path AssetDir() {
#ifdef BELTDROP_ASSET_DIR
  return BELTDROP_ASSET_DIR;
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
#endif
}

void BM_RefreshAllShops(benchmark::State& state) {
  auto tuning = LoadTuning(AssetDir() / "tuning.json");
  if (!tuning) {
    state.SkipWithError(tuning.error().c_str());
    return;
  }
  EngineServices services;
  services.prefs = PreferenceStore::CreateInMemory();
  auto engine = std::make_unique<Engine>(std::move(services));
  RegisterGameScenes(*engine, *tuning);
  engine->Scenes().Load(kMainSceneName);
  for (int i = 0; i < 3; ++i) engine->RunFrame(1.0f / 60.0f);
  MoneyManager::instance->IncreaseCoins(1'000'000);  // most buttons usable
  std::vector<CarScrollView*> shops = engine->ActiveScene()->FindAll<CarScrollView>();
  int cards = 0;
  for (CarScrollView* shop : shops) cards += shop->CardCount();
  for (auto _ : state) {
    for (CarScrollView* shop : shops) shop->UpdateElements();
    benchmark::ClobberMemory();
  }
  state.counters["shops"] = static_cast<double>(shops.size());
  state.counters["cards"] = cards;
  engine->Quit();
}
BENCHMARK(BM_RefreshAllShops)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bd
