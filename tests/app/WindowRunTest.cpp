#include "app/WindowRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameRun.h"
#include "platform/Log.h"
#include "platform/SdlWindow.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Sets an environment variable for the test and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name(name) {
    if (const char* old = std::getenv(name)) previous = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (previous) {
      setenv(name, previous->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name;
  std::optional<std::string> previous;
};

// Width and height from a PNG's header, or nothing when the file is not a PNG.
std::optional<glm::ivec2> PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
  const std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(signature.begin(), signature.end(), header.begin())) return std::nullopt;
  if (std::string(header.begin() + 12, header.begin() + 16) != "IHDR") return std::nullopt;
  auto big = [&](size_t at) {
    return static_cast<int>((header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) |
                            header[at + 3]);
  };
  return glm::ivec2(big(16), big(20));
}

nlohmann::json RunAndReadReport(const CommandLine& options, int& exitCode) {
  testing::internal::CaptureStdout();
  exitCode = RunGame(options);
  return nlohmann::json::parse(testing::internal::GetCapturedStdout(), nullptr, false);
}

class WindowRun : public testing::Test {
 protected:
  // The offscreen driver gives a GL context without a display; the dummy audio driver keeps
  // the test quiet on a machine with speakers.
  ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
  ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
  test::TempDir dir;

  CommandLine Options() const {
    CommandLine options;
    options.seed = 3;
    options.culture = "en-US";
    options.profile = dir / "profile";
    return options;
  }
};

TEST_F(WindowRun, RunsTheWindowForItsSecondsAndSavesTheScreenshotAtTheWindowSize) {
  const glm::ivec2 size(270, 480);
  if (SdlWindow::Open(WindowOptions{.size = size}) == nullptr)
    GTEST_SKIP() << "no window under SDL's offscreen driver";

  CommandLine options = Options();
  options.seconds = 1.0;
  options.window = size;
  options.screenshots = {{0.5, dir / "shots" / "shot.png"}};
  int exitCode = -1;
  nlohmann::json report = RunAndReadReport(options, exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_FALSE(report.is_discarded());

  std::optional<glm::ivec2> png = PngSize(dir / "shots" / "shot.png");
  ASSERT_TRUE(png.has_value()) << "no PNG written";
  EXPECT_EQ(*png, size);
  // Frames of real time: a second of game takes about a second, however fast the machine.
  EXPECT_GE(report["simulatedSeconds"].get<double>(), 1.0 - 1e-6);
  EXPECT_GE(report["wallSeconds"].get<double>(), 0.9);
  EXPECT_GT(report["frames"].get<int>(), 0);
  // The run ended through the quit path: the store is on disk.
  EXPECT_TRUE(std::filesystem::exists(dir / "profile" / "prefs.db"));
}

TEST_F(WindowRun, HeadlessScreenshotsAreLoggedAsNotTaken) {
  LogCapture log;
  CommandLine options = Options();
  options.headless = true;
  options.seconds = 0.5;
  options.screenshots = {{0.25, dir / "early.png"}, {5.0, dir / "late.png"}};
  int exitCode = -1;
  nlohmann::json report = RunAndReadReport(options, exitCode);
  ASSERT_EQ(exitCode, 0);
  EXPECT_EQ(report["frames"], 30);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no renderer")) << "headless runs cannot draw";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "late.png")) << "a time after the end is reported";
  EXPECT_FALSE(std::filesystem::exists(dir / "early.png"));
}

}  // namespace
}  // namespace bd
