/*
 * Gives tests a small engine with an empty scene, plus helpers to step it and to observe it. Each
 * pointer helper feeds one input event and then runs a frame, so the engine handles it before the
 * next event arrives. Recorder components write their callbacks to a shared CallLog and may then
 * run a test's action, which lets tests check callback order.
 */
#include "support/TestEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

#include <unistd.h>

namespace bd::test {

TestEngine::TestEngine(EngineServices services) {
  // Seed 0 counts as not given, so a test cannot run with it.
  if (services.seed == 0) services.seed = 1;
  owned = std::make_unique<Engine>(std::move(services));
  owned->Scenes().Register("Test", [](Scene&) {});
  owned->Scenes().Load("Test");
}

void TestEngine::Build(const std::function<void(Scene&)>& build) {
  Scene::BuildScope scope(scene());
  build(scene());
}

void TestEngine::Step(int frames, float seconds) {
  for (int i = 0; i < frames; ++i) owned->RunFrame(seconds);
}

void TestEngine::StepSeconds(float seconds) {
  // Rounds up to whole frames, with a small allowance so float error cannot add one: 0.5 s gives
  // 29.999 and runs 30 frames, 0.51 s gives about 30.6 and runs 31.
  int frames = static_cast<int>(std::ceil(seconds * 60.0f - 1e-3f));
  Step(frames);
}

void TestEngine::Press(glm::vec2 at) {
  owned->GetInput().FeedPointerDown(at);
  Step();
}

void TestEngine::MoveTo(glm::vec2 at) {
  owned->GetInput().FeedPointerMove(at);
  Step();
}

void TestEngine::Release(glm::vec2 at) {
  owned->GetInput().FeedPointerUp(at);
  Step();
}

void TestEngine::Tap(glm::vec2 at) {
  Press(at);
  Release(at);
}

void CallLog::Add(std::string line) {
  // The dot must come right before the name, so ignoring "Update" drops "a.Update" but keeps
  // "a.FixedUpdate".
  for (const std::string& callback : ignored) {
    std::string_view view = line;
    if (view.size() > callback.size() && view.ends_with(callback) &&
        view[view.size() - callback.size() - 1] == '.')
      return;
  }
  lines.push_back(std::move(line));
}

int CallLog::Count(std::string_view line) const {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> CallLog::Of(std::string_view label) const {
  std::vector<std::string> found;
  // Checking for the dot keeps label "a" from matching "ab.Update".
  for (const std::string& line : lines)
    if (line.size() > label.size() && line.starts_with(label) && line[label.size()] == '.')
      found.push_back(line);
  return found;
}

Recorder::~Recorder() { log.Add(label + ".~"); }

void Recorder::OnApplicationPause(bool paused) {
  log.Add(label + ".OnApplicationPause(" + (paused ? "true" : "false") + ")");
}

void Recorder::OnApplicationFocus(bool focused) {
  log.Add(label + ".OnApplicationFocus(" + (focused ? "true" : "false") + ")");
}

void Recorder::Record(Hook hook, std::string_view callback) {
  log.Add(label + "." + std::string(callback));
  // Copy first: the action may replace itself or destroy this component's object.
  std::function<void()> action = actions[static_cast<size_t>(hook)];
  if (action) action();
}

TempDir::TempDir() {
  static std::atomic<int> counter = 0;
  // Process id, counter and random number together keep folders apart between parallel test
  // programs and within one.
  dir = std::filesystem::temp_directory_path() /
        ("beltdrop-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
}

TempDir::~TempDir() {
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace bd::test
