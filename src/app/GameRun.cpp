#include "app/GameRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <expected>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "actions/BombThrower.h"
#include "actions/NUKE.h"
#include "app/AutoplayBot.h"
#include "app/BeltRefill.h"
#include "app/BeltWatch.h"
#include "app/InputScript.h"
#include "app/ProfileLock.h"
#include "app/RunTracker.h"
#include "app/ScreenTargets.h"
#include "app/ScreenshotSchedule.h"
#include "app/WindowRun.h"
#include "app/WorldHash.h"
#include "boot/GameAssets.h"
#include "boot/MainScene.h"
#include "core/CarData.h"
#include "core/CarProgress.h"
#include "core/LevelManager.h"
#include "core/MoneyManager.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/base/Log.h"
#include "engine/haptics/SdlHaptics.h"
#include "engine/haptics/VibrationHaptics.h"
#include "engine/publisher/DemoPublisherKit.h"
#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/render/GlRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/store/ProfilePaths.h"
#include "engine/text/Culture.h"
#include "engine/window/SdlWindow.h"
#if defined(__EMSCRIPTEN__)
#include "engine/window/BrowserLoop.h"
#else
#include "engine/window/PacedLoop.h"
#endif
#include "ui/RewardPopup.h"
#include "world/CarSpawner.h"
#include "world/CarsEarningsManager.h"
#include "world/TreamillUpgradeButton.h"

#ifndef BELTDROP_ASSET_DIR
#define BELTDROP_ASSET_DIR "assets"
#endif

namespace bd {
namespace {

std::atomic<bool> quitSignal = false;

extern "C" void OnQuitSignal(int) { quitSignal = true; }

std::filesystem::path AssetDir() {
  if (const char* dir = std::getenv("BELTDROP_ASSETS"); dir != nullptr && *dir != '\0') return dir;
  return BELTDROP_ASSET_DIR;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

void SetCulture(const CommandLine& options) {
  if (!options.culture) {
    Culture::SetCurrent(Culture::FromSystem());
    return;
  }
  auto culture = Culture::FromName(*options.culture);
  if (culture) {
    Culture::SetCurrent(*culture);
  } else {
    Log::Warning("CULTURE: {}; numbers use the invariant culture", culture.error());
    Culture::SetCurrent(Culture::Invariant());
  }
}

}  // namespace

std::unique_ptr<PublisherKit> MakePublisherKit(AdsMode mode) {
  switch (mode) {
    case AdsMode::None:
      return nullptr;
    case AdsMode::Success:
    case AdsMode::Fail: {
      auto kit = std::make_unique<ScriptedPublisherKit>();
      kit->SetRewardedAnswer(mode == AdsMode::Success ? RewardedAnswer::Succeed : RewardedAnswer::Fail);
      return kit;
    }
    case AdsMode::Demo:
      break;
  }
  // Shows its adverts as overlays in the game; `RunGame` attaches it to the engine.
  return std::make_unique<DemoPublisherKit>();
}

std::string ReportToJson(const RunReport& report) {
  nlohmann::ordered_json json;
  json["frames"] = report.frames;
  json["simulatedSeconds"] = report.simulatedSeconds;
  json["droppedSeconds"] = report.droppedSeconds;
  json["wallSeconds"] = report.wallSeconds;
  json["coins"] = report.coins;
  json["level"] = report.level;
  json["levelShown"] = report.level + 1;
  json["barFill"] = report.barFill;
  json["taps"] = report.taps;
  json["carsOnBelts"] = report.carsOnBelts;
  json["blasts"] = report.blasts;
  json["carsSpawned"] = report.carsSpawned;
  json["carsFallen"] = report.carsFallen;
  json["coinsPaidOut"] = report.coinsPaidOut;
  json["nukesDropped"] = report.nukesDropped;
  json["nukesExploded"] = report.nukesExploded;
  json["carsShovedByNukes"] = report.carsShovedByNukes;
  json["coinsPaidWhileDoubled"] = report.coinsPaidWhileDoubled;
  json["minCoins"] = report.minCoins;
  json["coinsSpent"] = report.coinsSpent;
  json["coinsRewarded"] = report.coinsRewarded;
  json["carLevels"] = nlohmann::ordered_json::object();
  for (const auto& [model, level] : report.carLevels) json["carLevels"][model] = level;
  json["carSizeLevels"] = nlohmann::ordered_json::object();
  for (const auto& [model, level] : report.carSizeLevels) json["carSizeLevels"][model] = level;
  json["beltLevels"] = report.beltLevels;
  json["purchases"] = {{"carLevels", report.carLevelsBought},
                       {"carSizes", report.carSizesBought},
                       {"beltUpgrades", report.beltUpgradesBought}};
  json["levelUps"] = report.levelUps;
  json["rewards"] = {{"claims", report.rewardClaims}, {"videos", report.rewardVideos}};
  if (report.interstitials)
    json["interstitials"] = {
        {"shown", report.interstitials->size()},
        {"firstAt", report.interstitials->empty()
                        ? nlohmann::ordered_json(nullptr)
                        : nlohmann::ordered_json(std::round(report.interstitials->front() * 10.0) / 10.0)}};
  // Keyed by the level as the bar shows it (stored level + 1).
  json["levelTimes"] = nlohmann::ordered_json::object();
  for (const auto& [level, second] : report.levelTimes)
    json["levelTimes"][std::to_string(level + 1)] = std::round(second * 10.0) / 10.0;
  if (report.autoplay)
    json["autoplay"] = {{"shopPresses", report.shopPresses},
                        {"drags", report.shopDrags},
                        {"scrollFallbacks", report.scrollFallbacks},
                        {"treadmillMoves", report.treadmillMoves}};
  json["belt"] = {{"mostCars", report.beltMostCars},
                  {"mostAboveRails", report.beltMostAboveRails},
                  {"mostInTopBar", report.beltMostInTopBar},
                  {"highestCar", std::round(report.beltHighestCar * 100.0) / 100.0},
                  {"longestOnEnd", report.beltLongestOnEnd}};
  json["stateHash"] = report.stateHash;
  json["frameMs"] = {{"p50", report.frameMsP50}, {"p99", report.frameMsP99}};
  return json.dump(2);
}

namespace {

// Headless: fixed 1/60 s frames as fast as the machine allows.
void RunHeadlessLoop(Engine& engine, double seconds, const std::function<void()>& beforeFrame,
                     FrameTimes& times) {
  constexpr float kFrameSeconds = 1.0f / 60.0f;
  const auto frames = static_cast<int64_t>(seconds * 60.0 + 0.5);
  times.frameMs.reserve(static_cast<size_t>(std::min<int64_t>(frames, 10'000'000)));
  for (int64_t i = 0; i < frames && !quitSignal; ++i) {
    auto frameStart = std::chrono::steady_clock::now();
    beforeFrame();
    engine.RunFrame(kFrameSeconds);
    times.frameMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count());
    ++times.frames;
  }
}

// What the world looks like at the end of the run; read before the quit path runs.
void ReadWorld(Engine& engine, RunReport& report) {
  Scene* scene = engine.ActiveScene();
  if (scene == nullptr) return;
  report.stateHash = WorldStateHashText(*scene);
  for (int t = 0; t < kTreadmillCount; ++t) {
    GameObject* parent = scene->Find("CarsParent" + std::to_string(t));
    report.carsOnBelts.push_back(parent != nullptr ? parent->GetTransform().ChildCount() : 0);
    if (CarSpawner* spawner = parent != nullptr ? parent->GetComponent<CarSpawner>() : nullptr)
      report.carsSpawned += spawner->carsSpawned;
  }
  if (BombThrower* thrower = scene->FindFirst<BombThrower>()) report.blasts = thrower->blasts;
  for (const RewardPopup* popup : scene->FindAll<RewardPopup>()) {
    report.rewardClaims += static_cast<int>(popup->rewardsTaken);
    report.rewardVideos += static_cast<int>(popup->videoRewardsPaid);
  }
  if (CarsEarningsManager* earnings = CarsEarningsManager::INSTANCE.Get()) {
    report.carsFallen = earnings->carsFallen;
    report.coinsPaidOut = earnings->coinsPaidOut;
    report.coinsPaidWhileDoubled = earnings->coinsPaidWhileDoubled;
  }
  if (NUKE* dropper = NUKE::instance.Get()) {
    report.nukesDropped = dropper->nukesDropped;
    report.nukesExploded = dropper->nukesExploded;
    report.carsShovedByNukes = dropper->carsShoved;
  }
  for (int t = 0; t < kTreadmillCount; ++t) {
    GameObject* widget = scene->Find("TreadmillUpgrade" + std::to_string(t));
    const TreamillUpgradeButton* upgrade =
        widget != nullptr ? widget->GetComponent<TreamillUpgradeButton>() : nullptr;
    report.beltLevels.push_back(upgrade != nullptr ? upgrade->level : 0);
  }
}

// What the tracker and the bot counted while the run played.
void ReadCounts(const RunTracker& tracker, const AutoplayBot* bot, RunReport& report) {
  if (tracker.MinCoins()) report.minCoins = tracker.MinCoins()->ToStoredText();
  report.coinsSpent = std::llround(tracker.CoinsSpent());
  report.coinsRewarded = std::llround(tracker.CoinsAdded()) - report.coinsPaidOut;
  report.carLevelsBought = tracker.CarLevelsBought();
  report.carSizesBought = tracker.CarSizesBought();
  report.beltUpgradesBought = tracker.BeltUpgradesBought();
  report.levelUps = tracker.LevelUps();
  report.levelTimes = tracker.LevelTimes();
  if (bot == nullptr) return;
  const AutoplayShopper& shopper = bot->Shopper();
  report.autoplay = true;
  report.shopPresses = shopper.Presses();
  report.shopDrags = shopper.Drags();
  report.scrollFallbacks = shopper.ScrollFallbacks();
  report.treadmillMoves = shopper.TreadmillMoves();
}

// The stored progress of every car model of the catalogue.
void ReadCarProgress(Engine& engine, const Tuning& tuning, RunReport& report) {
  for (const CarData* model : GetCarCatalogue(engine.GetAssets(), tuning)) {
    if (model == nullptr) continue;
    if (const int32_t level = CarProgress::GetCarLevel(engine.Prefs(), *model); level > 0)
      report.carLevels[model->name] = level;
    if (const int32_t size = CarProgress::GetCarSizeLevel(engine.Prefs(), *model); size > 0)
      report.carSizeLevels[model->name] = size;
  }
}

// The wallet and the level after the quit path saved them.
void ReadProgress(RunReport& report) {
  if (MoneyManager* wallet = MoneyManager::instance.Get()) report.coins = wallet->GetCoins().ToStoredText();
  if (LevelManager* levels = LevelManager::instance.Get()) {
    report.level = levels->GetLevel();
    report.barFill = levels->progressionPercent;
  }
}

// Why `file` cannot take the report, checked before the run so that a typing error does
// not cost a whole run; empty when it looks writable.
std::string ReportFileProblem(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return "it is a folder";
  std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  if (!std::filesystem::is_directory(folder, error)) return "there is no folder " + folder.string();
  return {};
}

// Prints the report and writes it to the report file; false when the file could not be written.
bool PrintReport(const RunReport& report, const CommandLine& options) {
  std::string json = ReportToJson(report);
  std::cout << json << std::endl;
  if (!options.report) return true;
  std::ofstream out(*options.report);
  out << json << "\n";
  out.close();
  if (out) return true;
  Log::Error("GAME: cannot write the report to {}", options.report->string());
  return false;
}

}  // namespace

namespace {

// Everything a run holds while its frames play. Lives on the heap: in the browser the frames
// run after `RunGame` has returned. Members are destroyed bottom-up: the loop and the engine
// before the tracker (its listener in the scene calls it until the scene goes) and the window
// (whose GL context the renderer needs).
struct GameSession {
  CommandLine options;
  std::filesystem::path profileDir;
  ProfileLock profileLock;  // held until the engine, and with it the store, has gone
  std::optional<Tuning> tuning;
  std::unique_ptr<SdlWindow> window;
  RunTracker tracker;
  BeltWatch beltWatch;
  std::optional<BeltRefill> refill;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<MainLoop> loop;  // its frames use the engine and the window
  DemoPublisherKit* demoKit = nullptr;
  std::optional<InputScript> script;
  std::optional<AutoplayBot> bot;
  std::optional<ScreenshotSchedule> screenshots;
  int presses = 0;  // every press of the run: a person's, the script's and the bot's
  std::chrono::steady_clock::time_point start;
  FrameTimes times;

  void BeforeFrame() {
    screenshots->RequestDue(*engine);
    if (script) script->Feed(engine->GetTime().Now(), engine->GetInput());
    tracker.Observe(*engine);
    beltWatch.Observe(*engine);
    if (refill) refill->Feed(*engine);
    if (bot) bot->Feed(*engine);
    if (engine->GetInput().PointerDownThisFrame()) ++presses;
  }
};

// Profile, log, culture, tuning, input script, window and engine, up to the first scene.
// An exit code when the run cannot start.
std::expected<std::shared_ptr<GameSession>, int> StartRun(const CommandLine& options) {
  if (options.report) {
    if (std::string problem = ReportFileProblem(*options.report); !problem.empty()) {
      std::cerr << "beltdrop: cannot write the report to " << options.report->string() << ": " << problem
                << "\n";
      return std::unexpected(2);
    }
  }
  auto run = std::make_shared<GameSession>();
  run->options = options;
  run->profileDir = ResolveProfileDir(options.profile);
  const std::filesystem::path& profileDir = run->profileDir;
  auto profileReady = EnsureProfileDir(profileDir);
  if (profileReady) {
    Log::Open(LogFile(profileDir));
    // Before the store opens: a second game on the folder would share its save and journal.
    auto lock = ProfileLock::Take(profileDir);
    if (lock) {
      run->profileLock = std::move(*lock);
    } else if (lock.error().inUse) {
      Log::Error("PROFILE: {} is open in another beltdrop; this one ends without touching its save",
                 profileDir.string());
      std::cerr << "beltdrop: the profile " << profileDir.string()
                << " is open in another beltdrop; close that one first (nothing was changed)\n";
      return std::unexpected(kProfileInUseExitCode);
    } else {
      Log::Warning("PROFILE: {}; another game on this profile would not be noticed", lock.error().reason);
    }
  } else {
    Log::Error("PROFILE: {}; progress will not be saved in this run", profileReady.error());
  }
  SetCulture(options);

  std::filesystem::path tuningFile = options.tuning.value_or(AssetDir() / "tuning.json");
  auto tuning = LoadTuning(tuningFile);
  if (!tuning) {
    Log::Error("TUNING: {}", tuning.error());
    std::cerr << "beltdrop: bad tuning file: " << tuning.error() << "\n";
    return std::unexpected(2);
  }
  run->tuning = std::move(*tuning);

  if (options.input) {
    auto loaded = InputScript::Load(*options.input);
    if (!loaded) {
      std::cerr << "beltdrop: bad input script: " << loaded.error() << "\n";
      return std::unexpected(2);
    }
    run->script = std::move(*loaded);
  }

  // Opened even without a profile folder: the store then keeps everything in memory and its
  // failed commits tell the end of the run that nothing was saved. It opens beside the window,
  // as its file may wait on a busy disk (the browser build has no threads: there in turn).
#if defined(__EMSCRIPTEN__)
  constexpr auto kStoreLaunch = std::launch::deferred;
#else
  constexpr auto kStoreLaunch = std::launch::async;
#endif
  std::future<std::unique_ptr<PreferenceStore>> store =
      std::async(kStoreLaunch, [file = StoreFile(profileDir)] { return PreferenceStore::Open(file); });
  if (!options.headless) run->window = SdlWindow::Open(WindowOptions{.size = options.window});

  EngineServices services;
  services.prefs = store.get();
  services.seed = options.seed.value_or(std::random_device{}());
  services.publisherKit = MakePublisherKit(options.ads);
  if (run->window) {
    services.audioDevice = SdlAudioDevice::Open();
#if defined(__EMSCRIPTEN__)
    // A phone's browser vibrates; there are no game controllers to rumble there.
    services.hapticsDevice = VibrationHaptics::Open();
#else
    services.hapticsDevice = SdlHaptics::Open();
#endif
  }
  const bool soundless = run->window && !services.audioDevice;  // a window, but no audio device opened
  run->engine = std::make_unique<Engine>(std::move(services));
  Engine& engine = *run->engine;
  if (soundless) engine.Audio().SetOutputAvailable(false);
  auto* demoKit = dynamic_cast<DemoPublisherKit*>(engine.Kit());
  run->demoKit = demoKit;
  if (demoKit != nullptr) {
    InterstitialRules rules = demoKit->Rules();
    if (options.adGraceSeconds) rules.sessionGraceSeconds = static_cast<float>(*options.adGraceSeconds);
    if (options.adIntervalSeconds) rules.minIntervalSeconds = static_cast<float>(*options.adIntervalSeconds);
    demoKit->SetInterstitialRules(rules);
    // The player's first level-up, as the level progression stores it (counted from 0).
    demoKit->SetLevelledUpProbe([] {
      const LevelManager* levels = LevelManager::instance.Get();
      return levels != nullptr && levels->GetLevel() > 0;
    });
    demoKit->Attach(engine);
  }
  if (run->window) engine.AddSystem(std::make_unique<GlRenderer>(engine));
  Log::Info("GAME: profile {}, seed {}, {}", profileDir.string(),
            options.seed ? std::to_string(*options.seed) : "random", run->window ? "windowed" : "headless");

  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);

  ApplyGrants(options.grants, engine.Prefs());
  GameSettings settings{.screenshotDir = options.screenshotDir.value_or(profileDir / "screenshots"),
                        .hints = options.hints};
  RegisterGameScenes(engine, *run->tuning, settings);
  // The team match is a scene of its own; it skips the idle game's boot scene.
  engine.Scenes().Load(options.scene == StartScene::Match ? kMatchSceneName : kBootSceneName);

  if (options.autoplay) run->bot.emplace(options.seed.value_or(0));
  if (options.refillBelts) run->refill.emplace();
  run->screenshots.emplace(options.screenshots);
  run->start = std::chrono::steady_clock::now();
  return run;
}

// The quit path and the report, once the frames are over; the process exit code.
int FinishRun(GameSession& run) {
  Engine& engine = *run.engine;
  if (quitSignal) Log::Info("GAME: quit signal received");
  run.screenshots->LogMissed();

  run.tracker.Observe(engine);
  RunReport report;
  report.frames = run.times.frames;
  ReadWorld(engine, report);
  report.beltMostCars = run.beltWatch.MostCars();
  report.beltMostAboveRails = run.beltWatch.MostAboveRails();
  report.beltMostInTopBar = run.beltWatch.MostInTopBar();
  report.beltHighestCar = run.beltWatch.HighestCar();
  report.beltLongestOnEnd = run.beltWatch.LongestOnEnd();
  ReadCounts(run.tracker, run.bot ? &*run.bot : nullptr, report);
  engine.Quit();
  const size_t unsaved = engine.Prefs().PendingCount();
  report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
  report.simulatedSeconds = engine.GetTime().Now();
  report.droppedSeconds = engine.GetTime().DroppedSeconds();
  ReadProgress(report);
  ReadCarProgress(engine, *run.tuning, report);
  report.taps = run.presses;
  if (run.demoKit != nullptr) report.interstitials = run.demoKit->Record().interstitialTimes;
  report.frameMsP50 = Percentile(run.times.frameMs, 0.50);
  report.frameMsP99 = Percentile(run.times.frameMs, 0.99);
  const bool reportWritten = PrintReport(report, run.options);
  if (unsaved > 0) {
    std::cerr << "beltdrop: the progress of this run could not be saved to "
              << StoreFile(run.profileDir).string() << " (" << unsaved
              << " change(s) lost; the log says why)\n";
    return 1;
  }
  if (!reportWritten) {
    std::cerr << "beltdrop: cannot write the report to " << run.options.report->string() << "\n";
    return 1;
  }
  return 0;
}

// The run whose frames play; read by `CurrentRunState`.
std::weak_ptr<GameSession> currentRun;

}  // namespace

std::string CurrentRunState() {
  std::shared_ptr<GameSession> run = currentRun.lock();
  if (!run || !run->engine) return "{}";
  RunReport report;
  report.frames = run->times.frames;
  ReadWorld(*run->engine, report);
  ReadProgress(report);
  nlohmann::ordered_json json;
  json["frames"] = report.frames;
  json["coins"] = report.coins;
  json["level"] = report.level;
  json["barFill"] = report.barFill;
  json["carsOnBelts"] = report.carsOnBelts;
  json["blasts"] = report.blasts;
  json["carsSpawned"] = report.carsSpawned;
  json["carsFallen"] = report.carsFallen;
  if (Scene* scene = run->engine->ActiveScene()) {
    const ScreenTargets targets = FindScreenTargets(*scene);
    json["screen"] = {targets.screen.x, targets.screen.y};
    auto point = [&json](const char* name, const std::optional<glm::vec2>& at) {
      if (at) json[name] = {at->x, at->y};
    };
    point("firstCarBuy", targets.firstCarBuy);
    point("levelUp", targets.levelUp);
    point("claim", targets.claim);
    point("welcomeClaim", targets.welcomeClaim);
    point("video", targets.video);
    point("advertClaim", targets.advertClaim);
    json["advert"] = targets.advert;
    json["cars"] = nlohmann::ordered_json::array();
    for (glm::vec2 car : targets.cars) json["cars"].push_back({car.x, car.y});
  }
  return json.dump();
}

#if defined(__EMSCRIPTEN__)
// The page's tests read the playing run's progress through this (see `CurrentRunState`); the
// text stays valid until the next call.
extern "C" __attribute__((used)) const char* BeltdropState() {
  static std::string state;
  state = CurrentRunState();
  return state.c_str();
}
#endif

int RunGame(const CommandLine& options) {
  auto started = StartRun(options);
  if (!started) return started.error();
  std::shared_ptr<GameSession> run = std::move(*started);
  currentRun = run;
  const auto beforeFrame = [raw = run.get()] { raw->BeforeFrame(); };
  if (run->window) {
#if defined(__EMSCRIPTEN__)
    // The page's animation frames: this returns at once, and the loop (kept by the session,
    // which the finishing step keeps) runs the frames later. A hidden page pauses at once.
    auto loop = std::make_unique<BrowserLoop>();
    loop->OnPageHidden([raw = run.get()](bool hidden) { raw->window->SetBackground(*raw->engine, hidden); });
    run->loop = std::move(loop);
#else
    Engine& engine = *run->engine;
    run->loop = std::make_unique<PacedLoop>([&engine] { return engine.GetTime().TargetFrameRate(); });
#endif
    auto exitCode = std::make_shared<int>(0);
    RunWindowLoop(*run->engine, *run->window, *run->loop, options.seconds.value_or(0.0), beforeFrame,
                  quitSignal, run->times, [run, exitCode] { *exitCode = FinishRun(*run); });
    return *exitCode;
  }
  RunHeadlessLoop(*run->engine, options.seconds.value_or(CommandLine::kDefaultHeadlessSeconds), beforeFrame,
                  run->times);
  return FinishRun(*run);
}

}  // namespace bd
