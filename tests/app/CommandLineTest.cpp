#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace bd {
namespace {

CommandLineResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "beltdrop");
  return ParseCommandLine(args);
}

TEST(CommandLine, ReadsEveryOption) {
  CommandLineResult result = Parse({"--headless", "--seconds", "12.5", "--seed", "42", "--profile", "/tmp/p",
                                    "--culture", "de-DE", "--report", "out.json", "--tuning", "t.json"});
  ASSERT_TRUE(result.options.has_value()) << result.output;
  const CommandLine& options = *result.options;
  EXPECT_TRUE(options.headless);
  EXPECT_DOUBLE_EQ(options.seconds, 12.5);
  EXPECT_EQ(options.seed, 42u);
  EXPECT_EQ(options.profile, std::filesystem::path("/tmp/p"));
  EXPECT_EQ(options.culture, "de-DE");
  EXPECT_EQ(options.report, std::filesystem::path("out.json"));
  EXPECT_EQ(options.tuning, std::filesystem::path("t.json"));
}

TEST(CommandLine, DefaultsLeaveOptionalValuesUnset) {
  CommandLineResult result = Parse({});
  ASSERT_TRUE(result.options.has_value());
  EXPECT_FALSE(result.options->headless);
  EXPECT_DOUBLE_EQ(result.options->seconds, 60.0);
  EXPECT_FALSE(result.options->seed.has_value());
  EXPECT_FALSE(result.options->profile.has_value());
}

TEST(CommandLine, BadOptionsGiveAMessageAndExitCodeTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"--seconds", "abc"}, {"--seconds", "-1"}, {"--seed", "x"}, {"--seed"}, {"stray"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    CommandLineResult result = Parse(args);
    EXPECT_FALSE(result.options.has_value());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find("--help"), std::string::npos);
  }
}

TEST(CommandLine, HelpListsTheOptionsWithExitCodeZero) {
  CommandLineResult result = Parse({"--help"});
  EXPECT_FALSE(result.options.has_value());
  EXPECT_EQ(result.exitCode, 0);
  for (const char* option : {"--headless", "--seconds", "--seed", "--profile", "--culture", "--report"})
    EXPECT_NE(result.output.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace bd
