#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Engine.h"

namespace bd::test {

/// A headless engine for tests: in-memory store (unless given one), null audio and haptics,
/// no publisher kit (unless given one), seed 1 (unless given one), and a scene named "Test"
/// already loaded.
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

  /// A finger at screen point `at`, each followed by one frame: down, moved, up.
  void Press(glm::vec2 at);
  void MoveTo(glm::vec2 at);
  void Release(glm::vec2 at);
  /// Press then Release at `at`: two frames.
  void Tap(glm::vec2 at);

 private:
  std::unique_ptr<Engine> owned;
};

/// Callbacks as "label.Callback" lines in the order they happened. Declare it before the
/// engine whose components write to it, so it outlives them.
class CallLog {
 public:
  void Add(std::string line);
  /// Drops lines of this callback from now on ("FixedUpdate"), for tests that do not care.
  void Ignore(std::string callback) { ignored.push_back(std::move(callback)); }
  const std::vector<std::string>& Lines() const { return lines; }
  /// The lines so far; the log is empty afterwards.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  /// Number of lines equal to `line`.
  int Count(std::string_view line) const;
  /// The lines that start with "label.", in order.
  std::vector<std::string> Of(std::string_view label) const;
  void Clear() { lines.clear(); }

 private:
  std::vector<std::string> lines;
  std::vector<std::string> ignored;
};

/// A component that writes every callback it receives to a `CallLog` ("a.Update",
/// "a.OnApplicationPause(true)", "a.~" when its memory is freed) and then runs the action
/// set for that callback, so a test can act from inside any point of the frame.
class Recorder : public Component {
 public:
  enum class Hook { Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy, kCount };

  Recorder(CallLog& log, std::string label) : log(log), label(std::move(label)) {}
  ~Recorder() override;

  /// Runs `action` after logging `hook`, every time it is called.
  void On(Hook hook, std::function<void()> action) { actions[static_cast<size_t>(hook)] = std::move(action); }
  const std::string& Label() const { return label; }

  void Awake() override { Record(Hook::Awake, "Awake"); }
  void OnEnable() override { Record(Hook::OnEnable, "OnEnable"); }
  void Start() override { Record(Hook::Start, "Start"); }
  void FixedUpdate() override { Record(Hook::FixedUpdate, "FixedUpdate"); }
  void Update() override { Record(Hook::Update, "Update"); }
  void LateUpdate() override { Record(Hook::LateUpdate, "LateUpdate"); }
  void OnDisable() override { Record(Hook::OnDisable, "OnDisable"); }
  void OnDestroy() override { Record(Hook::OnDestroy, "OnDestroy"); }
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override { log.Add(label + ".OnApplicationQuit"); }

 private:
  void Record(Hook hook, std::string_view callback);

  CallLog& log;
  std::string label;
  std::array<std::function<void()>, static_cast<size_t>(Hook::kCount)> actions;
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
