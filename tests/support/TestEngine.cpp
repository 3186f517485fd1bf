#include "support/TestEngine.h"

#include <atomic>
#include <cmath>
#include <random>

#include <unistd.h>

namespace bd::test {

TestEngine::TestEngine(EngineServices services) {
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
  int frames = static_cast<int>(std::ceil(seconds * 60.0f - 1e-3f));
  Step(frames);
}

TempDir::TempDir() {
  static std::atomic<int> counter = 0;
  dir = std::filesystem::temp_directory_path() /
        ("beltdrop-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace bd::test
