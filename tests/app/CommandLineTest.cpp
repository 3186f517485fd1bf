/*
 * Checks how command line arguments become a CommandLine of settings, or a refusal with a message
 * and an exit code. Parse supplies the program name and hands the rest to ParseCommandLine; the
 * result holds options only when every argument was accepted. Otherwise options is empty, output
 * holds the text to print, and exitCode is 0 for help or 2 for a mistake. The tables of cases pin
 * down the edges of each number format and range, and the tests assert that options is present
 * before they read from it.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bd {
namespace {

// The parser expects the program name as the first element, as in argv. The list is taken by value
// so that it can be inserted here.
CommandLineResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "beltdrop");
  return ParseCommandLine(args);
}

TEST(CommandLine, ReadsEveryOption) {
  CommandLineResult result = Parse({"--headless", "--seconds", "12.5", "--seed", "42", "--profile", "/tmp/p",
                                    "--culture", "de-DE", "--report", "out.json", "--tuning", "t.json"});
  // Stops the test if parsing failed, as reading an empty optional is undefined, and prints the
  // parser's message as the reason.
  ASSERT_TRUE(result.options.has_value()) << result.output;
  const CommandLine& options = *result.options;
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.seconds, 12.5);
  EXPECT_EQ(options.seed, 42u);
  EXPECT_EQ(options.profile, std::filesystem::path("/tmp/p"));
  EXPECT_EQ(options.culture, "de-DE");
  EXPECT_EQ(options.report, std::filesystem::path("out.json"));
  EXPECT_EQ(options.tuning, std::filesystem::path("t.json"));
}

TEST(CommandLine, ChoosesThePublisherKitAndTheScene) {
  struct Case {
    std::vector<std::string> args;
    AdsMode ads;
    StartScene scene;
  };
  // No arguments at all give the demo kit and the main scene. Values are matched without regard to
  // case, and choosing a kit leaves the scene at its default.
  const Case cases[] = {
      {{}, AdsMode::Demo, StartScene::Main},
      {{"--ads", "none"}, AdsMode::None, StartScene::Main},
      {{"--ads", "SUCCESS"}, AdsMode::Success, StartScene::Main},
      {{"--ads", "fail", "--scene", "match"}, AdsMode::Fail, StartScene::Match},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLineResult result = Parse(c.args);
    ASSERT_TRUE(result.options.has_value()) << result.output;
    EXPECT_EQ(result.options->ads, c.ads);
    EXPECT_EQ(result.options->scene, c.scene);
  }
}

TEST(CommandLine, ReadsTheDemoKitsAdvertTimesAndTheHintSwitch) {
  CommandLineResult result = Parse({"--ad-grace", "30", "--ad-interval", "45.5", "--no-hints"});
  ASSERT_TRUE(result.options.has_value()) << result.output;
  EXPECT_EQ(result.options->adGraceSeconds, 30.0);
  EXPECT_EQ(result.options->adIntervalSeconds, 45.5);
  EXPECT_FALSE(result.options->hints);
  CommandLineResult plain = Parse({});
  ASSERT_TRUE(plain.options.has_value());
  EXPECT_FALSE(plain.options->adGraceSeconds.has_value());  // the kit's own defaults
  EXPECT_TRUE(plain.options->hints);
  // Advert times follow the same rule as other durations: negative, not-a-number and non-numeric
  // values are all refused.
  for (const char* bad : {"-1", "nan", "soon"}) EXPECT_EQ(Parse({"--ad-grace", bad}).exitCode, 2) << bad;
}

TEST(CommandLine, DefaultsLeaveOptionalValuesUnset) {
  CommandLineResult result = Parse({});
  ASSERT_TRUE(result.options.has_value());
  EXPECT_FALSE(result.options->headless);
  // Unset is kept apart from any number so that the run itself can choose a length to suit its
  // mode.
  EXPECT_FALSE(result.options->seconds.has_value());  // headless 60 s, a window until closed
  EXPECT_EQ(result.options->window, glm::ivec2(540, 960));
  EXPECT_TRUE(result.options->screenshots.empty());
  EXPECT_FALSE(result.options->seed.has_value());
  EXPECT_FALSE(result.options->profile.has_value());
}

TEST(CommandLine, BadOptionsGiveAMessageAndExitCodeTwo) {
  // NaN compares false with every bound, so a plain range check would let it through; several
  // spellings are tried because common number parsers accept them. 1e400 is beyond the range of a
  // double, and 10000001 is well formed but too long a run. A seed has to fit 64 unsigned bits:
  // 18446744073709551616 is 2 to the power 64, one more than the largest, and must be refused
  // instead of wrapping to 0. Hexadecimal, trailing letters, an empty value, a missing value and a
  // stray word fail too.
  const std::vector<std::vector<std::string>> cases = {{"--bogus"},
                                                       {"--seconds", "abc"},
                                                       {"--seconds", "-1"},
                                                       {"--seconds", "nan"},
                                                       {"--seconds", "-nan"},
                                                       {"--seconds", "NaN"},
                                                       {"--seconds", "inf"},
                                                       {"--seconds", "-infinity"},
                                                       {"--seconds", "1e400"},
                                                       {"--seconds", "10000001"},
                                                       {"--seconds", "0x10"},
                                                       {"--seconds", "5s"},
                                                       {"--seconds", ""},
                                                       {"--seed", "x"},
                                                       {"--seed"},
                                                       {"--seed", "-1"},
                                                       {"--seed", "18446744073709551616"},
                                                       {"--seed", "99999999999999999999"},
                                                       {"--seed", "1e3"},
                                                       {"--seed", "nan"},
                                                       {"--screenshot-at", "1e20:a.png"},
                                                       {"stray"},
                                                       {"--ads", "maybe"},
                                                       {"--scene", "arena"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    CommandLineResult result = Parse(args);
    EXPECT_FALSE(result.options.has_value());
    EXPECT_EQ(result.exitCode, 2);
    // Each kind of mistake sends the user to the help text, whichever option was at fault.
    EXPECT_NE(result.output.find("--help"), std::string::npos);
    // One line saying what is wrong, then the pointer to --help.
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 2) << result.output;
  }
}

TEST(CommandLine, HelpListsTheOptionsWithExitCodeZero) {
  CommandLineResult result = Parse({"--help"});
  // Help also leaves options empty, so a caller has to look at exitCode to tell it from an error.
  EXPECT_FALSE(result.options.has_value());
  EXPECT_EQ(result.exitCode, 0);
  for (const char* option : {"--headless", "--seconds", "--seed", "--profile", "--culture", "--report",
                             "--window", "--screenshot-at"})
    EXPECT_NE(result.output.find(option), std::string::npos) << option;
}

TEST(CommandLine, WindowSizeAcceptsWidthByHeightWithinTheLimits) {
  struct Case {
    const char* text;
    bool accepted;
    glm::ivec2 size;
  };
  // Each side may be 16 to 16384, both ends included: 16x16384 passes, while 15 and 16385 fail by
  // one. The separator may be x or X. Signs, spaces, fractions and a third number are refused, and
  // 99999999999, too big for a 32-bit int, must not wrap into a size that looks valid.
  const Case cases[] = {
      {"540x960", true, {540, 960}},
      {"1080X1920", true, {1080, 1920}},
      {"16x16384", true, {16, 16384}},
      {"15x960", false, {}},
      {"540x16385", false, {}},
      {"0x0", false, {}},
      {"-540x960", false, {}},
      {"+540x960", false, {}},
      {"540", false, {}},
      {"540x", false, {}},
      {"x960", false, {}},
      {"540x960x2", false, {}},
      {"540.5x960", false, {}},
      {" 540x960", false, {}},
      {"abc", false, {}},
      {"99999999999x960", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CommandLineResult result = Parse({"--window", c.text});
    // Asserting here keeps the accepted branch from reading an empty optional. The size given for
    // refused cases is never looked at.
    ASSERT_EQ(result.options.has_value(), c.accepted) << result.output;
    if (c.accepted) {
      EXPECT_EQ(result.options->window, c.size);
    } else {
      EXPECT_EQ(result.exitCode, 2);
      // The message has to name the option, since the value alone would not tell the user which
      // argument to correct.
      EXPECT_NE(result.output.find("--window"), std::string::npos) << result.output;
      EXPECT_NE(result.output.find("--help"), std::string::npos);
    }
  }
}

TEST(CommandLine, ScreenshotAtAcceptsSecondsAndAPathAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool accepted;
    double seconds;
    const char* file;
  };
  // The text is split at its first colon, so later ones belong to the path:
  // "3:dir:with:colons/x.png" means 3 s and "dir:with:colons/x.png". Both halves must be
  // non-empty. Zero seconds and exponents are allowed, so "1e1" is 10 s, but negative, infinite
  // and not-a-number times are not, nor is a unit such as "2s".
  const Case cases[] = {
      {"0.5:/tmp/shot.png", true, 0.5, "/tmp/shot.png"},
      {"2:a.png", true, 2.0, "a.png"},
      {"0:first.png", true, 0.0, "first.png"},
      {"1e1:late.png", true, 10.0, "late.png"},
      {"3:dir:with:colons/x.png", true, 3.0, "dir:with:colons/x.png"},
      {"shot.png", false, 0, ""},
      {"2:", false, 0, ""},
      {":a.png", false, 0, ""},
      {"-1:a.png", false, 0, ""},
      {"abc:a.png", false, 0, ""},
      {"nan:a.png", false, 0, ""},
      {"inf:a.png", false, 0, ""},
      {"2s:a.png", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CommandLineResult result = Parse({"--screenshot-at", c.text});
    ASSERT_EQ(result.options.has_value(), c.accepted) << result.output;
    if (c.accepted) {
      // Each case builds a new result, so exactly one entry is expected; the assertion also
      // protects the index below.
      ASSERT_EQ(result.options->screenshots.size(), 1u);
      EXPECT_DOUBLE_EQ(result.options->screenshots[0].seconds, c.seconds);
      EXPECT_EQ(result.options->screenshots[0].file, std::filesystem::path(c.file));
    } else {
      EXPECT_EQ(result.exitCode, 2);
      EXPECT_NE(result.output.find("--screenshot-at"), std::string::npos) << result.output;
    }
  }
}

TEST(CommandLine, ScreenshotAtRepeatsInTheGivenOrder) {
  // The later time is given first on purpose: the list keeps command line order and is not sorted
  // by seconds, so code that needs them by time must sort for itself.
  CommandLineResult result = Parse({"--screenshot-at", "2:b.png", "--screenshot-at", "1:a.png"});
  ASSERT_TRUE(result.options.has_value()) << result.output;
  ASSERT_EQ(result.options->screenshots.size(), 2u);
  EXPECT_EQ(result.options->screenshots[0].file, std::filesystem::path("b.png"));
  EXPECT_EQ(result.options->screenshots[1].file, std::filesystem::path("a.png"));
}

TEST(CommandLine, ReadsTheEconomyModelsOptions) {
  // The economy options can be combined with --ads in one command line.
  CommandLineResult result =
      Parse({"--economy", "48", "--player", "returning", "--out", "econ", "--ads", "none"});
  ASSERT_TRUE(result.options.has_value()) << result.output;
  EXPECT_EQ(result.options->economyHours, 48.0);
  EXPECT_EQ(result.options->economyPlayer, EconomyPlayer::Returning);
  EXPECT_EQ(result.options->economyOut, std::filesystem::path("econ"));

  // In turn: a player without --economy, a model run of zero hours, and an unknown player beside a
  // valid number of hours. The vector type is written out because a range-for cannot deduce it
  // from nested braces.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--player", "active"}, std::vector<std::string>{"--economy", "0"},
        std::vector<std::string>{"--economy", "2", "--player", "idle"}}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    CommandLineResult refused = Parse(bad);
    EXPECT_FALSE(refused.options.has_value());
    EXPECT_EQ(refused.exitCode, 2);
  }
}

}  // namespace
}  // namespace bd
