#include "app/WindowRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameRun.h"
#include "engine/base/Log.h"
#include "engine/window/FramePacer.h"
#include "engine/window/SdlWindow.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Runs `body` in a child process and returns its exit code (128 + signal when it was
// killed). The window path runs there as it does in the real program, so SDL's global state,
// the environment it needs and the GL driver's own unfreed memory stay out of this process.
int RunInChild(const std::function<int()>& body) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);  // no exit handlers: neither the test runner's nor the leak checker's run here
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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

nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

class WindowRun : public testing::Test {
 protected:
  static constexpr int kNoWindow = 77;
  test::TempDir dir;

  CommandLine Options() const {
    CommandLine options;
    options.seed = 3;
    options.culture = "en-US";
    options.profile = dir / "profile";
    options.report = dir / "report.json";
    return options;
  }
};

TEST_F(WindowRun, RunsTheWindowForItsSecondsAndSavesTheScreenshotAtTheWindowSize) {
  const glm::ivec2 size(270, 480);
  CommandLine options = Options();
  options.seconds = 1.0;
  options.window = size;
  options.screenshots = {{0.5, dir / "shots" / "shot.png"}};
  const int exitCode = RunInChild([&] {
    // The offscreen driver gives a GL context without a display; the dummy audio driver keeps
    // the test quiet on a machine with speakers.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SdlWindow::Open(WindowOptions{.size = size}) == nullptr) return kNoWindow;
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 98;  // the report is read from its file
    return RunGame(options);
  });
  if (exitCode == kNoWindow) GTEST_SKIP() << "no window under SDL's offscreen driver";
  ASSERT_EQ(exitCode, 0);
  nlohmann::json report = ReadJson(dir / "report.json");
  ASSERT_FALSE(report.is_discarded());

  std::optional<glm::ivec2> png = PngSize(dir / "shots" / "shot.png");
  ASSERT_TRUE(png.has_value()) << "no PNG written";
  EXPECT_EQ(*png, size);
  // Frames of real time: a second of game takes about a second, however fast the machine,
  // less what the cap on steps per frame left out when frames came too slowly. The first frame
  // has nothing before it to measure and counts one slot of the frame rate, so the game clock
  // may lead the wall clock by that slot, never by more.
  const double gameSeconds = report["simulatedSeconds"].get<double>();
  const double dropped = report["droppedSeconds"].get<double>();
  const double firstFrameSeconds = 1.0 / FramePacer::kDefaultFrameRate;
  EXPECT_GE(gameSeconds + dropped, 1.0 - 1e-6);
  EXPECT_LE(gameSeconds, report["wallSeconds"].get<double>() + firstFrameSeconds + 1e-6);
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
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunGame(options), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadJson(dir / "report.json")["frames"], 30);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no renderer")) << "headless runs cannot draw";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "late.png")) << "a time after the end is reported";
  EXPECT_FALSE(std::filesystem::exists(dir / "early.png"));
}

}  // namespace
}  // namespace bd
