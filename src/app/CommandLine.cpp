#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

namespace bd {

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CLI::App app{"Beltdrop: toy cars on five conveyor belts; tap them into the drop for their coins.",
               "beltdrop"};
  CommandLine options;
  std::string profile, culture, report, tuning, input;
  std::vector<std::string> grants;
  uint64_t seed = 0;

  app.add_flag("--headless", options.headless, "Run without a window, print a JSON report at the end");
  app.add_option("--seconds", options.seconds, "Headless: simulated seconds to run (default 60)")
      ->check(CLI::Range(0.0, 1.0e7));
  auto* seedOption = app.add_option("--seed", seed, "Seed of the shared random generator (repeatable runs)");
  auto* profileOption = app.add_option(
      "--profile", profile, "Profile folder for the save file and the log (overrides BELTDROP_PROFILE)");
  auto* cultureOption =
      app.add_option("--culture", culture, "Number format culture, for example de-DE or en-US");
  auto* reportOption = app.add_option("--report", report, "Also write the JSON report to this file");
  auto* tuningOption =
      app.add_option("--tuning", tuning, "Design-time values file (default assets/tuning.json)");
  app.add_option("--grant", grants, "KEY=VALUE: write a saved value before the game starts (repeatable)");
  auto* inputOption =
      app.add_option("--input", input, "Headless: a script of taps ('<seconds> tap <x> <y>' lines)");
  app.add_flag("--autoplay", options.autoplay, "Headless: a bot plays through the same taps a player makes");

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  if (!reversed.empty()) reversed.pop_back();  // the program name
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, app.help(), 0};
  } catch (const CLI::ParseError& error) {
    return {std::nullopt, std::string("beltdrop: ") + error.what() + "\nRun with --help for the options.\n",
            2};
  }
  if (*seedOption) options.seed = seed;
  if (*profileOption) options.profile = profile;
  if (*cultureOption) options.culture = culture;
  if (*reportOption) options.report = report;
  if (*tuningOption) options.tuning = tuning;
  if (*inputOption) options.input = input;
  for (const std::string& text : grants) {
    auto grant = ParseGrant(text);
    if (!grant)
      return {std::nullopt, "beltdrop: " + grant.error() + "\nRun with --help for the options.\n", 2};
    options.grants.push_back(*grant);
  }
  return {options, {}, 0};
}

}  // namespace bd
