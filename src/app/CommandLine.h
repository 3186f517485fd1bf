#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "app/EconomyModel.h"
#include "app/Grants.h"

namespace bd {

/// A picture to save during the run (`--screenshot-at SECONDS:PATH`).
struct ScreenshotAt {
  double seconds = 0.0;  // simulated seconds from the start, >= 0
  std::filesystem::path file;
};

/// Which publisher kit the run uses (`--ads`): the demo kit with its on-screen video and
/// interstitial overlays, no kit at all, or a scripted kit that answers every rewarded video
/// with success or with failure (for tests and headless runs).
enum class AdsMode { Demo, None, Success, Fail };

/// The scene a run plays (`--scene`): the idle game, or the team match mode.
enum class StartScene { Main, Match };

/// What the player asked for on the command line.
struct CommandLine {
  /// Headless runs their default length, in simulated seconds.
  static constexpr double kDefaultHeadlessSeconds = 60.0;
  /// Smallest and largest window side accepted by `--window`.
  static constexpr int kMinWindowSide = 16;
  static constexpr int kMaxWindowSide = 16384;
  /// Largest number of simulated seconds `--seconds` and `--screenshot-at` accept.
  static constexpr double kMaxSeconds = 1.0e7;

  bool headless = false;
  /// Simulated seconds to run. Unset: headless runs `kDefaultHeadlessSeconds`, a window runs
  /// until it is closed (as does 0).
  std::optional<double> seconds;
  std::optional<uint64_t> seed;
  std::optional<std::filesystem::path> profile;
  std::optional<std::string> culture;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> tuning;
  std::vector<Grant> grants;                           // preference values written before the scene loads
  std::optional<std::filesystem::path> input;          // scripted taps
  bool autoplay = false;                               // a bot taps the cars
  std::optional<std::filesystem::path> screenshotDir;  // the screenshot key's folder
  glm::ivec2 window{540, 960};                         // window size in screen coordinates
  std::vector<ScreenshotAt> screenshots;               // in the order given
  AdsMode ads = AdsMode::Demo;                         // the publisher kit of the run
  StartScene scene = StartScene::Main;                 // what the run plays
  std::optional<double> adGraceSeconds;                // demo kit: no interstitial this early in a session
  std::optional<double> adIntervalSeconds;             // demo kit: least real time between two interstitials
  bool hints = true;                                   // the first steps' one-time hints (--no-hints: none)
  bool refillBelts = false;                            // a car that falls is made again at its belt's far end
  /// `--economy HOURS`: run the economy model for that many hours instead of the game.
  std::optional<double> economyHours;
  /// The model's player (`--player`); unset: both.
  std::optional<EconomyPlayer> economyPlayer;
  std::filesystem::path economyOut = "economy";  // `--out DIR`: the model's CSV and picture
};

/// The outcome of parsing: options, or help text to print with exit code 0, or an error
/// message to print with exit code 2.
struct CommandLineResult {
  std::optional<CommandLine> options;
  std::string output;
  int exitCode = 0;
};

/// Parses argv. Never throws.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

/// "WIDTHxHEIGHT" (for example "540x960"), each side within the window limits; the error
/// says what is wrong.
std::expected<glm::ivec2, std::string> ParseWindowSize(std::string_view text);
/// "SECONDS:PATH" (for example "2.5:shots/a.png"): a finite, non-negative number of
/// seconds, then a non-empty path (which may itself hold colons).
std::expected<ScreenshotAt, std::string> ParseScreenshotAt(std::string_view text);

}  // namespace bd
