/*
 * Checks JudgeInterstitial, which turns the rules, the game's own interval and a description of
 * the moment into a verdict, with no engine or clock involved. Rows of a table start from Calm(),
 * a moment in which an advert may show, and change only what the row is about, so the verdict can
 * be traced to that change. A second test covers rules set to zero and numbers that make no sense.
 */
#include "engine/publisher/InterstitialPolicy.h"

#include <limits>

#include <gtest/gtest.h>

namespace bd {
namespace {

// A calm moment late in a later session: everything allows an advert.
InterstitialMoment Calm() {
  // Clears each default limit with room to spare: 600 s against a grace of 180, 200 s against an
  // interval of 90, and a 5 s tap gap against 1. A refusal in a row below therefore comes from
  // that row's change.
  return InterstitialMoment{.sessionSeconds = 600.0,
                            .sinceLastShown = 200.0,
                            .firstSession = false,
                            .levelledUp = true,
                            .fingerDown = false,
                            .tapGap = 5.0};
}

TEST(InterstitialPolicy, HoldsBackAdvertsEarlyInASessionTooOftenAndWhileThePlayerTaps) {
  const InterstitialRules rules;  // the demo kit's defaults: 180 s grace, 90 s apart, 1 s quiet
  struct Case {
    const char* what;
    InterstitialMoment moment;
    // The longer of this and the kit's interval counts. With 15 the kit's 90 s hold; with 120 the
    // game's hold, so 100 s after the last advert is still too soon.
    float gameInterval;
    InterstitialVerdict expected;
  };
  // A plain function pointer rather than a template: g++ 12 at -O3 fails inside its inliner on
  // the lambdas of the table below when each one instantiates a helper of its own.
  using Change = void (*)(InterstitialMoment&);
  // Gives each row a fresh Calm() to change, so rows cannot affect one another. Because the
  // parameter is a plain function pointer, a row's lambda must not capture anything.
  const auto with = [](Change change) {
    InterstitialMoment moment = Calm();
    change(moment);
    return moment;
  };
  const Case cases[] = {
      {"a calm moment", Calm(), 15.0f, InterstitialVerdict::Show},
      {"the first one of a session, after the grace", with([](InterstitialMoment& m) {
         // An empty value means no advert has been shown yet, so there is no interval to wait out.
         m.sinceLastShown.reset();
         // Exactly at the limit: 180 s is enough, while 179 s in the next row is not. The interval
         // and the tap gap have rows on their limits too, 90 s and 1 s.
         m.sessionSeconds = 180.0;
       }),
       15.0f, InterstitialVerdict::Show},
      {"within the first three minutes", with([](InterstitialMoment& m) { m.sessionSeconds = 179.0; }), 15.0f,
       InterstitialVerdict::SessionGrace},
      {"the very first purchase of a session", with([](InterstitialMoment& m) {
         // The grace holds even when no advert has been shown before.
         m.sessionSeconds = 3.0;
         m.sinceLastShown.reset();
       }),
       15.0f, InterstitialVerdict::SessionGrace},
      {"a first session before the first level-up", with([](InterstitialMoment& m) {
         m.firstSession = true;
         // Both fields have to change, since Calm() has already levelled up; the next row shows
         // that a first session alone does not hold an advert back.
         m.levelledUp = false;
       }),
       15.0f, InterstitialVerdict::BeforeFirstLevelUp},
      {"a first session after the first level-up", with([](InterstitialMoment& m) { m.firstSession = true; }),
       15.0f, InterstitialVerdict::Show},
      {"a later session at level 1 still", with([](InterstitialMoment& m) { m.levelledUp = false; }), 15.0f,
       InterstitialVerdict::Show},
      {"15 s after the last one, though the game allows 15 s",
       with([](InterstitialMoment& m) { m.sinceLastShown = 15.0; }), 15.0f, InterstitialVerdict::TooSoon},
      {"89 s after the last one", with([](InterstitialMoment& m) { m.sinceLastShown = 89.0; }), 15.0f,
       InterstitialVerdict::TooSoon},
      {"90 s after the last one", with([](InterstitialMoment& m) { m.sinceLastShown = 90.0; }), 15.0f,
       InterstitialVerdict::Show},
      {"a longer interval of the game's wins", with([](InterstitialMoment& m) { m.sinceLastShown = 100.0; }),
       120.0f, InterstitialVerdict::TooSoon},
      {"a finger held down", with([](InterstitialMoment& m) { m.fingerDown = true; }), 15.0f,
       InterstitialVerdict::FingerDown},
      {"a tap 0.4 s before the one that asked", with([](InterstitialMoment& m) { m.tapGap = 0.4; }), 15.0f,
       InterstitialVerdict::Tapping},
      {"a tap a full second before", with([](InterstitialMoment& m) { m.tapGap = 1.0; }), 15.0f,
       InterstitialVerdict::Show},
      {"the first tap of the session", with([](InterstitialMoment& m) { m.tapGap.reset(); }), 15.0f,
       InterstitialVerdict::Show},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, as every row reports from the same line.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JudgeInterstitial(rules, c.gameInterval, c.moment), c.expected) << VerdictText(c.expected);
  }
}

TEST(InterstitialPolicy, RulesSetToZeroOrOffLetEveryOneThrough) {
  const InterstitialRules open{.sessionGraceSeconds = 0.0f,
                               .minIntervalSeconds = 0.0f,
                               .tapQuietSeconds = 0.0f,
                               .waitForFirstLevelUp = false};
  // The least favourable value for each of the four rules above. The finger stays up because none
  // of those four is about it.
  const InterstitialMoment busy{.sessionSeconds = 0.0,
                                .sinceLastShown = 0.0,
                                .firstSession = true,
                                .levelledUp = false,
                                .fingerDown = false,
                                .tapGap = 0.0};
  // A wait of 0 s is met by 0 s elapsed, so a limit of zero really switches its rule off.
  EXPECT_EQ(JudgeInterstitial(open, 0.0f, busy), InterstitialVerdict::Show);
  // Bad numbers count as 0, never as a wait without end.
  const InterstitialRules bad{.sessionGraceSeconds = -5.0f, .minIntervalSeconds = -1.0f};
  // Comparisons with NaN are false, so an interval that is not a number could otherwise hold
  // adverts back for good, depending on how the test is written.
  EXPECT_EQ(JudgeInterstitial(bad, std::numeric_limits<float>::quiet_NaN(), Calm()),
            InterstitialVerdict::Show);
}

}  // namespace
}  // namespace bd
