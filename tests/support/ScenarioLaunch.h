#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "boot/MainScene.h"
#include "boot/Tuning.h"
#include "engine/scene/Engine.h"

namespace bd {
class GameObject;
class GlRenderer;
class ScriptedPublisherKit;
}  // namespace bd

namespace bd::test {

/// How a scenario test launches the game.
struct LaunchOptions {
  /// The profile the run reads and writes. It outlives the launch, so a second launch on it is
  /// a restart; null gives the engine a fresh in-memory store of its own.
  PreferenceStore* profile = nullptr;
  uint64_t seed = 5;
  /// The publisher kit; none when null. A `ScriptedPublisherKit` is reachable as `kit`.
  std::unique_ptr<PublisherKit> kit{};
  /// Integer values put in the store before the scene loads (as the command line's grants).
  std::vector<std::pair<std::string, int32_t>> grants{};
  /// Runs once the engine is made, before the scenes are registered (a kit's wiring).
  std::function<void(Engine&)> beforeScenes{};
  /// The tuning the game is built with; the shipped tuning file when empty.
  std::optional<Tuning> tuning{};
  /// The scene loaded at launch.
  std::string scene = kMainSceneName;
  /// Registers the team match scene only, as the match mode's own launch does, instead of
  /// the idle game's scenes and assets (which include the match).
  bool matchOnly = false;
  /// How the game's scenes are built (hints on, as in the game, unless switched off).
  GameSettings settings{};
  /// Non-zero: a `GlRenderer` draws every frame at this framebuffer size into the GL context
  /// current at launch (which must outlive the launch).
  glm::ivec2 framebuffer{0, 0};
  /// Runs after every frame (an offscreen context's Present).
  std::function<void()> afterFrame{};
  /// Frames of 1/60 s run at launch.
  int firstFrames = 1;
};

/// One launch of the real game, headless unless given a framebuffer, with the shipped tuning:
/// the scenario tests' common start and their frame, time and tap helpers. A test's own
/// fixture derives from it for what only that test needs. Quits the game when it goes.
class ScenarioLaunch {
 public:
  explicit ScenarioLaunch(LaunchOptions options = {});
  virtual ~ScenarioLaunch();
  ScenarioLaunch(const ScenarioLaunch&) = delete;
  ScenarioLaunch& operator=(const ScenarioLaunch&) = delete;

  Scene& scene() { return *engine->ActiveScene(); }
  /// The first component of type T in the scene; a test failure when there is none.
  template <class T>
  T& Find() {
    T* found = scene().FindFirst<T>();
    EXPECT_NE(found, nullptr);
    return *found;
  }

  /// Runs `count` frames of 1/60 s.
  void Frames(int count);
  /// Frames until `seconds` of scaled game time have passed, or `frameLimit` frames ran.
  void RunFor(double seconds, int frameLimit = INT_MAX);
  /// A finger at screen point `at` (pixels, origin bottom-left): pressed for one frame,
  /// released the next.
  void Tap(glm::vec2 at);
  /// What a shop card does for a car level of catalogue model `model` (see `BuyCarLevel`).
  void BuyCarLevel(int model);
  /// Where the centre of `object`'s widget is drawn on the screen.
  static glm::vec2 WidgetCentre(const GameObject& object);

  std::unique_ptr<Engine> engine;
  Tuning tuning;
  ScriptedPublisherKit* kit = nullptr;  // the launch's scripted kit, if it has one
  GlRenderer* renderer = nullptr;       // with a framebuffer only

 private:
  std::function<void()> afterFrame;
};

}  // namespace bd::test
