#pragma once

#include <filesystem>

#include "boot/Tuning.h"

namespace bd {

class Engine;
class Scene;

/// Names of the scenes the game registers. The application loads the boot scene first; it
/// loads the Main scene.
inline constexpr const char* kMainSceneName = "Main";
inline constexpr const char* kBootSceneName = "Boot";
/// The team match mode's scene, loaded instead of the boot scene by `--scene match`.
inline constexpr const char* kMatchSceneName = "Match";

/// Settings of a run that the scenes use, from the command line.
struct GameSettings {
  /// Folder of the screenshot key's files (the application passes <profile>/screenshots);
  /// empty keeps the tool's own default, a "screenshots" folder in the working folder.
  std::filesystem::path screenshotDir;
  /// One-time hints for the first steps (buy a car, tap a car, level up); off for clean
  /// pictures and tests.
  bool hints = true;
};

/// Creates the application-lifetime assets the Main scene refers to (event assets, car
/// models, sound clips) and registers the boot and Main scene builders with the engine.
void RegisterGameScenes(Engine& engine, const Tuning& tuning, const GameSettings& settings = {});

/// Builds the boot scene: the loader that sets the frame rate and loads the Main scene, and
/// a title screen shown meanwhile.
void BuildBootScene(Scene& scene);

/// Builds the Main scene: the wallet, the level progression and its bar, the game screen
/// (coin counter, treadmill arrows, lock panel), sound and A/B flags, the treadmill world,
/// the developer tools and the event wiring between them.
void BuildMainScene(Scene& scene, const Tuning& tuning, const GameSettings& settings = {});

}  // namespace bd
