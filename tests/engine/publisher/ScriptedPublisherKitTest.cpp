/*
 * Checks the kit that answers adverts from a script. KitFixture puts it into a test engine; the
 * tests set it up through their own pointer, call it through the engine's PublisherKit interface
 * as a game would, and step the engine so that its ticks deliver the answers. Requests only queue
 * up during the call, so a test has to step before it can expect a result. The record and the log
 * then show what the kit was asked.
 */
#include "engine/publisher/ScriptedPublisherKit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

// A headless engine holding a scripted kit the test can still reach.
struct KitFixture {
  KitFixture() : engine(Services(kit)) {}

  // Static because it runs while the fixture is still being built, before `engine` exists. It
  // writes the pointer through the reference it is given.
  static EngineServices Services(ScriptedPublisherKit*& kit) {
    auto owned = std::make_unique<ScriptedPublisherKit>();
    kit = owned.get();
    EngineServices services;
    services.publisherKit = std::move(owned);
    return services;
  }

  // Has to come before `engine`: initialised after it, the null default would wipe out the pointer
  // that Services stored.
  ScriptedPublisherKit* kit = nullptr;
  TestEngine engine;
};

TEST(ScriptedPublisherKit, AnswersARewardedVideoOnTheNextTickNotInsideTheCall) {
  struct Case {
    RewardedAnswer answer;
    bool expected;
  };
  for (Case c : {Case{RewardedAnswer::Succeed, true}, Case{RewardedAnswer::Fail, false}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    KitFixture f;
    f.kit->SetRewardedAnswer(c.answer);
    // An optional tells "no answer yet" from an answer of false, which the failing case needs.
    std::optional<bool> result;

    f.engine->Kit()->ShowRewardedVideo([&](bool success) { result = success; });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(f.kit->PendingRewarded(), 1);

    f.engine.Step();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.expected);
    EXPECT_EQ(f.kit->PendingRewarded(), 0);
    EXPECT_EQ(f.kit->Record().rewardedAnswers, std::vector<bool>{c.expected});
  }
}

TEST(ScriptedPublisherKit, WaitsForTheDelayInFramesAndSeconds) {
  struct Case {
    const char* what;
    int frames;
    float seconds;
    // The larger of the frames plus one and the seconds times 60. Three frames give 3 + 1 = 4;
    // half a second gives 30; two frames with 0.1 s give 3 against 6, so 6.
    int ticksBeforeAnswer;  // at 1/60 s each
  };
  const Case cases[] = {
      {"no delay", 0, 0.0f, 1},
      {"three frames", 3, 0.0f, 4},
      {"half a second", 0, 0.5f, 30},
      {"both: the longer one counts", 2, 0.1f, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitFixture f;
    f.kit->SetAnswerDelayFrames(c.frames);
    f.kit->SetAnswerDelaySeconds(c.seconds);
    int answers = 0;
    f.engine->Kit()->ShowRewardedVideo([&](bool) { ++answers; });

    // Stops one tick short to show that the answer is not early; the next step must bring it, and
    // 60 more must not repeat it.
    f.engine.Step(c.ticksBeforeAnswer - 1);
    EXPECT_EQ(answers, 0);
    f.engine.Step();
    EXPECT_EQ(answers, 1);
    f.engine.Step(60);
    EXPECT_EQ(answers, 1);
  }
}

TEST(ScriptedPublisherKit, HoldsARewardedVideoUntilCompleted) {
  KitFixture f;
  f.kit->SetRewardedAnswer(RewardedAnswer::Hold);
  std::vector<bool> results;
  f.engine->Kit()->ShowRewardedVideo([&](bool success) { results.push_back(success); });
  // Stores the opposite of its answer so the two callbacks can be told apart. Both requests are
  // completed with false, so {false, true} shows that the older one was answered first and each
  // was called once.
  f.engine->Kit()->ShowRewardedVideo([&](bool success) { results.push_back(!success); });

  f.engine.Step(120);
  EXPECT_TRUE(results.empty());

  EXPECT_TRUE(f.kit->Complete(false));
  EXPECT_TRUE(results.empty());  // delivered from the next tick, never from Complete
  f.engine.Step();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(f.kit->PendingRewarded(), 1);

  EXPECT_TRUE(f.kit->Complete(false));
  f.engine.Step();
  EXPECT_EQ(results, (std::vector<bool>{false, true}));

  LogCapture capture;
  // With nothing held any more, Complete changes nothing: it returns false and logs a warning.
  EXPECT_FALSE(f.kit->Complete(true));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "KIT: "));
}

TEST(ScriptedPublisherKit, KeepsTheAnswerModeOfEachRequest) {
  KitFixture f;
  std::vector<bool> results;
  f.kit->SetRewardedAnswer(RewardedAnswer::Fail);
  f.engine->Kit()->ShowRewardedVideo([&](bool success) { results.push_back(success); });
  // Changed after the request and before its answer. The request keeps the mode that was set when
  // it was made, so it still fails.
  f.kit->SetRewardedAnswer(RewardedAnswer::Succeed);

  f.engine.Step();

  EXPECT_EQ(results, std::vector<bool>{false});
}

TEST(ScriptedPublisherKit, AnswersAVideoRequestedFromAnAnswerOnALaterTick) {
  KitFixture f;
  PublisherKit& kit = *f.engine->Kit();
  int answers = 0;
  kit.ShowRewardedVideo([&](bool) {
    ++answers;
    // Asks again from inside an answer. The new request must wait for a later tick; answered in
    // the same one, a callback that keeps asking would never let the tick end.
    kit.ShowRewardedVideo([&](bool) { ++answers; });
  });

  f.engine.Step();
  EXPECT_EQ(answers, 1);
  f.engine.Step();
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(f.kit->Record().rewardedRequests, 2);
}

TEST(ScriptedPublisherKit, SkipsInterstitialsWithinTheMinimumIntervalOfRealTime) {
  KitFixture f;
  f.kit->SetInterstitialInterval(1.0f);
  f.engine->GetTime().SetTimeScale(0.0f);  // the interval is real time, not game time
  PublisherKit& kit = *f.engine->Kit();

  EXPECT_TRUE(kit.ShowInterstitial());  // the first one always shows
  EXPECT_FALSE(kit.ShowInterstitial());
  // 59 frames of 1/60 s are just short of the 1 s interval, and the next step completes it.
  f.engine.Step(59);
  EXPECT_FALSE(kit.ShowInterstitial());
  f.engine.Step();
  EXPECT_TRUE(kit.ShowInterstitial());  // a full second since the last shown
  f.engine.Step(30);
  EXPECT_FALSE(kit.ShowInterstitial());  // counted from the last shown, not the last asked

  EXPECT_EQ(f.kit->Record().interstitialsShown, 2);
  // The three refusals came right after the first advert, 59 frames after it, and 30 frames after
  // the second.
  EXPECT_EQ(f.kit->Record().interstitialsSkipped, 3);
}

TEST(ScriptedPublisherKit, ShowsEveryInterstitialWithoutAnInterval) {
  KitFixture f;
  // With no interval set, adverts can follow one another without a single step between them.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.engine->Kit()->ShowInterstitial());
  EXPECT_EQ(f.kit->Record().interstitialsShown, 3);
  EXPECT_EQ(f.kit->Record().interstitialsSkipped, 0);
}

TEST(ScriptedPublisherKit, RecordsAndLogsEveryCall) {
  KitFixture f;
  f.kit->SetSamples({"music"});
  // Adds to the samples set above and does not replace them: "music" still answers yes below.
  f.kit->JoinSample("night");
  PublisherKit& kit = *f.engine->Kit();
  // Starts after the setup, so the exact count of log lines below covers only the calls made from
  // here on.
  LogCapture capture;

  EXPECT_FALSE(kit.IsInSample("controle"));
  EXPECT_TRUE(kit.IsInSample("music"));
  EXPECT_TRUE(kit.IsInSample("night"));
  // Sample names are matched by case, so this is not "music".
  EXPECT_FALSE(kit.IsInSample("Music"));
  kit.ReportGameStarted(0);
  kit.ShowInterstitial();
  kit.ShowRewardedVideo([](bool) {});
  // Delivers the video's answer, which has to be in the record and the log before they are
  // checked. No mode was set, so it is the default, success.
  f.engine.Step();

  const ScriptedKitRecord& record = f.kit->Record();
  EXPECT_EQ(record.sampleQueries, (std::vector<std::string>{"controle", "music", "night", "Music"}));
  EXPECT_EQ(record.gameStartedReports, 1);
  EXPECT_EQ(record.interstitialsShown, 1);
  EXPECT_EQ(record.rewardedRequests, 1);
  EXPECT_EQ(record.rewardedAnswers, std::vector<bool>{true});
  // Four queries, the report, the interstitial, the request and its answer.
  EXPECT_EQ(capture.Count(LogLevel::Info, "KIT: "), 8);
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "KIT: sample \"music\" queried: in"));
}

}  // namespace
}  // namespace bd
