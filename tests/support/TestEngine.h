#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Engine.h"

namespace bd::test {

/// A headless engine for tests: in-memory store (unless given one), null audio and haptics,
/// no publisher kit (unless given one), seed 1, and a scene named "Test" already loaded.
class TestEngine {
 public:
  explicit TestEngine(EngineServices services = {});

  Engine& engine() { return *owned; }
  Scene& scene() { return *owned->ActiveScene(); }
  Engine* operator->() { return owned.get(); }

  /// Builds objects in a build scope, so they wake together once `build` returns.
  void Build(const std::function<void(Scene&)>& build);
  /// Runs `frames` frames of `seconds` each (default 1/60 s).
  void Step(int frames = 1, float seconds = 1.0f / 60.0f);
  /// Runs frames of 1/60 s until `seconds` of game time have passed.
  void StepSeconds(float seconds);

 private:
  std::unique_ptr<Engine> owned;
};

/// A fresh folder under the system temp dir, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return dir; }
  std::filesystem::path operator/(const std::string& name) const { return dir / name; }

 private:
  std::filesystem::path dir;
};

}  // namespace bd::test
