#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Grants.h"

namespace bd {

/// What the player asked for on the command line.
struct CommandLine {
  bool headless = false;
  double seconds = 60.0;  // headless: simulated seconds to run
  std::optional<uint64_t> seed;
  std::optional<std::filesystem::path> profile;
  std::optional<std::string> culture;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> tuning;
  std::vector<Grant> grants;                   // preference values written before the scene loads
  std::optional<std::filesystem::path> input;  // scripted taps
  bool autoplay = false;                       // a bot taps the cars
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

}  // namespace bd
