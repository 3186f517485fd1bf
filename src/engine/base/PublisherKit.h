#pragma once

#include <functional>
#include <string_view>

namespace bd {

/// The publisher's kit: rewarded videos, interstitial adverts, A/B samples and the
/// game-started report. The engine holds none when the kit is absent (callers then skip
/// their calls). Everything runs on the main thread: a kit answers a rewarded video from a
/// later `Tick`, never from inside `ShowRewardedVideo`, so a caller finishes its own step first.
class PublisherKit {
 public:
  virtual ~PublisherKit() = default;

  /// Shows a rewarded video; later calls `onDone(true)` when it was watched to the end and
  /// `onDone(false)` when it failed or was closed early. Exactly one answer per request. The
  /// answer may come after the caller is gone: capture weak handles, not raw pointers.
  virtual void ShowRewardedVideo(std::function<void(bool success)> onDone) = 0;
  /// Shows an interstitial unless one was shown less than the kit's minimum interval
  /// (real seconds) ago; the first one always shows. True when it was shown.
  virtual bool ShowInterstitial() = 0;
  /// Sets the minimum interval (real seconds) between two shown interstitials. A kit that
  /// paces its adverts by itself may ignore it.
  virtual void SetInterstitialInterval(float /*seconds*/) {}
  /// Whether the player belongs to the named A/B sample; false for unknown names.
  virtual bool IsInSample(std::string_view sampleName) = 0;
  /// Tells the publisher a run of the game has started at `level`.
  virtual void ReportGameStarted(int32_t level) = 0;
  /// Engine only: called at the start of every frame with its unscaled seconds; pending
  /// answers are delivered from here.
  virtual void Tick(float /*realSeconds*/) {}
};

}  // namespace bd
