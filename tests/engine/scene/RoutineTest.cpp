/*
 * Steps a test engine frame by frame and checks in which frame coroutine-based routines resume,
 * end or get dropped, and when delayed and repeating calls fire. A host object with one recorder
 * component starts small shared coroutines, which report through references to a counter, a frame
 * number or a log. A routine's life hangs on that component and its object. Frame counting begins
 * at 0 and the first step is frame 1, so an expected frame number is also the number of steps
 * taken on that host.
 */
#include "engine/scene/Routine.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/scene/RoutineRunner.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::CallLog;
using test::Recorder;
using test::TestEngine;
using ::testing::ElementsAre;
using Hook = Recorder::Hook;

// Coroutines take what they use as parameters: parameters live in the coroutine frame,
// whereas a lambda's captures would die with the lambda.

Routine CountFrames(int& count) {
  // Has no end of its own, so it goes on until it is stopped, and count then tells how many passes
  // resumed it.
  for (;;) {
    co_await NextFrame{};
    ++count;
  }
}

// Takes Seconds, RealSeconds or Until alike. A doneFrame still at 0 means the wait has not ended,
// which is unambiguous because nothing here resumes before frame 1.
template <class Wait>
Routine WaitThenMark(Wait wait, Time& time, int64_t& doneFrame) {
  co_await std::move(wait);
  doneFrame = time.FrameCount();
}

Routine Frames(CallLog& log, std::string name, int frames, Time& time) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  log.Add(name + " ends in frame " + std::to_string(time.FrameCount()));
}

Routine Nested(CallLog& log, int innerFrames, Time& time) {
  log.Add("outer starts in frame " + std::to_string(time.FrameCount()));
  co_await Frames(log, "inner", innerFrames, time);
  log.Add("outer resumes in frame " + std::to_string(time.FrameCount()));
  co_await Frames(log, "second inner", innerFrames, time);
  log.Add("outer ends in frame " + std::to_string(time.FrameCount()));
}

Routine Deep(CallLog& log, int depth, Time& time) {
  if (depth == 0) {
    co_await NextFrame{};
    log.Add("deepest ends in frame " + std::to_string(time.FrameCount()));
    co_return;
  }
  co_await Deep(log, depth - 1, time);
  log.Add("level " + std::to_string(depth) + " ends in frame " + std::to_string(time.FrameCount()));
}

// The outer routine never gets past its await; a count that still grows after it is stopped would
// mean the inner one was left running.
Routine AwaitForever(int& count) { co_await CountFrames(count); }

struct Host {
  // Declared before the engine and so destroyed after it: recorders write a line when they are
  // freed, which can happen as late as the engine's teardown.
  CallLog log;
  TestEngine t;
  Recorder* recorder = nullptr;
  Host() {
    t.Build(
        [&](Scene& scene) { recorder = &scene.CreateObject("Host").AddComponent<Recorder>(log, "host"); });
    log.Clear();
  }
  Time& time() { return t->GetTime(); }
};

TEST(Routine, ResumesAfterNextFrameAtTheNextFramesRoutinePass) {
  Host h;
  int count = 0;
  h.recorder->StartRoutine(CountFrames(count));
  // StartRoutine runs the body at once up to its first wait, which here comes before the
  // increment.
  EXPECT_EQ(count, 0);
  h.t.Step();
  EXPECT_EQ(count, 1);
  h.t.Step(9);
  EXPECT_EQ(count, 10);
}

// The expected frame is the first at which the summed time reaches 0.51 s. At scale 2 each frame
// adds 1/30 s, so 15.3 frames are needed and it is the 16th; at 0.5 it takes 61.2 frames, so the
// 62nd. Real waits take 30.6 frames, so the 31st, whatever the scale.
TEST(Routine, WaitsScaledOrRealSeconds) {
  struct Case {
    const char* name;
    float timeScale;
    bool real;
    int64_t doneFrame;  // 0: still waiting after 300 frames of 1/60 s
  };
  // 0.51 s: past the 30th frame, so rounding of the frame length cannot move it.
  const Case cases[] = {
      {"scaled at 1", 1.0f, false, 31},      {"scaled at 2", 2.0f, false, 16},
      {"scaled at 0.5", 0.5f, false, 62},    {"scaled frozen", 0.0f, false, 0},
      {"real at 1", 1.0f, true, 31},         {"real at 2", 2.0f, true, 31},
      {"real while frozen", 0.0f, true, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    h.time().SetTimeScale(c.timeScale);
    int64_t doneFrame = 0;
    if (c.real) {
      h.recorder->StartRoutine(WaitThenMark(RealSeconds{0.51f}, h.time(), doneFrame));
    } else {
      h.recorder->StartRoutine(WaitThenMark(Seconds{0.51f}, h.time(), doneFrame));
    }
    h.t.Step(300);
    EXPECT_EQ(doneFrame, c.doneFrame);
  }
}

TEST(Routine, WaitsUntilConditionHoldsAtARoutinePass) {
  Host h;
  bool open = true;
  int64_t doneFrame = 0;
  // Already true: still resumes no earlier than the next frame.
  h.recorder->StartRoutine(WaitThenMark(Until{[&] { return open; }}, h.time(), doneFrame));
  EXPECT_EQ(doneFrame, 0);
  h.t.Step();
  EXPECT_EQ(doneFrame, 1);

  open = false;
  doneFrame = 0;
  int checks = 0;
  h.recorder->StartRoutine(WaitThenMark(Until{[&] {
                                          ++checks;
                                          return open;
                                        }},
                                        h.time(), doneFrame));
  h.t.Step(4);
  EXPECT_EQ(doneFrame, 0);
  EXPECT_EQ(checks, 4);  // once per routine pass
  open = true;
  // Frame 1 was spent above and frames 2 to 5 found the condition false. Frame 6 makes the fifth
  // check and resumes; the other two steps add none, as an ended wait is not tested again.
  h.t.Step(3);
  EXPECT_EQ(doneFrame, 6);
  EXPECT_EQ(checks, 5);
}

// With two inner frames, the first inner routine ends in frame 2 and the outer one resumes there,
// so the second begins its waits in that same frame and ends in frame 4. An extra frame for each
// hand-over would push the later lines back.
TEST(Routine, RunsAwaitedRoutineToItsEndThenGoesOnInTheSameFrame) {
  struct Case {
    int innerFrames;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {2,
       {"outer starts in frame 0", "inner ends in frame 2", "outer resumes in frame 2",
        "second inner ends in frame 4", "outer ends in frame 4"}},
      // An awaited routine with no waits runs like a plain call.
      {0,
       {"outer starts in frame 0", "inner ends in frame 0", "outer resumes in frame 0",
        "second inner ends in frame 0", "outer ends in frame 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.innerFrames);
    CallLog log;
    Host h;
    RoutineHandle handle = h.recorder->StartRoutine(Nested(log, c.innerFrames, h.time()));
    h.t.Step(6);
    EXPECT_EQ(log.Lines(), c.expected);
    EXPECT_FALSE(h.t->Routines().IsRunning(handle));
  }
}

TEST(Routine, UnwindsDeepNestingInOneFrame) {
  CallLog log;
  Host h;
  h.recorder->StartRoutine(Deep(log, 3, h.time()));
  h.t.Step(3);
  EXPECT_THAT(log.Lines(), ElementsAre("deepest ends in frame 1", "level 1 ends in frame 1",
                                       "level 2 ends in frame 1", "level 3 ends in frame 1"));
}

TEST(Routine, StopsAwaitedRoutineWithTheOneAwaitingIt) {
  struct Case {
    const char* name;
    std::function<void(Host&, RoutineHandle)> stop;
  };
  const Case cases[] = {
      {"StopRoutine", [](Host& h, RoutineHandle outer) { h.recorder->StopRoutine(outer); }},
      {"StopAllRoutines", [](Host& h, RoutineHandle) { h.recorder->StopAllRoutines(); }},
      {"destroy", [](Host& h, RoutineHandle) { h.t.scene().Destroy(h.recorder->GetGameObject()); }},
      {"deactivate", [](Host& h, RoutineHandle) { h.recorder->GetGameObject().SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    int count = 0;
    RoutineHandle outer = h.recorder->StartRoutine(AwaitForever(count));
    h.t.Step(3);
    EXPECT_EQ(count, 3);
    // Called between frames. Stopping the outer routine must take the suspended inner one with it,
    // whichever of the four ways is used.
    c.stop(h, outer);
    h.t.Step(3);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(h.t->Routines().IsRunning(outer));
    EXPECT_EQ(h.t->Routines().Count(), 0u);
  }
}

TEST(Routine, StopsForGoodWhenObjectIsDeactivatedEvenIfReactivatedAtOnce) {
  struct Case {
    const char* name;
    bool componentEnabled;
    // 0 means no frame runs while the object is inactive, so a routine pass could not notice the
    // change; the routine has to be dropped by SetActive itself.
    int framesInactive;
  };
  const Case cases[] = {
      {"enabled, back at once", true, 0},
      {"enabled, back next frame", true, 1},
      {"disabled component, back at once", false, 0},
      {"disabled component, back next frame", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    int count = 0;
    h.recorder->StartRoutine(CountFrames(count));
    h.recorder->SetEnabled(c.componentEnabled);
    h.t.Step(2);
    EXPECT_EQ(count, 2);  // a disabled component's routines go on
    GameObject& o = h.recorder->GetGameObject();
    o.SetActive(false);
    h.t.Step(c.framesInactive);
    o.SetActive(true);
    h.t.Step(3);
    EXPECT_EQ(count, 2);
  }
}

TEST(Routine, StopsWhenItsComponentIsDestroyed) {
  Host h;
  int count = 0;
  h.recorder->StartRoutine(CountFrames(count));
  h.t.Step();
  h.t.scene().Destroy(h.recorder->GetGameObject());
  // Checked before the next step: the routine goes with the Destroy call, not when the memory is
  // freed at the end of the frame.
  EXPECT_EQ(h.t->Routines().Count(), 0u);
  h.t.Step(3);
  EXPECT_EQ(count, 1);
}

// Stops the routine it is running in. The handle comes by reference because StartRoutine returns
// it only after the body has reached its first wait; reading it before that wait would give the 0
// it was set to.
Routine StopsItself(Component& owner, CallLog& log, int how, RoutineHandle& self) {
  co_await NextFrame{};
  log.Add("before");
  switch (how) {
    case 0:
      owner.StopRoutine(self);
      break;
    case 1:
      owner.StopAllRoutines();
      break;
    case 2:
      owner.GetScene().Destroy(owner.GetGameObject());
      break;
    case 3:
      owner.GetGameObject().SetActive(false);
      break;
  }
  // The stop does not cut the body short: it runs on to this wait and is never resumed from it.
  co_await NextFrame{};
  log.Add("after");
}

// Here self is the outer routine's handle, so the inner one stops the routine that is awaiting it.
Routine StopsItselfFromNested(Component& owner, CallLog& log, int how, RoutineHandle& self) {
  co_await StopsItself(owner, log, how, self);
  log.Add("outer after");
}

TEST(Routine, CanStopItselfFromInside) {
  const char* const hows[] = {"StopRoutine", "StopAllRoutines", "destroy own object",
                              "deactivate own object"};
  for (bool nested : {false, true}) {
    for (int how = 0; how < 4; ++how) {
      SCOPED_TRACE(std::string(hows[how]) + (nested ? " from an awaited routine" : ""));
      CallLog log;
      Host h;
      RoutineHandle self = 0;
      self = nested ? h.recorder->StartRoutine(StopsItselfFromNested(*h.recorder, log, how, self))
                    : h.recorder->StartRoutine(StopsItself(*h.recorder, log, how, self));
      h.t.Step(4);
      EXPECT_THAT(log.Lines(), ElementsAre("before"));
      EXPECT_FALSE(h.t->Routines().IsRunning(self));
    }
  }
}

// The condition destroys the object that owns the routine and then returns true. The destruction
// wins: the body is not resumed, so doneFrame stays 0.
TEST(Routine, ConditionMayStopItsOwnRoutine) {
  Host h;
  int64_t doneFrame = 0;
  h.recorder->StartRoutine(WaitThenMark(Until{[&] {
                                          h.t.scene().Destroy(h.recorder->GetGameObject());
                                          return true;
                                        }},
                                        h.time(), doneFrame));
  h.t.Step(2);
  EXPECT_EQ(doneFrame, 0);
}

TEST(Routine, IsDroppedWhenStartedOnInactiveObject) {
  Host h;
  int count = 0;
  h.recorder->GetGameObject().SetActive(false);
  // The handle 0 stands for no routine, and activating the object later does not bring the dropped
  // one back.
  EXPECT_EQ(h.recorder->StartRoutine(CountFrames(count)), 0u);
  h.recorder->GetGameObject().SetActive(true);
  h.t.Step(2);
  EXPECT_EQ(count, 0);
}

TEST(Routine, ResumesInStartOrderBetweenUpdateAndLateUpdate) {
  Host h;
  h.recorder->StartRoutine(Frames(h.log, "first", 1, h.time()));
  h.recorder->StartRoutine(Frames(h.log, "second", 1, h.time()));
  h.log.Ignore("FixedUpdate");
  h.t.Step();
  EXPECT_THAT(h.log.Take(), ElementsAre("host.Start", "host.Update", "first ends in frame 1",
                                        "second ends in frame 1", "host.LateUpdate"));
}

TEST(Component, InvokesOnceAfterScaledDelay) {
  struct Case {
    const char* name;
    float delay;
    // Asked for in frame 1's Update with a delay of 0.01 s, a call is not yet due at that frame's
    // routine pass. The next pass comes 1/60 s, about 0.017 s, later, so the call falls in frame
    // 2.
    std::optional<Hook> calledFrom;  // none: from the test, before the first frame
    float timeScale;
    int64_t expectedFrame;
  };
  const Case cases[] = {
      {"0.51 s", 0.51f, std::nullopt, 1.0f, 31},
      {"0.51 s at time scale 2", 0.51f, std::nullopt, 2.0f, 16},
      {"frozen", 0.51f, std::nullopt, 0.0f, 0},
      // Due at once: the routine pass of the frame it was asked in, if that pass is still to come.
      {"0 s from Update", 0.0f, Hook::Update, 1.0f, 1},
      {"0 s from LateUpdate", 0.0f, Hook::LateUpdate, 1.0f, 2},
      {"0.01 s from Update", 0.01f, Hook::Update, 1.0f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    h.time().SetTimeScale(c.timeScale);
    std::vector<int64_t> calls;
    auto invoke = [&] { h.recorder->Invoke([&] { calls.push_back(h.time().FrameCount()); }, c.delay); };
    bool asked = false;
    if (!c.calledFrom) {
      invoke();
    } else {
      h.recorder->On(*c.calledFrom, [&] {
        if (!std::exchange(asked, true)) invoke();
      });
    }
    h.t.Step(120);
    if (c.expectedFrame == 0) {
      EXPECT_THAT(calls, ::testing::IsEmpty());
    } else {
      EXPECT_THAT(calls, ElementsAre(c.expectedFrame));
    }
  }
}

TEST(Component, InvokesRepeatingOnScheduleWhateverTheFrameLength) {
  struct Case {
    const char* name;
    float delay, period, frameSeconds;
    int frames;
    int expectedCalls;
  };
  const Case cases[] = {
      // 0.1 + 0.25 k <= 3: 12 calls.
      {"quarter seconds", 0.1f, 0.25f, 1.0f / 60.0f, 180, 12},
      // A period that is not a whole number of frames must not lose time each call:
      // 0.1 + 0.11 k <= 9 s: 81 calls.
      {"0.11 s at 60 fps", 0.1f, 0.11f, 1.0f / 60.0f, 540, 81},
      // Frames longer than the period make up the calls they spanned: 0.05 + 0.1 k <= 3: 30 calls.
      {"long frames", 0.05f, 0.1f, 1.0f / 3.0f, 9, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    int calls = 0;
    RoutineHandle handle = h.recorder->InvokeRepeating([&] { ++calls; }, c.delay, c.period);
    h.t.Step(c.frames, c.frameSeconds);
    EXPECT_EQ(calls, c.expectedCalls);
    h.recorder->StopRoutine(handle);
    h.t.Step(c.frames, c.frameSeconds);
    EXPECT_EQ(calls, c.expectedCalls);
  }
}

TEST(Component, StopsInvokeFromInsideItsOwnCall) {
  Host h;
  int calls = 0;
  RoutineHandle handle = 0;
  handle = h.recorder->InvokeRepeating(
      [&] {
        if (++calls == 3) h.recorder->StopRoutine(handle);
      },
      0.0f, 0.05f);
  h.t.Step(60);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(h.t->Routines().IsRunning(handle));

  // A call that destroys its own object ends the repeat too.
  int more = 0;
  h.recorder->InvokeRepeating(
      [&] {
        ++more;
        h.t.scene().Destroy(h.recorder->GetGameObject());
      },
      0.0f, 0.001f);
  // One frame of a third of a second spans over 300 due times at this period. The first call
  // destroys the owner, so the catch-up has to end there.
  h.t.Step(1, 1.0f / 3.0f);
  h.t.Step(5);
  EXPECT_EQ(more, 1);
}

Routine Nothing(int& count) {
  ++count;
  co_return;
}

// The wait splits the work in two: the first batch runs inside StartRoutine, the second inside a
// routine pass, so both ways of entering the body meet the long chain of awaits.
Routine ManyNothings(int& count, int times) {
  for (int i = 0; i < times; ++i) co_await Nothing(count);
  co_await NextFrame{};
  for (int i = 0; i < times; ++i) co_await Nothing(count);
}

TEST(Routine, AwaitsRoutinesThatEndAtOnceWithoutGrowingTheStack) {
  Host h;
  int count = 0;
  // Deep enough to overflow the stack if each one nested a call inside the last.
  h.recorder->StartRoutine(ManyNothings(count, 300000));
  EXPECT_EQ(count, 300000);
  h.t.Step();
  EXPECT_EQ(count, 600000);
}

}  // namespace
}  // namespace bd
