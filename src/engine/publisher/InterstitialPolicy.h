#pragma once

#include <optional>
#include <string_view>

namespace bd {

/// The demo kit's rules for interstitial adverts, all in real seconds. The game asks for one
/// at its own moments (purchases, treadmill moves); these decide whether one shows then.
struct InterstitialRules {
  /// None in the first seconds of every session (the run since launch).
  float sessionGraceSeconds = 180.0f;
  /// Two shown interstitials are at least this far apart. The game's own interval (set through
  /// the kit) can only make the gap longer.
  float minIntervalSeconds = 90.0f;
  /// None while the player is tapping: the press before the one that asked must lie at least
  /// this far back, so a tap that lands on the advert is never one of a burst.
  float tapQuietSeconds = 1.0f;
  /// None in a player's first session until they have levelled up once.
  bool waitForFirstLevelUp = true;
};

/// Why an interstitial shows or not.
enum class InterstitialVerdict {
  Show,
  SessionGrace,        // too early in the session
  BeforeFirstLevelUp,  // the player's first session, no level-up yet
  TooSoon,             // within the interval of the last one shown
  FingerDown,          // a finger is on the screen
  Tapping,             // another tap came less than the quiet time before the latest one
};

/// What the kit knows at the moment an interstitial is asked for.
struct InterstitialMoment {
  double sessionSeconds = 0.0;           // real seconds since the session began
  std::optional<double> sinceLastShown;  // real seconds since the last one shown; none yet
  bool firstSession = false;             // the player's first session with this kit
  bool levelledUp = false;               // the player has levelled up at least once
  bool fingerDown = false;               // a finger (or the mouse button) is held now
  std::optional<double> tapGap;          // seconds between the latest press and the one before
};

/// The verdict for `moment` under `rules`; `gameIntervalSeconds` is the interval the game set
/// (negative or non-finite counts as 0). Checked in the order of the verdicts above.
InterstitialVerdict JudgeInterstitial(const InterstitialRules& rules, float gameIntervalSeconds,
                                      const InterstitialMoment& moment);

/// A short text of a verdict for the log ("session grace", ...).
std::string_view VerdictText(InterstitialVerdict verdict);

}  // namespace bd
