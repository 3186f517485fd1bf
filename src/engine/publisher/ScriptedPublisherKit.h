#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/PublisherKit.h"
#include "engine/publisher/InterstitialPacer.h"

namespace bd {

/// How the scripted kit answers a rewarded video.
enum class RewardedAnswer {
  Succeed,  // watched to the end
  Fail,     // failed or closed early
  Hold,     // no answer until the test calls `ScriptedPublisherKit::Complete`
};

/// Everything the game asked of the scripted kit, in the order asked.
struct ScriptedKitRecord {
  int rewardedRequests = 0;
  std::vector<bool> rewardedAnswers;  // answers delivered, in delivery order
  int interstitialsShown = 0;
  int interstitialsSkipped = 0;  // asked for within the minimum interval
  std::vector<std::string> sampleQueries;
  int gameStartedReports = 0;
  std::vector<int32_t> gameStartedLevels;  // the level of each report, in order
};

/// A publisher's kit for tests: its answers are set by the test, and every call is recorded
/// and logged ("KIT: ..."). Rewarded answers are delivered from `Tick`, that is on the main
/// thread at the start of a frame, after the chosen delay. The answer mode and delay are
/// taken when a video is requested; changing them later affects later requests only.
class ScriptedPublisherKit final : public PublisherKit {
 public:
  ScriptedPublisherKit() = default;

  /// The answer to later rewarded videos; `Succeed` at start.
  void SetRewardedAnswer(RewardedAnswer answer) { rewardedAnswer = answer; }
  RewardedAnswer GetRewardedAnswer() const { return rewardedAnswer; }
  /// Ticks to let pass before the one that answers (0: the first tick after the request).
  /// Negative values are taken as 0.
  void SetAnswerDelayFrames(int frames);
  /// Real seconds that must have passed, counted over ticks, before the answer. Negative or
  /// non-finite values are taken as 0. Frames and seconds must both have passed.
  void SetAnswerDelaySeconds(float seconds);
  /// Answers the oldest held video (delivered from a later tick, once its delay has passed);
  /// false, with a warning, when no video is held.
  bool Complete(bool success);
  /// Videos requested and not yet answered (held or waiting for their delay).
  int PendingRewarded() const { return static_cast<int>(pending.size()); }

  /// The samples the player is in; every other name answers false.
  void SetSamples(std::set<std::string, std::less<>> names) { samples = std::move(names); }
  void JoinSample(std::string name) { samples.insert(std::move(name)); }
  /// Real seconds between two shown interstitials (0 at start: every one shows); negative or
  /// non-finite values are taken as 0.
  void SetInterstitialInterval(float seconds) override;
  /// The interval last set, in real seconds.
  float InterstitialInterval() const { return pacer.MinInterval(); }

  const ScriptedKitRecord& Record() const { return record; }

  void ShowRewardedVideo(std::function<void(bool success)> onDone) override;
  bool ShowInterstitial() override;
  bool IsInSample(std::string_view sampleName) override;
  void ReportGameStarted(int32_t level) override;
  void Tick(float realSeconds) override;

 private:
  struct PendingVideo {
    std::function<void(bool)> onDone;
    std::optional<bool> answer;  // empty while held
    int ticksSeen = 0;
    double secondsSeen = 0.0;
    int delayFrames = 0;
    float delaySeconds = 0.0f;
  };

  RewardedAnswer rewardedAnswer = RewardedAnswer::Succeed;
  int delayFrames = 0;
  float delaySeconds = 0.0f;
  std::deque<PendingVideo> pending;  // request order
  std::set<std::string, std::less<>> samples;
  InterstitialPacer pacer;
  ScriptedKitRecord record;
};

}  // namespace bd
