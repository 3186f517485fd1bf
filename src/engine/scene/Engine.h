#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Assets.h"
#include "engine/base/Input.h"
#include "engine/base/PublisherKit.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/haptics/Haptics.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/RoutineRunner.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TweenManager.h"
#include "engine/store/PreferenceStore.h"

namespace bd {

/// What an engine is built with. Anything left null gets its null implementation; the
/// publisher kit stays absent when null.
struct EngineServices {
  std::unique_ptr<PreferenceStore> prefs;
  std::unique_ptr<AudioDevice> audioDevice;
  std::unique_ptr<HapticsDevice> hapticsDevice;
  std::unique_ptr<PublisherKit> publisherKit;
  uint64_t seed = 0;
};

/// The application's engine: services, data assets, the loaded scene and the frame loop.
/// One frame runs: time, Start for components that have not started (so none gets a
/// FixedUpdate before its Start), fixed steps (FixedUpdate, then systems), pointer routing,
/// Start again for components made since, Update, routines and delayed calls, tweens,
/// LateUpdate and rendering, then destroyed objects go, a requested scene load happens and
/// the preference store commits.
class Engine {
 public:
  explicit Engine(EngineServices services = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& GetTime() { return time; }
  Random& GetRandom() { return random; }
  Input& GetInput() { return input; }
  Assets& GetAssets() { return assets; }
  PreferenceStore& Prefs() { return *prefs; }
  AudioSystem& Audio() { return audio; }
  bd::Haptics& Haptics() { return haptics; }
  /// The publisher's kit, or null when absent.
  PublisherKit* Kit() { return publisherKit.get(); }
  RoutineRunner& Routines() { return routines; }
  TweenManager& Tweens() { return tweens; }
  SceneManager& Scenes() { return scenes; }
  /// The loaded scene, or null before the first load.
  Scene* ActiveScene() { return scenes.Active(); }

  /// Adds a frame-loop subsystem; systems run in the order added.
  EngineSystem& AddSystem(std::unique_ptr<EngineSystem> system);
  /// The first system of type T, or null.
  template <class T>
  T* FindSystem() const {
    for (const auto& system : systems)
      if (auto* found = dynamic_cast<T*>(system.get())) return found;
    return nullptr;
  }

  /// Asks for the next drawn frame to be saved as a PNG at `file`. Without a renderer the
  /// request is dropped with a log line at the end of the frame.
  void RequestScreenshot(std::filesystem::path file) { screenshotRequests.push_back(std::move(file)); }
  /// Engine only (renderers): the screenshots asked for since the last call.
  std::vector<std::filesystem::path> TakeScreenshotRequestsInternal() {
    return std::exchange(screenshotRequests, {});
  }
  /// Screenshots asked for and not yet taken.
  size_t PendingScreenshots() const { return screenshotRequests.size(); }

  /// Runs one frame of `realSeconds` (capped at a third of a second).
  void RunFrame(float realSeconds);
  /// The most fixed steps one frame runs; 0 (the default) runs every step that is due. A
  /// window sets it so that a slow frame does not owe the next one more physics and slow it
  /// further: under overload the game time then runs slower than the clock
  /// (`Time::DroppedSeconds` says by how much).
  void SetMaxFixedStepsPerFrame(int steps) { maxFixedSteps = std::max(0, steps); }
  int MaxFixedStepsPerFrame() const { return maxFixedSteps; }

  // Application events, delivered to every live component; losing focus, pausing and
  // quitting commit the preference store at once.
  void SetFocus(bool focused);
  void SetPaused(bool paused);
  /// The quit path: OnApplicationQuit everywhere, then the store commits. Runs once.
  void Quit();
  bool HasQuit() const { return quit; }

 private:
  void Broadcast(void (*call)(Component&, bool), bool value);

  Time time;
  Random random;
  Input input;
  Assets assets;
  std::unique_ptr<PreferenceStore> prefs;
  AudioSystem audio;
  bd::Haptics haptics;
  std::unique_ptr<PublisherKit> publisherKit;
  RoutineRunner routines{time};
  TweenManager tweens;
  std::vector<std::unique_ptr<EngineSystem>> systems;
  SceneManager scenes{*this};  // last: scenes unload before the services they use
  std::vector<std::filesystem::path> screenshotRequests;
  double fixedAccumulator = 0.0;
  int maxFixedSteps = 0;
  bool quit = false;
};

}  // namespace bd
