#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/EconomyModel.h"

namespace bd {

/// The samples of the runs as CSV, one row per sample: player, kit, hours, level shown,
/// balance, cheapest next price, income per minute and the latest wait between purchases.
std::string EconomySamplesCsv(const std::vector<EconomyRun>& runs);
/// The purchases of the runs as CSV, one row each: player, kit, hours, what, price, balance
/// after it, the cheapest next price and the wait before it (seconds of play).
std::string EconomyPurchasesCsv(const std::vector<EconomyRun>& runs);
/// The level-ups of the runs as CSV, one row each: player, kit, hours, level shown, the plain
/// reward, the income per minute before it, the reward in minutes of that income, and 1 when
/// the video reward was taken.
std::string EconomyLevelsCsv(const std::vector<EconomyRun>& runs);
/// Writes economy.csv, economy-purchases.csv, economy-levels.csv and the gnuplot script economy.gp into `dir`
/// (created when missing) and draws economy.png with gnuplot. The error says what failed;
/// the CSV files are kept when only the picture fails.
std::expected<void, std::string> WriteEconomyFiles(const std::vector<EconomyRun>& runs,
                                                   const std::filesystem::path& dir);

/// `beltdrop --economy HOURS [--player P] [--ads none] [--out DIR] [--tuning FILE]`: runs the
/// model, writes its files, prints the pacing targets with their figures and returns the
/// exit code (0; 1 when the tuning or the files fail).
int RunEconomyCommand(const CommandLine& options);

}  // namespace bd
