/*
 * Turns finished economy model runs into three CSV texts and a gnuplot picture, and holds the
 * command that does so from end to end. RunEconomyCommand loads the tuning, models each requested
 * player, prints a summary and, when the runs allow it, the pacing checks, then passes the runs to
 * WriteEconomyFiles. That function writes the CSV files and the plot script into one folder and
 * starts gnuplot there. The script picks columns by number, so the column order of the samples and
 * purchases CSV is tied to it. Failures travel up as text in std::expected and become exit code 1.
 */
#include "app/EconomyReport.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <fmt/format.h>

#include "app/EconomyTargets.h"
#include "boot/Tuning.h"

#ifndef BELTDROP_ASSET_DIR
// Used when the build sets no folder of its own; being relative, it is looked up from the working
// directory.
#define BELTDROP_ASSET_DIR "assets"
#endif

// The spawned gnuplot gets this process's environment, so settings such as its font paths still
// reach it.
extern char** environ;

namespace bd {
namespace {

// The text of the "what" column in the purchases CSV.
const char* KindName(PurchaseKind kind) {
  switch (kind) {
    case PurchaseKind::CarLevel:
      return "car level";
    case PurchaseKind::CarSize:
      return "car size";
    case PurchaseKind::BeltLevel:
      return "belt level";
  }
  // Reached only by a value outside the enumerators; without it the function would end with no
  // result.
  return "";
}

const char* KitName(const EconomyRun& run) { return run.kit ? "demo" : "none"; }

// Panels: level, balance and next price, income per minute, waits between purchases; one
// line per player. The files are named relative to the folder gnuplot runs in.
constexpr const char* kPlotScript = R"(set terminal pngcairo size 1400,1600 font "DejaVu Sans,11"
set output 'economy.png'
set datafile separator ','
set key autotitle columnhead
set multiplot layout 4,1 title 'Beltdrop economy model'
set grid
set xlabel 'hours from the first start'
set xrange [0:*]
active(col) = (strcol(1) eq 'active') ? column(col) : NaN
returning(col) = (strcol(1) eq 'returning') ? column(col) : NaN
set ylabel 'level shown'
plot 'economy.csv' using 3:(active(4)) with lines lw 2 title 'active', \
     '' using 3:(returning(4)) with points pt 7 ps 0.4 title 'returning'
set logscale y
set ylabel 'coins'
plot 'economy.csv' using 3:(active(5)) with lines title 'active: balance', \
     '' using 3:(active(6)) with lines lw 2 title 'active: next price', \
     '' using 3:(returning(5)) with points pt 7 ps 0.4 title 'returning: balance', \
     '' using 3:(returning(6)) with points pt 6 ps 0.4 title 'returning: next price'
set ylabel 'income per minute'
plot 'economy.csv' using 3:(active(7)) with lines title 'active', \
     '' using 3:(returning(7)) with points pt 7 ps 0.4 title 'returning'
set ylabel 'wait before a purchase (s of play)'
plot 'economy-purchases.csv' using 3:(active(8)) with points pt 7 ps 0.3 title 'active', \
     '' using 3:(returning(8)) with points pt 6 ps 0.5 title 'returning'
unset multiplot
)";

// Replaces the whole file. The stream is closed before it is tested because buffered text may only
// reach the disk on closing, so a full disk would otherwise go unnoticed.
std::expected<void, std::string> WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  out.close();
  if (!out) return std::unexpected(fmt::format("cannot write {}", file.string()));
  return {};
}

// Runs gnuplot on the script inside `dir`, without a shell, so no file name is ever parsed
// as a command.
std::expected<void, std::string> RunGnuplot(const std::filesystem::path& dir) {
#ifdef __EMSCRIPTEN__
  // A page starts no programs.
  (void)dir;
  // WriteEconomyFiles gets here after writing its text files, so they exist even though this
  // result is an error.
  return std::unexpected(std::string("the browser build cannot start gnuplot"));
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change happens in the child only. It makes the script's relative names, such as
  // economy.csv and economy.png, resolve inside `dir` while this process keeps its own working
  // directory.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // Writable arrays, since argv takes pointers to non-const char and string literals would not
  // convert.
  char program[] = "gnuplot";
  char script[] = "economy.gp";
  char* argv[] = {program, script, nullptr};
  pid_t child = 0;
  // Looks gnuplot up on the PATH. The error number is the return value, not errno, which is why
  // the message below is built from `started`.
  const int started = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0)
    return std::unexpected(
        fmt::format("cannot start gnuplot ({}); install gnuplot-nox", std::strerror(started)));
  int status = 0;
  // A signal can interrupt the wait before the child ends; only that case is retried. Waiting also
  // reaps the child, so no zombie process stays behind.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return std::unexpected("lost the gnuplot process");
  // The exit status means something only after a normal exit, so a child killed by a signal is
  // counted as failed first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::unexpected(fmt::format("gnuplot failed on {}", (dir / "economy.gp").string()));
  return {};
#endif
}

}  // namespace

// The plot script reads the player from column 1, hours from 3, and level, balance, next price and
// income from 4 to 7. A column inserted before these would shift the curves without an error. The
// level is already the shown one, so nothing is added to it.
std::string EconomySamplesCsv(const std::vector<EconomyRun>& runs) {
  std::string csv = "player,kit,hours,level,balance,next_price,income_per_minute,wait_seconds\n";
  for (const EconomyRun& run : runs)
    for (const EconomySample& sample : run.samples)
      csv += fmt::format("{},{},{:.4f},{},{:.6g},{:.6g},{:.6g},{:.2f}\n", EconomyPlayerName(run.player),
                         KitName(run), sample.time / 3600.0, sample.levelShown, sample.balance,
                         sample.nextPrice, sample.incomePerMinute, sample.wait);
  return csv;
}

// The script plots column 8, the wait, against column 3. Hours are wall time while the wait counts
// seconds of play, so the two differ for a player who closes the game. The stored level counts
// from 0 and is written plus one.
std::string EconomyPurchasesCsv(const std::vector<EconomyRun>& runs) {
  std::string csv =
      "player,kit,hours,what,price,balance_after,cheapest_next,wait_seconds,level,treadmill,card\n";
  for (const EconomyRun& run : runs)
    for (const EconomyPurchase& purchase : run.purchases)
      csv += fmt::format("{},{},{:.4f},{},{},{:.6g},{:.6g},{:.2f},{},{},{}\n", EconomyPlayerName(run.player),
                         KitName(run), purchase.time / 3600.0, KindName(purchase.kind), purchase.price,
                         purchase.balanceAfter, purchase.cheapestNext, purchase.wait, purchase.level + 1,
                         purchase.treadmill, purchase.card);
  return csv;
}

std::string EconomyLevelsCsv(const std::vector<EconomyRun>& runs) {
  std::string csv = "player,kit,hours,level,reward,income_per_minute,reward_minutes,video\n";
  // The reward in minutes is reward divided by income: 500 coins at 250 per minute give 2. Without
  // income it is written as 0, which avoids a division by zero.
  for (const EconomyRun& run : runs)
    for (const EconomyLevelUp& up : run.levelUps)
      csv += fmt::format("{},{},{:.4f},{},{:.6g},{:.6g},{:.3g},{}\n", EconomyPlayerName(run.player),
                         KitName(run), up.time / 3600.0, up.level + 1, up.reward, up.incomePerMinute,
                         up.incomePerMinute > 0.0 ? up.reward / up.incomePerMinute : 0.0, up.video ? 1 : 0);
  return csv;
}

std::expected<void, std::string> WriteEconomyFiles(const std::vector<EconomyRun>& runs,
                                                   const std::filesystem::path& dir) {
  std::error_code error;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(dir, error);
  if (error) return std::unexpected(fmt::format("cannot create {}: {}", dir.string(), error.message()));
  // Each step returns at the first failure, so files written before it stay and later ones are not
  // attempted. Gnuplot comes last because it reads the script and the CSV files.
  if (auto written = WriteText(dir / "economy.csv", EconomySamplesCsv(runs)); !written) return written;
  if (auto written = WriteText(dir / "economy-purchases.csv", EconomyPurchasesCsv(runs)); !written)
    return written;
  if (auto written = WriteText(dir / "economy-levels.csv", EconomyLevelsCsv(runs)); !written) return written;
  if (auto written = WriteText(dir / "economy.gp", kPlotScript); !written) return written;
  return RunGnuplot(dir);
}

// Needs `economyHours` to be set, as it is dereferenced unchecked.
int RunEconomyCommand(const CommandLine& options) {
  const char* assets = std::getenv("BELTDROP_ASSETS");
  // A variable that is set but empty counts as unset. A tuning file named on the command line
  // takes precedence over the one in this folder.
  const std::filesystem::path assetDir = assets != nullptr && *assets != '\0' ? assets : BELTDROP_ASSET_DIR;
  auto tuning = LoadTuning(options.tuning.value_or(assetDir / "tuning.json"));
  if (!tuning) {
    std::cerr << "beltdrop: bad tuning file: " << tuning.error() << "\n";
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  EconomyOptions model;
  model.hours = *options.economyHours;
  // Every advert mode other than None counts as having the kit; the model knows only with and
  // without.
  model.kit = options.ads != AdsMode::None;
  // A fixed default seed, so two runs without the option model with the same seed.
  model.seed = options.seed.value_or(1);
  std::vector<EconomyRun> runs;
  // Active comes first, and the pacing check below relies on that order when it takes runs[0] as
  // active and runs[1] as returning.
  for (EconomyPlayer player : {EconomyPlayer::Active, EconomyPlayer::Returning}) {
    if (options.economyPlayer && *options.economyPlayer != player) continue;
    model.player = player;
    // The returning player is sampled twice as often, since its default visit lasts only 300 s: at
    // 30 s apart that is about 10 samples a visit instead of 5.
    model.sampleSeconds = player == EconomyPlayer::Active ? 60.0 : 30.0;
    runs.push_back(RunEconomy(*tuning, model));
  }
  // Taken before printing and writing, so the figure covers the modelling alone.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (const EconomyRun& run : runs)
    std::cout << fmt::format(
        "{} player, {} kit: {:.1f} h ({:.1f} h played): level {}, {} car levels, {} sizes, {} belt levels, "
        "{:.4g} coins paid out, {:.4g} rewarded\n",
        EconomyPlayerName(run.player), KitName(run), run.seconds / 3600.0, run.playedSeconds / 3600.0,
        run.level + 1, run.carLevelsBought, run.carSizesBought, run.beltUpgradesBought, run.coinsPaidOut,
        run.coinsRewarded);
  // The targets need both players and at least 48 hours. A missed target is only printed and
  // leaves the exit code as it is.
  if (runs.size() == 2 && model.hours >= 48.0) {
    for (const PacingCheck& check : CheckPacing(runs[0], runs[1]))
      std::cout << fmt::format("{} {}: {}\n", check.holds ? "ok  " : "MISS", check.target, check.figure);
  }
  std::cout << fmt::format("modelled in {:.2f} s\n", seconds);
  // Comes after the summary, so the figures are on the screen even if writing or drawing fails. A
  // failed picture alone also gives exit code 1.
  auto written = WriteEconomyFiles(runs, options.economyOut);
  if (!written) {
    std::cerr << "beltdrop: " << written.error() << "\n";
    return 1;
  }
  std::cout << "wrote " << (options.economyOut / "economy.csv").string()
            << ", economy-purchases.csv, economy-levels.csv and "
            << "economy.png\n";
  return 0;
}

}  // namespace bd
