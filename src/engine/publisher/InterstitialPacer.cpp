#include "engine/publisher/InterstitialPacer.h"

#include <cmath>

namespace bd {
namespace {

// Frame times add up in floats; an interval met to within this is met.
constexpr double kSlackSeconds = 1e-6;

}  // namespace

InterstitialPacer::InterstitialPacer(float minIntervalSeconds) { SetMinInterval(minIntervalSeconds); }

void InterstitialPacer::SetMinInterval(float seconds) {
  minInterval = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

void InterstitialPacer::Advance(float realSeconds) {
  if (shownAny && std::isfinite(realSeconds) && realSeconds > 0.0f) sinceShown += realSeconds;
}

bool InterstitialPacer::TryShow() {
  if (shownAny && sinceShown + kSlackSeconds < static_cast<double>(minInterval)) return false;
  shownAny = true;
  sinceShown = 0.0;
  return true;
}

}  // namespace bd
