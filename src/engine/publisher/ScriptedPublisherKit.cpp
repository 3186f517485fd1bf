/*
 * Plays a publisher's kit from settings made beforehand. A rewarded request joins a queue with the
 * answer and delays in force at that moment; `Tick` ages the queue and calls back the entries that
 * are due, while held ones stay in it until `Complete` gives them an answer. Interstitials are
 * decided at once by the pacer, whose clock also moves in `Tick`, so without ticks neither delays
 * nor intervals pass.
 */
#include "engine/publisher/ScriptedPublisherKit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "engine/base/Log.h"

namespace bd {
namespace {

// Frame times add up in floats; a delay met to within this is met.
constexpr double kSlackSeconds = 1e-6;

const char* AnswerName(RewardedAnswer answer) {
  switch (answer) {
    case RewardedAnswer::Succeed:
      return "succeed";
    case RewardedAnswer::Fail:
      return "fail";
    case RewardedAnswer::Hold:
      return "hold";
  }
  return "?";
}

}  // namespace

void ScriptedPublisherKit::SetAnswerDelayFrames(int frames) { delayFrames = std::max(frames, 0); }

void ScriptedPublisherKit::SetAnswerDelaySeconds(float seconds) {
  delaySeconds = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

bool ScriptedPublisherKit::Complete(bool success) {
  // Entries that have an answer but still wait for their delay are passed over; the queue is in
  // request order, so the first empty one is the oldest.
  auto held = std::ranges::find_if(pending, [](const PendingVideo& video) { return !video.answer; });
  if (held == pending.end()) {
    Log::Warning("KIT: Complete({}) but no rewarded video is held", success);
    return false;
  }
  // Only the answer is filled in here. Ticks and seconds spent held have counted already, so a
  // video held past its delay is delivered on the next tick.
  held->answer = success;
  Log::Info("KIT: held rewarded video completed: {}", success ? "success" : "failure");
  return true;
}

void ScriptedPublisherKit::ShowRewardedVideo(std::function<void(bool success)> onDone) {
  assert(onDone && "ScriptedPublisherKit: ShowRewardedVideo needs a callback");
  ++record.rewardedRequests;
  Log::Info("KIT: rewarded video requested (answer {}, delay {} frames, {} s)", AnswerName(rewardedAnswer),
            delayFrames, delaySeconds);
  PendingVideo video{std::move(onDone), std::nullopt, 0, 0.0, delayFrames, delaySeconds};
  if (rewardedAnswer != RewardedAnswer::Hold) video.answer = rewardedAnswer == RewardedAnswer::Succeed;
  pending.push_back(std::move(video));
}

bool ScriptedPublisherKit::ShowInterstitial() {
  // `TryShow` restarts the interval when it succeeds, so it must be called just once per request.
  if (!pacer.TryShow()) {
    ++record.interstitialsSkipped;
    Log::Info("KIT: interstitial skipped ({:.2f} s since the last one, minimum {:.2f} s)",
              pacer.SecondsSinceShown(), pacer.MinInterval());
    return false;
  }
  ++record.interstitialsShown;
  Log::Info("KIT: interstitial shown");
  return true;
}

void ScriptedPublisherKit::SetInterstitialInterval(float seconds) {
  pacer.SetMinInterval(seconds);
  Log::Info("KIT: interstitial interval set to {:.2f} s", pacer.MinInterval());
}

bool ScriptedPublisherKit::IsInSample(std::string_view sampleName) {
  bool in = samples.contains(sampleName);
  record.sampleQueries.emplace_back(sampleName);
  Log::Info("KIT: sample \"{}\" queried: {}", sampleName, in ? "in" : "not in");
  return in;
}

void ScriptedPublisherKit::ReportGameStarted(int32_t level) {
  ++record.gameStartedReports;
  record.gameStartedLevels.push_back(level);
  Log::Info("KIT: game started reported at level {}", level);
}

void ScriptedPublisherKit::Tick(float realSeconds) {
  // A bad time counts as zero seconds, but the call still counts as a tick for the frame delays
  // below.
  float seconds = std::isfinite(realSeconds) && realSeconds > 0.0f ? realSeconds : 0.0f;
  pacer.Advance(seconds);

  // Take the due answers out first: a callback may request another video, which then waits
  // for a later tick.
  std::vector<PendingVideo> due;
  for (auto it = pending.begin(); it != pending.end();) {
    ++it->ticksSeen;
    it->secondsSeen += seconds;
    // The tick was counted just above, hence the strict comparison: a delay of 0 frames answers on
    // the first tick, 2 on the third.
    bool delayPassed = it->ticksSeen > it->delayFrames &&
                       it->secondsSeen + kSlackSeconds >= static_cast<double>(it->delaySeconds);
    if (it->answer && delayPassed) {
      due.push_back(std::move(*it));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  for (PendingVideo& video : due) {
    bool success = *video.answer;
    // Recorded before the callback runs, so a callback that reads the record finds its own answer
    // there.
    record.rewardedAnswers.push_back(success);
    Log::Info("KIT: rewarded video answered: {}", success ? "success" : "failure");
    if (video.onDone) video.onDone(success);
  }
}

}  // namespace bd
