/*
 * Judges how an economy run feels to play by comparing it with fixed pacing targets. CheckPacing
 * walks the purchases, level-ups, treadmill openings and visits of the two runs and adds one
 * PacingCheck per target, in a fixed order, each with a readable figure beside its verdict. Clock
 * and Within serve the targets that are a time window, and Median the waits. Times are wall
 * seconds from the first start, while waits are seconds of play. The runs are only read.
 */
#include "app/EconomyTargets.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace bd {
namespace {

constexpr double kMinute = 60.0;
constexpr double kHour = 3600.0;

// A negative time stands for an event that did not happen, as LevelTime reports it. The unit grows
// with the value: 90 gives "90 s", 1800 gives "30.0 min" and 10800 gives "3.00 h".
std::string Clock(double seconds) {
  if (seconds < 0.0) return "never";
  if (seconds < 120.0) return fmt::format("{:.0f} s", seconds);
  if (seconds < 2.0 * kHour) return fmt::format("{:.1f} min", seconds / kMinute);
  return fmt::format("{:.2f} h", seconds / kHour);
}

// Both ends belong to the window. The callers' windows start at 0 or later, so a negative "never"
// fails without a test of its own.
PacingCheck Within(std::string target, double seconds, double from, double to) {
  return {std::move(target), Clock(seconds), seconds >= from && seconds <= to};
}

}  // namespace

// Takes a copy because nth_element reorders it. With an even count it returns the upper of the two
// middle values, not their mean: 1, 2, 3, 4 gives index 2 and so 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

std::vector<PacingCheck> CheckPacing(const EconomyRun& active, const EconomyRun& returning) {
  std::vector<PacingCheck> checks;
  const std::string kit = active.kit ? "demo kit" : "no kit";
  auto name = [&kit](const char* text) { return fmt::format("{} ({})", text, kit); };
  const std::vector<EconomyPurchase>& bought = active.purchases;

  // With fewer than two purchases the gap is -1, which shows as "never" and misses the target.
  const double second = bought.size() >= 2 ? bought[1].time - bought[0].time : -1.0;
  checks.push_back(Within(name("active: second purchase within 30 s of the first"), second, 0.0, 30.0));
  // LevelTime takes the stored level, one below the shown one: 1 here is level 2, and 9 and 19
  // below are levels 10 and 20.
  checks.push_back(Within(name("active: level 2 within 3 min"), active.LevelTime(1), 0.0, 3.0 * kMinute));
  checks.push_back(Within(name("active: level 10 between 25 and 45 min"), active.LevelTime(9), 25.0 * kMinute,
                          45.0 * kMinute));
  checks.push_back(
      Within(name("active: level 20 between 3 and 6 h"), active.LevelTime(19), 3.0 * kHour, 6.0 * kHour));
  {
    // The one level target that holds when the level is never reached, so it cannot go through
    // Within, which fails a negative time.
    const double last = active.LevelTime(active.lastCardLevel);
    PacingCheck check{name("active: last card not before 48 h"), "", last < 0.0 || last >= 48.0 * kHour};
    check.figure = last < 0.0 ? fmt::format("level {} (last card at {}) not reached in {}", active.level + 1,
                                            active.lastCardLevel + 1, Clock(active.seconds))
                              : fmt::format("level {} at {}", active.lastCardLevel + 1, Clock(last));
    checks.push_back(check);
  }

  // Waits during the first six hours, after the first purchase.
  std::vector<std::vector<double>> hourly(6);
  double longest = 0.0;
  double longestAt = 0.0;
  // Starts at the second purchase, since the first has none before it to wait from.
  for (size_t i = 1; i < bought.size(); ++i) {
    // Relies on the purchases being in time order. It also keeps the hour index below within the
    // six buckets: 21599 s falls in bucket 5, and 21600 s stops the loop.
    if (bought[i].time >= 6.0 * kHour) break;
    if (bought[i].wait > longest) {
      longest = bought[i].wait;
      longestAt = bought[i].time;
    }
    hourly[static_cast<size_t>(bought[i].time / kHour)].push_back(bought[i].wait);
  }
  checks.push_back({name("active: first 6 h, no wait for the next purchase above 4 min"),
                    fmt::format("longest {} (at {})", Clock(longest), Clock(longestAt)),
                    longest <= 4.0 * kMinute});
  {
    std::string figure = "median wait per hour:";
    bool gentle = true;
    double previous = 0.0;
    for (size_t h = 0; h < hourly.size(); ++h) {
      // An hour without purchases has a median of 0. For the limits below, a previous median of 10
      // s allows 8 to 40 s, where the half minute decides; one of 60 s allows 48 to 180 s, where
      // the factor of three does.
      const double median = Median(hourly[h]);
      figure += fmt::format(" {:.1f}", median);
      // Rising, with room for noise, and never jumping: at most three times the hour before,
      // or half a minute more.
      if (h > 0 && (median < 0.8 * previous || median > std::max(3.0 * previous, previous + 30.0)))
        gentle = false;
      previous = median;
    }
    figure += " s";
    // The step test lets flat or slightly falling hours pass, so the last hour must also lie above
    // the first.
    if (Median(hourly.back()) <= Median(hourly.front())) gentle = false;
    checks.push_back({name("active: first 6 h, the median wait rises gently"), figure, gentle});
  }
  {
    int counted = 0;
    int tight = 0;
    for (const EconomyPurchase& purchase : bought) {
      // Purchases with nothing left to buy are left out too, as a price of 0 gives no balance to
      // compare with.
      if (purchase.time < 10.0 * kMinute || purchase.cheapestNext <= 0.0) continue;
      ++counted;
      if (purchase.balanceAfter < 3.0 * purchase.cheapestNext) ++tight;
    }
    // With 50 counted and 45 tight the share is 0.9 and the target holds. If nothing was counted
    // the share is 0 and it misses.
    const double share = counted > 0 ? static_cast<double>(tight) / counted : 0.0;
    checks.push_back(
        {name("active: after min 10, balance below 3x the cheapest next price in >= 80 % of purchases"),
         fmt::format("{:.1f} % of {}", 100.0 * share, counted), share >= 0.8});
  }
  {
    double least = 1e300;
    double most = 0.0;
    int outside = 0;
    std::string worst;
    for (const EconomyLevelUp& up : active.levelUps) {
      // A reward of 600 coins at 200 per minute is worth 3 minutes. Without income the huge value
      // stands for "endless", so the level-up counts as outside.
      const double minutes = up.incomePerMinute > 0.0 ? up.reward / up.incomePerMinute : 1e300;
      if (minutes < 1.0 || minutes > 5.0) {
        ++outside;
        // Keeps only the first offender; the count tells how many there are.
        if (worst.empty()) worst = fmt::format(", first at level {}: {:.2f} min", up.level + 1, minutes);
      }
      least = std::min(least, minutes);
      most = std::max(most, minutes);
    }
    checks.push_back({name("active: a level-up reward is worth 1 to 5 minutes of income"),
                      fmt::format("{:.2f} to {:.2f} min, {} of {} outside{}", least, most, outside,
                                  active.levelUps.size(), worst),
                      outside == 0});
  }
  {
    std::string figure;
    bool better = true;
    for (const TreadmillOpening& opening : active.openings) {
      figure +=
          fmt::format("{}treadmill {} at {}: {:.3g} vs {:.3g}", figure.empty() ? "" : "; ", opening.treadmill,
                      Clock(opening.time), opening.firstReturn, opening.previousBest);
      // Written as a negated comparison so that an equal return, or one that is not a number,
      // fails as well. A run without openings passes.
      if (!(opening.firstReturn > opening.previousBest)) better = false;
    }
    if (figure.empty()) figure = "no treadmill opened";
    checks.push_back({name("active: each treadmill's first cars earn more per coin than the best before"),
                      figure, better});
  }

  checks.push_back(
      Within(name("returning: level 10 within 2 days"), returning.LevelTime(9), 0.0, 48.0 * kHour));
  {
    // A single visit without a purchase misses the target.
    int empty = 0;
    for (const EconomyVisit& visit : returning.visits)
      if (visit.purchases == 0) ++empty;
    checks.push_back({name("returning: every visit buys something"),
                      fmt::format("{} of {} visits bought nothing", empty, returning.visits.size()),
                      empty == 0});
  }
  return checks;
}

}  // namespace bd
