/*
 * Pins down the engine's frame: the order in which components, routines and systems run, how real
 * time becomes game time and fixed steps, and when scenes change. Recorder components and a
 * logging system write each call to a shared log, which the tests clear after setup and compare
 * with an expected list. Loads that are asked for wait for the end of a frame, so tests step once
 * before they look at the new scene. The last part runs a small random world twice from one seed
 * and compares hashes of the result.
 */
#include "engine/scene/Engine.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::CallLog;
using test::Recorder;
using test::TestEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Hook = Recorder::Hook;

// A frame of this length owes exactly one fixed step, so each fixed call shows up once in the log.
constexpr float kOneFixedStep = Time::kDefaultFixedStep;

// Logs the three engine calls and keeps, for each fixed step, both the length it was given and the
// delta time the clock showed then. It holds references, so the log and the clock must live as
// long as the system.
class LoggingSystem : public EngineSystem {
 public:
  LoggingSystem(CallLog& log, Time& time) : log(log), time(time) {}
  void FixedStep(float step) override {
    log.Add("system.FixedStep");
    steps.push_back(step);
    deltas.push_back(time.DeltaTime());
  }
  void RoutePointer() override { log.Add("system.RoutePointer"); }
  void Render() override { log.Add("system.Render"); }

  std::vector<float> steps;
  std::vector<float> deltas;

 private:
  CallLog& log;
  Time& time;
};

// The text is taken by value because the routine outlives the call that started it. The log is a
// reference and has to outlive the routine.
Routine LogNextFrame(CallLog& log, std::string line) {
  co_await NextFrame{};
  log.Add(std::move(line));
}

// The loop has no exit, so the count tells in how many frames the routine was resumed.
Routine CountFrames(int& count) {
  for (;;) {
    co_await NextFrame{};
    ++count;
  }
}

TEST(Engine, RunsOneFrameInDocumentedOrder) {
  // Declared before the engine and so destroyed after it: recorders still log while the engine is
  // torn down.
  CallLog log;
  TestEngine t;
  t->AddSystem(std::make_unique<LoggingSystem>(log, t->GetTime()));
  t->Scenes().Register("Next", [&](Scene& scene) {
    log.Add("build Next");
    scene.CreateObject("N").AddComponent<Recorder>(log, "n");
  });
  Recorder* a = nullptr;
  GameObject* doomed = nullptr;
  t.Build([&](Scene& scene) {
    a = &scene.CreateObject("A").AddComponent<Recorder>(log, "a");
    doomed = &scene.CreateObject("Doomed");
    doomed->AddComponent<Recorder>(log, "d");
  });
  a->StartRoutine(LogNextFrame(log, "routine"));
  // Both requests are made in the middle of a frame to show when each takes effect. The destroyed
  // object gets no LateUpdate any more, while the scene change waits until the frame is over.
  a->On(Hook::LateUpdate, [&] {
    t.scene().Destroy(*doomed);
    EXPECT_TRUE(t->Scenes().Load("Next"));
    EXPECT_EQ(t->ActiveScene()->Name(), "Test");  // not before the frame ends
  });
  // Drops the Awake and OnEnable lines of the setup, so the list below begins with Start.
  log.Clear();
  t.Step(1, kOneFixedStep);
  // Starts come before the fixed step, and routines resume between Update and LateUpdate. The
  // doomed object is told of its end before rendering, but its destructor runs after it. The old
  // scene is gone completely before the next one is built.
  EXPECT_THAT(log.Take(),
              ElementsAre("a.Start", "d.Start", "a.FixedUpdate", "d.FixedUpdate", "system.FixedStep",
                          "system.RoutePointer", "a.Update", "d.Update", "routine", "a.LateUpdate",
                          "d.OnDisable", "d.OnDestroy", "system.Render", "d.~", "a.OnDisable", "a.OnDestroy",
                          "a.~", "build Next", "n.Awake", "n.OnEnable"));
  EXPECT_EQ(t->ActiveScene()->Name(), "Next");
}

TEST(Time, CapsFrameAtAThirdOfASecond) {
  struct Case {
    const char* name;
    float realSeconds;
    float expected;
  };
  // Too long a frame is cut to a third of a second, even an endless one. Negative and NaN times
  // count as 0, yet the frame itself is still counted.
  const Case cases[] = {
      {"short", 0.1f, 0.1f},
      {"long", 1.0f, 1.0f / 3.0f},
      {"endless", std::numeric_limits<float>::infinity(), 1.0f / 3.0f},
      {"negative", -0.5f, 0.0f},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine t;
    t.Step(1, c.realSeconds);
    const Time& time = t->GetTime();
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), c.expected);
    EXPECT_FLOAT_EQ(time.DeltaTime(), c.expected);
    // The clocks are doubles but must match the float value: 1/3 as a float differs from 1/3 as a
    // double by far more than this check allows.
    EXPECT_DOUBLE_EQ(time.Now(), c.expected);
    EXPECT_DOUBLE_EQ(time.RealNow(), c.expected);
    EXPECT_EQ(time.FrameCount(), 1);
  }
}

TEST(Time, ScalesGameTimeButNotRealTime) {
  TestEngine t;
  Time& time = t->GetTime();
  time.SetTimeScale(0.5f);
  // Values that make no sense leave the scale at 0.5 instead of being clamped.
  for (float ignored :
       {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    time.SetTimeScale(ignored);
  EXPECT_EQ(time.TimeScale(), 0.5f);
  // 30 frames at 1/60 s are 0.5 s of real time and, at half speed, 0.25 s of game time.
  t.Step(30);
  EXPECT_NEAR(time.Now(), 0.25, 1e-5);
  EXPECT_NEAR(time.RealNow(), 0.5, 1e-5);
  EXPECT_NEAR(time.DeltaTime(), 1.0 / 120.0, 1e-6);
  // Zero is a valid scale, a pause: the game clock stays at 0.25 while real time goes on to 1.0.
  time.SetTimeScale(0.0f);
  t.Step(30);
  EXPECT_NEAR(time.Now(), 0.25, 1e-5);
  EXPECT_NEAR(time.RealNow(), 1.0, 1e-5);
}

TEST(Time, RunsAsManyFixedStepsAsAreDue) {
  struct Case {
    float frameSeconds, timeScale;
    int frames;
    int expectedSteps;
  };
  // 0.02 s of scaled time per step; what a frame leaves over carries to the next.
  const Case cases[] = {
      {1.0f / 60.0f, 1.0f, 1, 0},  {1.0f / 60.0f, 1.0f, 2, 1},   {1.0f / 60.0f, 1.0f, 3, 2},
      {1.0f / 60.0f, 1.0f, 7, 5},  {1.0f / 60.0f, 1.0f, 61, 50}, {0.02f, 1.0f, 10, 10},
      {0.05f, 1.0f, 1, 2},         {0.05f, 1.0f, 3, 7},          {1.0f / 3.0f, 1.0f, 1, 16},
      {1.0f, 1.0f, 2, 33},         {1.0f / 60.0f, 2.0f, 4, 6},   {1.0f / 60.0f, 0.5f, 13, 5},
      {1.0f / 60.0f, 0.0f, 30, 0},
  };
  // At 1/60 s the first frame holds 0.0167 s and runs no step, two hold 0.0333 and run one, three
  // hold 0.05 and run two. The two frames of 1 s are first cut to a third each, so 0.667 s gives
  // 33 steps and not 100.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.frames << " frames of " << c.frameSeconds << " s at scale " << c.timeScale);
    CallLog log;
    TestEngine t;
    t.scene().CreateObject("O").AddComponent<Recorder>(log, "a");
    t->GetTime().SetTimeScale(c.timeScale);
    t.Step(c.frames, c.frameSeconds);
    EXPECT_EQ(log.Count("a.FixedUpdate"), c.expectedSteps);
  }
}

TEST(Time, CapsFixedStepsPerFrameAndSlowsTheGameClock) {
  struct Case {
    float frameSeconds;
    int frames, cap;
    int expectedSteps;
    double expectedDropped;  // scaled seconds never run
  };
  // 0.02 s steps. The cap drops what a frame owes past it and the clock with it, so what is
  // left over still carries to the next frame and the game time stays with the steps.
  const Case cases[] = {
      {1.0f / 60.0f, 61, 2, 50, 0.0},  // a fast frame never reaches the cap
      {0.05f, 1, 2, 2, 0.0},           // 2.5 steps due: two run, the half carries
      {0.05f, 2, 2, 4, 0.02},          // 2.5 + 2.5: the second frame owes 3, runs 2
      {1.0f / 3.0f, 1, 2, 2, 0.28},    // a stall of a third of a second: 16 due
      {0.1f, 2, 1, 2, 0.16},           // one step a frame, the rest dropped
      {1.0f / 3.0f, 1, 0, 16, 0.0},    // no cap
  };
  // Worked through for 0.1 s, two frames and a cap of 1: each frame owes 5 steps, runs 1 and drops
  // 4 * 0.02 = 0.08, so 0.16 is lost in all. Game time is then 0.2 - 0.16 = 0.04, just the two
  // steps that ran, while real time still reads 0.2.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frames << " frames of " << c.frameSeconds << " s, cap " << c.cap);
    CallLog log;
    TestEngine t;
    t.scene().CreateObject("O").AddComponent<Recorder>(log, "a");
    t->SetMaxFixedStepsPerFrame(c.cap);
    t.Step(c.frames, c.frameSeconds);
    const Time& time = t->GetTime();
    EXPECT_EQ(log.Count("a.FixedUpdate"), c.expectedSteps);
    EXPECT_NEAR(time.DroppedSeconds(), c.expectedDropped, 1e-5);
    EXPECT_NEAR(time.Now(), c.frames * static_cast<double>(c.frameSeconds) - c.expectedDropped, 1e-5);
    EXPECT_NEAR(time.RealNow(), c.frames * static_cast<double>(c.frameSeconds), 1e-5);
    // The game time never runs ahead of the steps by a whole step.
    EXPECT_LT(time.Now() - c.expectedSteps * 0.02, 0.02);
  }
}

TEST(Time, ReadsFixedStepAsDeltaTimeInsideFixedSteps) {
  CallLog log;
  TestEngine t;
  Time& time = t->GetTime();
  // The engine takes ownership and hands back a reference to the base type. The cast is valid
  // because that very object was just passed in.
  auto& system = static_cast<LoggingSystem&>(t->AddSystem(std::make_unique<LoggingSystem>(log, time)));
  Recorder& r = t.scene().CreateObject("O").AddComponent<Recorder>(log, "a");
  std::vector<float> fixed, frame;
  std::vector<bool> inFixed;
  r.On(Hook::FixedUpdate, [&] {
    fixed.push_back(time.DeltaTime());
    inFixed.push_back(time.InFixedStep());
  });
  // The same clock is read in both hooks: a fixed update must see the step length and an update
  // the frame length.
  r.On(Hook::Update, [&] {
    frame.push_back(time.DeltaTime());
    inFixed.push_back(time.InFixedStep());
  });
  time.SetTimeScale(2.0f);
  t.Step(2);  // 1/30 s of game time each: one fixed step, then two
  // Compared exactly, not nearly: the fixed step must reach the code unchanged, and the time scale
  // of 2 must not be applied to it.
  EXPECT_THAT(fixed, ElementsAre(0.02f, 0.02f, 0.02f));
  EXPECT_THAT(system.steps, ElementsAre(0.02f, 0.02f, 0.02f));
  EXPECT_THAT(system.deltas, ElementsAre(0.02f, 0.02f, 0.02f));
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_FLOAT_EQ(frame[0], 2.0f / 60.0f);
  // The first frame gives one fixed step and an update, the second two fixed steps and an update.
  EXPECT_THAT(inFixed, ElementsAre(true, false, true, true, false));
  EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 1.0f / 60.0f);
}

TEST(Time, CountsTimeSinceSceneLoadFromTheLoad) {
  TestEngine t;
  t->Scenes().Register("Other", [](Scene&) {});
  t.Step(30);
  EXPECT_NEAR(t->GetTime().TimeSinceSceneLoad(), 0.5, 1e-5);
  // The change happens at the end of the next frame, so that frame still counts towards the total
  // time: 31 / 60 s on the clock, and 0 since the load.
  t->Scenes().Load("Other");
  t.Step();
  EXPECT_EQ(t->GetTime().TimeSinceSceneLoad(), 0.0);
  EXPECT_NEAR(t->GetTime().Now(), 31.0 / 60.0, 1e-5);
  t.Step(6);
  EXPECT_NEAR(t->GetTime().TimeSinceSceneLoad(), 0.1, 1e-5);
}

TEST(SceneManager, LogsAndRefusesUnknownScene) {
  TestEngine t;
  LogCapture capture;
  // An unknown name is refused at the call, and the step below shows that nothing was left
  // waiting.
  EXPECT_FALSE(t->Scenes().Load("Nowhere"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Nowhere"));
  t.Step();
  EXPECT_EQ(t->ActiveScene()->Name(), "Test");
  EXPECT_FALSE(t->Scenes().HasScene("Nowhere"));
}

TEST(SceneManager, LoadsAtTheEndOfTheFrameItWasAskedIn) {
  CallLog log;
  TestEngine t;
  t->Scenes().Register("Next", [&](Scene&) { log.Add("build Next"); });
  Recorder& old = t.scene().CreateObject("Old").AddComponent<Recorder>(log, "old");
  t.Step();
  log.Clear();
  // Asked between frames: the scene changes at the end of the next frame, not before it.
  EXPECT_TRUE(t->Scenes().Load("Next"));
  EXPECT_EQ(t->ActiveScene()->Name(), "Test");
  EXPECT_THAT(log.Lines(), IsEmpty());
  // A Ref turns false once its object is gone, so it can be asked after the load, when the plain
  // reference can't be used any more.
  Ref<Recorder> oldRef = old;
  // Whether a frame owes a fixed step depends on the time left over from earlier ones, which is
  // not the point here.
  log.Ignore("FixedUpdate");
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("old.Update", "old.LateUpdate", "old.OnDisable", "old.OnDestroy",
                                      "old.~", "build Next"));
  EXPECT_FALSE(oldRef);
  EXPECT_EQ(t->ActiveScene()->Name(), "Next");
  EXPECT_EQ(t->ActiveScene()->ObjectCount(), 0u);
}

TEST(SceneManager, MovesDontDestroyOnLoadRootWithItsTreeToTheNextScene) {
  CallLog log;
  log.Ignore("FixedUpdate");
  log.Ignore("LateUpdate");
  TestEngine t;
  t->Scenes().Register(
      "Next", [&](Scene& scene) { scene.CreateObject("Fresh").AddComponent<Recorder>(log, "fresh"); });
  GameObject *keeper = nullptr, *keeperChild = nullptr, *stray = nullptr;
  Recorder *keeperRecorder = nullptr, *childRecorder = nullptr;
  // The child's recorder is added before its parent's on purpose. The calls below come in the
  // order the components were made, child, old, keeper, stray, and not in the order of the tree.
  t.Build([&](Scene& scene) {
    keeper = &scene.CreateObject("Keeper");
    keeperChild = &scene.CreateObject("KeeperChild", keeper);
    childRecorder = &keeperChild->AddComponent<Recorder>(log, "child");
    scene.CreateObject("Old").AddComponent<Recorder>(log, "old");
    keeperRecorder = &keeper->AddComponent<Recorder>(log, "keeper");
    // Marked, then moved under an object that goes with the old scene: it goes with it.
    stray = &scene.CreateObject("Stray");
    stray->AddComponent<Recorder>(log, "stray");
    scene.DontDestroyOnLoad(*keeper);
    scene.DontDestroyOnLoad(*stray);
    // The mark counts for a root only. Under "Old" the object is no longer one, so it shares the
    // fate of its new parent.
    stray->GetTransform().SetParent(&scene.Find("Old")->GetTransform());
  });
  keeper->GetTransform().localPosition = {1, 2, 3};
  int frames = 0;
  keeperRecorder->StartRoutine(CountFrames(frames));
  Ref<Recorder> keeperRef = keeperRecorder;
  Ref<GameObject> childRef = keeperChild;
  log.Clear();
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("child.Start", "old.Start", "keeper.Start", "stray.Start",
                                      "child.Update", "old.Update", "keeper.Update", "stray.Update"));

  t->Scenes().Load("Next");
  t.Step();
  // The keeper and its child have no OnDisable, OnDestroy or Awake in this list: they are moved,
  // not torn down and made again.
  EXPECT_THAT(log.Take(), ElementsAre("child.Update", "old.Update", "keeper.Update", "stray.Update",
                                      "old.OnDisable", "old.OnDestroy", "stray.OnDisable", "stray.OnDestroy",
                                      "old.~", "stray.~", "fresh.Awake", "fresh.OnEnable"));
  Scene& next = *t->ActiveScene();
  ASSERT_EQ(next.Name(), "Next");
  ASSERT_TRUE(keeperRef);
  ASSERT_TRUE(childRef);
  EXPECT_EQ(&keeperRecorder->GetScene(), &next);
  EXPECT_EQ(&childRecorder->GetEngine(), &t.engine());
  EXPECT_EQ(next.Find("KeeperChild"), keeperChild);
  EXPECT_EQ(keeperChild->GetTransform().Parent(), &keeper->GetTransform());
  // The child has no offset of its own, so its world position is the keeper's, which shows that
  // the parent link still works.
  EXPECT_EQ(keeperChild->GetTransform().Position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(next.Find("Stray"), nullptr);
  // Fresh, Keeper and KeeperChild.
  EXPECT_EQ(next.ObjectCount(), 3u);

  // Still alive in the new scene, in the order the components were made, and still among its roots.
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("fresh.Start", "child.Update", "keeper.Update", "fresh.Update"));
  // The routine went on across the load and was resumed once in each of the three frames.
  EXPECT_EQ(frames, 3);
  keeper->GetTransform().SetAsLastSibling();
  EXPECT_EQ(next.Roots().back(), &keeper->GetTransform());

  // And through the following load too.
  t->Scenes().Load("Next");
  t.Step();
  EXPECT_TRUE(keeperRef);
  // The first Fresh went with its scene and the new build made another, so the number stays at 3.
  EXPECT_EQ(t->ActiveScene()->ObjectCount(), 3u);
  EXPECT_EQ(frames, 4);
}

// A plain data object outside any scene, with a value from its constructor that shows whether an
// existing asset was handed out or a new one made.
class CarModel : public Object {
 public:
  explicit CarModel(int price) : price(price) {}
  int price;
};

TEST(SceneManager, KeepsDataAssetsAcrossLoads) {
  TestEngine t;
  t->Scenes().Register("Next", [](Scene&) {});
  CarModel& model = t->GetAssets().GetOrCreate<CarModel>("sedan", 120);
  Ref<CarModel> ref = model;
  t->Scenes().Load("Next");
  t.Step();
  EXPECT_TRUE(ref);
  EXPECT_EQ(t->GetAssets().Find<CarModel>("sedan"), &model);
  // The name is already taken, so the existing asset comes back and the price of 999 is ignored.
  EXPECT_EQ(&t->GetAssets().GetOrCreate<CarModel>("sedan", 999), &model);
  EXPECT_EQ(model.price, 120);
  // The name exists, but with another type, so the lookup gives null instead of a wrongly typed
  // pointer.
  EXPECT_EQ(t->GetAssets().Find<Recorder>("sedan"), nullptr);
}

TEST(SceneManager, TearsDownObjectsMadeWhileTheOldSceneUnloads) {
  // The log lives outside this block, so it can be read after the engine has been destroyed.
  CallLog log;
  {
    TestEngine t;
    t->Scenes().Register("Next", [](Scene&) {});
    Recorder& spawner = t.scene().CreateObject("Spawner").AddComponent<Recorder>(log, "spawner");
    spawner.On(Hook::OnDestroy, [&] {
      // An effect spawned on the way out belongs to the dying scene and goes with it.
      spawner.GetScene().CreateObject("Effect").AddComponent<Recorder>(log, "effect");
    });
    t->Scenes().Load("Next");
    t.Step();
    EXPECT_EQ(t->ActiveScene()->ObjectCount(), 0u);
  }
  // The effect gets its full life, each call once, though it was made while its scene was going
  // down. It gets no Start, as no frame of that scene follows.
  EXPECT_EQ(log.Of("effect"), (std::vector<std::string>{"effect.Awake", "effect.OnEnable", "effect.OnDisable",
                                                        "effect.OnDestroy", "effect.~"}));
}

TEST(SceneManager, DefersLoadAskedWhileAnotherSceneLoadsOrTheEngineCloses) {
  CallLog log;
  {
    TestEngine t;
    t->Scenes().Register("Next", [&](Scene& scene) {
      log.Add("build Next");
      Recorder& r = scene.CreateObject("R").AddComponent<Recorder>(log, "r");
      r.On(Hook::OnDestroy, [&r] { r.GetEngine().Scenes().Load("Other"); });
    });
    t->Scenes().Register("Other", [&](Scene&) { log.Add("build Other"); });
    Recorder& leaving = t.scene().CreateObject("Leaving").AddComponent<Recorder>(log, "leaving");
    leaving.On(Hook::OnDestroy, [&leaving] { leaving.GetEngine().Scenes().Load("Other"); });
    // Unloading the first scene makes the leaving recorder ask for "Other" in the middle of this
    // load. "Next" is still finished first, and the ask is kept for the end of the following
    // frame.
    t->Scenes().Load("Next");
    t.Step();
    EXPECT_EQ(t->ActiveScene()->Name(), "Next");
    t.Step();
    EXPECT_EQ(t->ActiveScene()->Name(), "Other");
    // Leaving "Next" asked for "Other" once more during the last load. This later ask replaces it,
    // so the next frame ends in "Next".
    t->Scenes().Load("Next");
    t.Step();
    ASSERT_EQ(t->ActiveScene()->Name(), "Next");
    // Cleared here, so the counts below cover only the closing of the engine.
    log.Clear();
  }
  // Closing the engine tears "Next" down; its ask for "Other" is not acted on.
  EXPECT_EQ(log.Count("build Other"), 0);
  EXPECT_EQ(log.Count("r.OnDestroy"), 1);
}

TEST(Engine, DeliversApplicationEventsToEveryLiveComponent) {
  struct Case {
    const char* name;
    std::function<void(Engine&)> send;
    const char* line;
  };
  // Each event goes to a new engine, so "focus back" and "resumed" are delivered without the
  // opposite event having come first.
  const Case cases[] = {
      {"focus lost", [](Engine& e) { e.SetFocus(false); }, "OnApplicationFocus(false)"},
      {"focus back", [](Engine& e) { e.SetFocus(true); }, "OnApplicationFocus(true)"},
      {"paused", [](Engine& e) { e.SetPaused(true); }, "OnApplicationPause(true)"},
      {"resumed", [](Engine& e) { e.SetPaused(false); }, "OnApplicationPause(false)"},
      {"quit", [](Engine& e) { e.Quit(); }, "OnApplicationQuit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    TestEngine t;
    t.Build([&](Scene& scene) {
      scene.CreateObject("Live").AddComponent<Recorder>(log, "live");
      scene.CreateObject("Disabled").AddComponent<Recorder>(log, "disabled").SetEnabled(false);
      GameObject& inactive = scene.CreateObject("Inactive");
      inactive.AddComponent<Recorder>(log, "inactive");
      inactive.SetActive(false);
      scene.Destroy(scene.CreateObject("Destroyed").AddComponent<Recorder>(log, "destroyed").GetGameObject());
    });
    // This frame starts the first recorders, which sets them apart from the fresh one made after
    // it.
    t.Step();
    // Woken but not yet started still counts as live.
    t.scene().CreateObject("Fresh").AddComponent<Recorder>(log, "fresh");
    log.Clear();
    c.send(t.engine());
    // Disabled, inactive and destroyed components hear nothing. The two live ones are called in
    // the order they were made.
    EXPECT_THAT(log.Take(), ElementsAre(std::string("live.") + c.line, std::string("fresh.") + c.line));
  }
}

TEST(Engine, QuitsOnce) {
  CallLog log;
  TestEngine t;
  t.scene().CreateObject("O").AddComponent<Recorder>(log, "a");
  log.Clear();
  EXPECT_FALSE(t->HasQuit());
  t->Quit();
  // The second call must not send the event again, so components can do their closing work in it
  // without guarding against a repeat.
  t->Quit();
  EXPECT_TRUE(t->HasQuit());
  EXPECT_THAT(log.Take(), ElementsAre("a.OnApplicationQuit"));
}

// A small world driven by the shared generator and by routines: wanderers drift at random,
// a spawner adds them at random intervals and culls a random one when there are too many.
class Wanderer : public Component {
 public:
  void Start() override { StartRoutine(Turn()); }
  // One draw per wanderer and frame, so the number of living wanderers shifts the random values
  // that all others get. A change in update order or spawning therefore shows up in the whole
  // world.
  void Update() override {
    Random& random = GetEngine().GetRandom();
    float dt = GetEngine().GetTime().DeltaTime();
    GetTransform().Translate(GetTransform().Forward() * (speed * dt) +
                             glm::vec3(0, random.Range(-0.1f, 0.1f), 0));
  }

 private:
  // Waiting time, turn and speed are drawn in this fixed order from the shared generator. Swapping
  // two of them would change the world a seed leads to.
  Routine Turn() {
    for (;;) {
      co_await Seconds{GetEngine().GetRandom().Range(0.05f, 0.4f)};
      GetTransform().Rotate({0, GetEngine().GetRandom().Range(-90.0f, 90.0f), 0});
      speed = GetEngine().GetRandom().Range(0.5f, 3.0f);
    }
  }
  float speed = 1.0f;
};

class Spawner : public Component {
 public:
  // Spawning starts with a random wait, while culling is on a fixed beat: first after 0.5 s, then
  // each 0.3 s.
  void Start() override {
    StartRoutine(Spawn());
    InvokeRepeating([this] { Cull(); }, 0.5f, 0.3f);
  }

 private:
  Routine Spawn() {
    for (int n = 0;; ++n) {
      co_await Seconds{GetEngine().GetRandom().Range(0.02f, 0.2f)};
      Random& random = GetEngine().GetRandom();
      // Wanderers are made as children of the spawner, which is how Cull counts and finds them.
      GameObject& o = GetScene().CreateObject("W" + std::to_string(n), &GetGameObject());
      // Values in braces are evaluated from left to right, so x is drawn before z with each
      // compiler. As plain function arguments their order would be open.
      o.GetTransform().localPosition = {random.Range(-5.0f, 5.0f), 0, random.Range(-5.0f, 5.0f)};
      o.AddComponent<Wanderer>();
    }
  }
  // Below 12 children it returns before drawing, so a cull without a victim leaves the random
  // sequence as it was. Otherwise the draw is used directly as a child index, which needs a range
  // that leaves out its upper end.
  void Cull() {
    Transform& root = GetTransform();
    if (root.ChildCount() < 12) return;
    int victim = GetEngine().GetRandom().Range(0, root.ChildCount());
    GetScene().Destroy(root.GetChild(victim).Owner());
  }
};

// Runs a new engine from the seed for the given number of frames and folds the state into one
// number. The hash depends on order, so the same objects in another sequence give another result.
uint64_t WorldHash(uint64_t seed, int frames) {
  EngineServices services;
  services.seed = seed;
  TestEngine t(std::move(services));
  t.Build([](Scene& scene) { scene.CreateObject("Spawner").AddComponent<Spawner>(); });
  t.Step(frames);
  uint64_t hash = 14695981039346656037ull;
  // Takes the value byte by byte, lowest first, so the result does not depend on how the machine
  // stores its numbers.
  auto mix = [&](uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (value >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  // Walks the tree depth first, parent before children, and so covers the hierarchy as well as
  // names and poses.
  std::function<void(const Transform&)> visit = [&](const Transform& tr) {
    for (char ch : tr.Owner().name) mix(static_cast<uint64_t>(ch));
    glm::vec3 p = tr.Position();
    glm::quat q = tr.Rotation();
    // The exact bits are hashed, so even a difference in the last digit counts. No tolerance is
    // wanted here.
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) mix(std::bit_cast<uint32_t>(f));
    for (const Transform* child : tr.Children()) visit(*child);
  };
  for (const Transform* root : t.scene().Roots()) visit(*root);
  mix(t.scene().ObjectCount());
  // The generator's next value goes in last. It reveals a run that made more or fewer draws even
  // if the objects ended up the same.
  mix(static_cast<uint64_t>(t->GetRandom().Range(0, 1 << 30)));
  return hash;
}

TEST(Engine, GivesTheSameWorldForTheSameSeed) {
  // Ten seconds at 1/60 s a frame, long enough for many spawns, turns and culls.
  constexpr int kFrames = 600;
  const uint64_t first = WorldHash(42, kFrames);
  EXPECT_EQ(WorldHash(42, kFrames), first);
  // Guards against a hash that comes out the same whatever happens in the world.
  EXPECT_NE(WorldHash(43, kFrames), first);
}

}  // namespace
}  // namespace bd
