/*
 * Parses the command line, then runs either the economy command or the game and returns its result
 * as the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/EconomyReport.h"
#include "app/GameRun.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  bd::CommandLineResult parsed = bd::ParseCommandLine(args);
  if (!parsed.options) {
    (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.output;
    return parsed.exitCode;
  }
  if (parsed.options->economyHours) return bd::RunEconomyCommand(*parsed.options);
  return bd::RunGame(*parsed.options);
}
