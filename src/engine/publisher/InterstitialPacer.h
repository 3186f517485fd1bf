#pragma once

namespace bd {

/// Keeps interstitial adverts at least a minimum interval of real time apart. The first
/// one always shows; after that one shows only once the interval has passed since the
/// last one that showed. Time comes in through `Advance` (the kit's per-frame tick).
class InterstitialPacer {
 public:
  /// `minIntervalSeconds` as for `SetMinInterval`.
  explicit InterstitialPacer(float minIntervalSeconds = 0.0f);

  /// Real seconds that must pass between two shown interstitials; negative or non-finite
  /// values are taken as 0 (every one shows).
  void SetMinInterval(float seconds);
  float MinInterval() const { return minInterval; }
  /// Lets `realSeconds` pass; negative or non-finite values are ignored.
  void Advance(float realSeconds);
  /// True when an interstitial may show now, and then counts it as shown (the interval
  /// restarts); false when it falls within the interval.
  bool TryShow();
  /// Whether any interstitial has shown yet.
  bool HasShown() const { return shownAny; }
  /// Real seconds since the last one shown; 0 before the first.
  double SecondsSinceShown() const { return sinceShown; }

 private:
  float minInterval = 0.0f;
  double sinceShown = 0.0;
  bool shownAny = false;
};

}  // namespace bd
