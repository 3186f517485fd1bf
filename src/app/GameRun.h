#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "engine/base/PublisherKit.h"

namespace bd {

/// What a run reports at its end (printed as JSON).
struct RunReport {
  int64_t frames = 0;
  double simulatedSeconds = 0.0;
  /// Game seconds a window's cap on physics steps per frame left out under overload (0 headless).
  double droppedSeconds = 0.0;
  double wallSeconds = 0.0;
  std::string coins;  // the stored big-amount text
  int32_t level = 0;  // as stored, counted from 0
  float barFill = 0.0f;
  int taps = 0;
  std::vector<int> carsOnBelts;  // cars on each treadmill at the end
  int64_t blasts = 0;            // taps that hit the world and blasted
  int64_t carsSpawned = 0;
  int64_t carsFallen = 0;  // cars paid out
  int64_t coinsPaidOut = 0;
  int64_t nukesDropped = 0;  // nukes created after completed videos (or by hand)
  int64_t nukesExploded = 0;
  int64_t carsShovedByNukes = 0;                 // distinct cars in each nuke's blast
  int64_t coinsPaidWhileDoubled = 0;             // part of coinsPaidOut paid while the coins powerup ran
  std::string minCoins;                          // the lowest balance of the run, stored big-amount text
  int64_t coinsSpent = 0;                        // taken by car levels, sizes and belt upgrades
  int64_t coinsRewarded = 0;                     // paid in other than by falling cars: the popup rewards
  std::map<std::string, int32_t> carLevels;      // stored car level of every owned model
  std::map<std::string, int32_t> carSizeLevels;  // stored size level of every model above 0
  std::vector<int32_t> beltLevels;               // upgrade level of each treadmill's belt
  int64_t carLevelsBought = 0;                   // car purchases (their event)
  int64_t carSizesBought = 0;                    // size purchases (their event)
  int64_t beltUpgradesBought = 0;                // belt levels gained during the run
  int64_t levelUps = 0;
  int rewardClaims = 0;                                // popup rewards taken, whoever pressed
  int rewardVideos = 0;                                // popup video rewards paid, whoever pressed
  std::optional<std::vector<double>> interstitials;    // demo kit: session seconds of each one shown
  std::vector<std::pair<int32_t, double>> levelTimes;  // (level from 0, scene second first reached)
  bool autoplay = false;
  int shopPresses = 0;  // autoplay: presses and drags in the shop, popups and arrows
  int shopDrags = 0;
  int scrollFallbacks = 0;
  int treadmillMoves = 0;
  // How the cars rode, seen once a second: the most cars on the belts, above the rails'
  // top and inside the top bar's screen area at one look, the highest car centre and the
  // longest a car stood on end (seconds).
  int beltMostCars = 0;
  int beltMostAboveRails = 0;
  int beltMostInTopBar = 0;
  float beltHighestCar = 0.0f;
  double beltLongestOnEnd = 0.0;
  std::string stateHash;  // positions and velocities of every body, hashed
  double frameMsP50 = 0.0;
  double frameMsP99 = 0.0;
};

std::string ReportToJson(const RunReport& report);

/// The publisher kit of a run: none, a scripted kit that answers every rewarded video with
/// success or with failure, or the demo kit.
std::unique_ptr<PublisherKit> MakePublisherKit(AdsMode mode);

/// The exit code of a game that did not start because another one has its profile folder open.
inline constexpr int kProfileInUseExitCode = 3;

/// Sets up the profile, log, culture, tuning and engine, opens the window (with sound, rumble
/// and the renderer) unless the run is headless or there is no display, runs the game until
/// its seconds are over, the window closes or a quit signal comes, takes the quit path, prints
/// the report and returns the process exit code (0 on success, 1 when the progress or the
/// report could not be written, 2 for bad input, `kProfileInUseExitCode` when another game has
/// the profile open: that run touches neither the save nor its journal).
int RunGame(const CommandLine& options);

/// The playing run's progress as one line of JSON (frames, coins, level, barFill,
/// carsOnBelts, blasts, carsSpawned, carsFallen; screen, firstCarBuy, levelUp, claim and cars:
/// drawable pixels,
/// origin bottom-left, see `ScreenTargets`); "{}" when no run plays. The page's tests
/// read it.
std::string CurrentRunState();

}  // namespace bd
