#pragma once

#include <functional>
#include <string_view>

namespace bd {

/// The publisher's kit: rewarded videos, interstitial adverts, A/B samples and the
/// game-started report. The engine holds none when the kit is absent. Every result is
/// delivered on the main thread, from `Tick` or from inside the call.
class PublisherKit {
 public:
  virtual ~PublisherKit() = default;

  /// Shows a rewarded video; `onDone(true)` when it was watched to the end.
  virtual void ShowRewardedVideo(std::function<void(bool success)> onDone) = 0;
  /// Shows an interstitial unless one was shown less than the minimum interval ago;
  /// true when it was shown.
  virtual bool ShowInterstitial() = 0;
  /// Whether the player belongs to the named A/B sample.
  virtual bool IsInSample(std::string_view sampleName) = 0;
  virtual void ReportGameStarted() = 0;
  /// Engine only: called once per frame with unscaled seconds, to deliver pending results.
  virtual void Tick(float /*realSeconds*/) {}
};

}  // namespace bd
