/*
 * Turns the program's arguments into a set of options, a help text or an error message with its
 * exit code. The options are first declared to CLI11, bound to local texts or straight to the
 * result. Parsing then fills them, and the texts are converted and checked one after another by
 * the small parsers at the top. The first failure ends the work and returns no options, so a
 * half-filled set does not reach the caller.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

namespace bd {
namespace {

// The whole of `text` as a number of type T, or nothing (no sign, spaces or trailing text).
template <class T>
std::optional<T> WholeNumber(std::string_view text) {
  T value{};
  // from_chars takes a leading minus for signed and floating types, so signs are turned away
  // before it runs.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for T comes back as an error instead of wrapping, and the end check catches
  // leftovers: "12x" stops after 12 and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal number of seconds from 0 to `CommandLine::kMaxSeconds` (no NaN, infinity,
// hexadecimal or trailing text).
std::optional<double> Seconds(std::string_view text) {
  std::optional<double> seconds = WholeNumber<double>(text);
  // from_chars reads "nan" and "inf" as doubles, and NaN would pass the upper limit because
  // comparisons with it are false. The lower limit needs no test, as a leading minus has already
  // been refused.
  if (!seconds || !std::isfinite(*seconds) || *seconds > CommandLine::kMaxSeconds) return std::nullopt;
  return *seconds + 0.0;  // -0 reads as 0
}

}  // namespace

std::expected<glm::ivec2, std::string> ParseWindowSize(std::string_view text) {
  // Built up front because the missing separator, a bad number and a side out of range share this
  // message.
  const std::string bad =
      fmt::format("--window: '{}' is not WIDTHxHEIGHT with each side {} to {} (for example 540x960)", text,
                  CommandLine::kMinWindowSide, CommandLine::kMaxWindowSide);
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::unexpected(bad);
  // The split is at the first x, so "540x960x2" leaves "960x2" for the height, which is not a
  // whole number. "540x" leaves an empty text and fails the same way.
  std::optional<int> width = WholeNumber<int>(text.substr(0, x));
  std::optional<int> height = WholeNumber<int>(text.substr(x + 1));
  if (!width || !height) return std::unexpected(bad);
  // Both limits are inclusive: 16 and 16384 pass, 15 and 16385 do not.
  for (int side : {*width, *height})
    if (side < CommandLine::kMinWindowSide || side > CommandLine::kMaxWindowSide) return std::unexpected(bad);
  return glm::ivec2(*width, *height);
}

std::expected<ScreenshotAt, std::string> ParseScreenshotAt(std::string_view text) {
  // Only the first colon separates, so "2.5:a:b.png" gives 2.5 seconds and the path "a:b.png".
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return std::unexpected(
        fmt::format("--screenshot-at: '{}' is not SECONDS:PATH (for example 2.5:shot.png)", text));
  std::optional<double> seconds = Seconds(text.substr(0, colon));
  if (!seconds)
    return std::unexpected(
        fmt::format("--screenshot-at: '{}' does not start with a number of seconds from 0 to {}", text,
                    CommandLine::kMaxSeconds));
  const std::string_view file = text.substr(colon + 1);
  if (file.empty()) return std::unexpected(fmt::format("--screenshot-at: '{}' names no file", text));
  return ScreenshotAt{*seconds, std::filesystem::path(file)};
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CLI::App app{"Beltdrop: toy cars on five conveyor belts; tap them into the drop for their coins.",
               "beltdrop"};
  CommandLine options;
  std::string profile, culture, report, tuning, input, window;
  std::vector<std::string> grants, screenshots;
  std::string screenshotDir;
  // Numbers are read as text and checked here: the library's own conversion lets NaN through
  // a range check and wraps or clamps seeds that do not fit.
  std::string seed, seconds, adGrace, adInterval;
  // The flag is worded as a negative and is turned round into `hints` after parsing.
  bool noHints = false;
  const std::map<std::string, AdsMode> adsModes{{"demo", AdsMode::Demo},
                                                {"none", AdsMode::None},
                                                {"success", AdsMode::Success},
                                                {"fail", AdsMode::Fail}};
  const std::map<std::string, StartScene> scenes{{"main", StartScene::Main}, {"match", StartScene::Match}};

  app.add_flag("--headless", options.headless, "Run without a window, as happens when there is no display");
  // The option's handle is kept to ask later whether it was given. The text alone can't tell an
  // absent option from an empty value.
  auto* secondsOption =
      app.add_option("--seconds", seconds,
                     "Simulated seconds to run (headless default 60; a window runs until closed, as with 0)");
  auto* seedOption = app.add_option("--seed", seed, "Seed of the shared random generator (repeatable runs)");
  auto* profileOption = app.add_option(
      "--profile", profile, "Profile folder for the save file and the log (overrides BELTDROP_PROFILE)");
  auto* cultureOption =
      app.add_option("--culture", culture, "Number format culture, for example de-DE or en-US");
  auto* reportOption = app.add_option("--report", report, "Also write the JSON report to this file");
  auto* tuningOption =
      app.add_option("--tuning", tuning, "Design-time values file (default assets/tuning.json)");
  app.add_option("--grant", grants, "KEY=VALUE: write a saved value before the game starts (repeatable)");
  auto* inputOption = app.add_option("--input", input, "A script of taps ('<seconds> tap <x> <y>' lines)");
  app.add_flag("--autoplay", options.autoplay, "A bot plays through the same taps a player makes");
  auto* windowOption = app.add_option("--window", window, "Window size WIDTHxHEIGHT (default 540x960)");
  app.add_option(
      "--screenshot-at", screenshots,
      "SECONDS:PATH: save the picture at that simulated time as a PNG (repeatable; needs the window)");
  auto* screenshotDirOption =
      app.add_option("--screenshot-dir", screenshotDir,
                     "Folder of the screenshot key's pictures (default: screenshots in the profile)");
  // The transformer swaps the word for its enum value before conversion, ignoring case, so "FAIL"
  // selects Fail. An unknown word makes the parse throw and ends in the error branch below.
  app.add_option("--ads", options.ads,
                 "Publisher kit: demo (on-screen videos, the default), none, success or fail (every "
                 "rewarded video answers so)")
      ->transform(CLI::CheckedTransformer(adsModes, CLI::ignore_case));
  auto* adGraceOption =
      app.add_option("--ad-grace", adGrace,
                     "Demo kit: real seconds at the start of a session without interstitials (default 180)");
  auto* adIntervalOption = app.add_option(
      "--ad-interval", adInterval, "Demo kit: least real seconds between two interstitials (default 90)");
  app.add_flag("--no-hints", noHints, "No hints for the first steps (clean pictures and tests)");
  app.add_flag(
      "--refill-belts", options.refillBelts,
      "Measurements: each belt keeps the most cars it held, a car that falls made again at its far end");
  double economyHours = 0.0;
  std::string economyOut;
  EconomyPlayer economyPlayer = EconomyPlayer::Active;
  const std::map<std::string, EconomyPlayer> players{{"active", EconomyPlayer::Active},
                                                     {"returning", EconomyPlayer::Returning}};
  // The range check runs inside the parse, so hours outside 0.01 to 10000 are reported as a parse
  // error, not through `refuse`.
  auto* economyOption =
      app.add_option(
             "--economy", economyHours,
             "Run the economy model for HOURS of wall time (no physics) and write its CSV and picture")
          ->check(CLI::Range(0.01, 10000.0));
  auto* playerOption = app.add_option("--player", economyPlayer,
                                      "The economy model's player: active or returning (default: both)")
                           ->transform(CLI::CheckedTransformer(players, CLI::ignore_case));
  auto* outOption =
      app.add_option("--out", economyOut, "Folder of the economy model's CSV and picture (default economy)");
  app.add_option("--scene", options.scene,
                 "What to play: main (the idle game, default) or match (team match)")
      ->transform(CLI::CheckedTransformer(scenes, CLI::ignore_case));

  // CLI11's vector overload reads its arguments from the back. {"beltdrop", "--seed", "7"} becomes
  // {"7", "--seed", "beltdrop"}, and dropping the last entry removes the program name. The guard
  // is needed because pop_back on an empty vector is undefined.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  if (!reversed.empty()) reversed.pop_back();  // the program name
  try {
    // The help request derives from ParseError, so its handler has to come first; otherwise asking
    // for help would end as an error with code 2.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, app.help(), 0};
  } catch (const CLI::ParseError& error) {
    return {std::nullopt, std::string("beltdrop: ") + error.what() + "\nRun with --help for the options.\n",
            2};
  }
  // Gives the checks after parsing the same message shape and exit code as the library's own
  // errors.
  auto refuse = [](const std::string& message) {
    return CommandLineResult{std::nullopt, "beltdrop: " + message + "\nRun with --help for the options.\n",
                             2};
  };
  // An option handle tests true when the option was present on the command line. Absent ones keep
  // the unset value, which for the seconds means something other than 0 in a headless run.
  if (*secondsOption) {
    options.seconds = Seconds(seconds);
    if (!options.seconds)
      return refuse(fmt::format("--seconds: '{}' is not a number of seconds from 0 to {}", seconds,
                                CommandLine::kMaxSeconds));
  }
  if (*seedOption) {
    // 18446744073709551615 is accepted, while one more is out of range and -1 is refused for its
    // sign, so a seed is used exactly as typed.
    options.seed = WholeNumber<uint64_t>(seed);
    if (!options.seed)
      return refuse(fmt::format("--seed: '{}' is not a whole number from 0 to {}", seed,
                                std::numeric_limits<uint64_t>::max()));
  }
  // The tuples hold pointers to text and target, so both advert timings go through one check and
  // write straight into the options. An unset target after the conversion means the text was bad.
  for (auto [option, text, target, name] :
       {std::tuple{adGraceOption, &adGrace, &options.adGraceSeconds, "--ad-grace"},
        std::tuple{adIntervalOption, &adInterval, &options.adIntervalSeconds, "--ad-interval"}}) {
    if (!*option) continue;
    *target = Seconds(*text);
    if (!*target)
      return refuse(fmt::format("{}: '{}' is not a number of seconds from 0 to {}", name, *text,
                                CommandLine::kMaxSeconds));
  }
  options.hints = !noHints;
  if (*profileOption) options.profile = profile;
  if (*cultureOption) options.culture = culture;
  if (*reportOption) options.report = report;
  if (*tuningOption) options.tuning = tuning;
  if (*inputOption) options.input = input;
  if (*economyOption) options.economyHours = economyHours;
  if (*playerOption) options.economyPlayer = economyPlayer;
  if (*outOption) {
    // An option given with an empty text would otherwise replace the default folder with an empty
    // path.
    if (economyOut.empty()) return refuse("--out needs a folder");
    options.economyOut = economyOut;
  }
  // These two only shape the economy model, so giving them alone is an error and not silently
  // ignored.
  if ((*playerOption || *outOption) && !*economyOption) return refuse("--player and --out go with --economy");
  if (*screenshotDirOption) {
    if (screenshotDir.empty()) return refuse("--screenshot-dir needs a folder");
    options.screenshotDir = screenshotDir;
  }
  if (*windowOption) {
    auto size = ParseWindowSize(window);
    if (!size) return refuse(size.error());
    options.window = *size;
  }
  // Stops at the first bad entry. Good ones are appended in the order given, which is not
  // necessarily the order of their times.
  for (const std::string& text : screenshots) {
    auto shot = ParseScreenshotAt(text);
    if (!shot) return refuse(shot.error());
    options.screenshots.push_back(*shot);
  }
  for (const std::string& text : grants) {
    auto grant = ParseGrant(text);
    if (!grant) return refuse(grant.error());
    options.grants.push_back(*grant);
  }
  // Options present with an empty output and code 0 tell the caller to go on with the run.
  return {options, {}, 0};
}

}  // namespace bd
