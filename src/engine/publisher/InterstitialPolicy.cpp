/*
 * Weighs a snapshot of the moment against the kit's rules and the game's own interval, and puts
 * the result into words for the log. The judging keeps no state: it returns the first reason that
 * applies, so the order of the checks decides which reason is reported. All times come from the
 * caller.
 */
#include "engine/publisher/InterstitialPolicy.h"

#include <algorithm>
#include <cmath>

namespace bd {
namespace {

// Frame times add up in floats; a time met to within this is met.
constexpr double kSlackSeconds = 1e-6;

double Seconds(float value) {
  return std::isfinite(value) && value > 0.0f ? static_cast<double>(value) : 0.0;
}

}  // namespace

InterstitialVerdict JudgeInterstitial(const InterstitialRules& rules, float gameIntervalSeconds,
                                      const InterstitialMoment& moment) {
  if (moment.sessionSeconds + kSlackSeconds < Seconds(rules.sessionGraceSeconds))
    return InterstitialVerdict::SessionGrace;
  if (rules.waitForFirstLevelUp && moment.firstSession && !moment.levelledUp)
    return InterstitialVerdict::BeforeFirstLevelUp;
  // The longer interval wins: 90 s in the rules with 30 s from the game gives 90, with 120 s from
  // the game gives 120.
  const double interval = std::max(Seconds(rules.minIntervalSeconds), Seconds(gameIntervalSeconds));
  // Before the first advert has shown there is no time to compare, so the interval cannot block
  // it.
  if (moment.sinceLastShown && *moment.sinceLastShown + kSlackSeconds < interval)
    return InterstitialVerdict::TooSoon;
  if (moment.fingerDown) return InterstitialVerdict::FingerDown;
  if (moment.tapGap && *moment.tapGap + kSlackSeconds < Seconds(rules.tapQuietSeconds))
    return InterstitialVerdict::Tapping;
  return InterstitialVerdict::Show;
}

std::string_view VerdictText(InterstitialVerdict verdict) {
  switch (verdict) {
    case InterstitialVerdict::Show:
      return "shown";
    case InterstitialVerdict::SessionGrace:
      return "too early in the session";
    case InterstitialVerdict::BeforeFirstLevelUp:
      return "first session, no level-up yet";
    case InterstitialVerdict::TooSoon:
      return "too soon after the last one";
    case InterstitialVerdict::FingerDown:
      return "a finger is down";
    case InterstitialVerdict::Tapping:
      return "the player is tapping";
  }
  return "?";
}

}  // namespace bd
