// The boot scene and the small scene tools that go with it: the loader, the sky, the second
// event system's removal and the body velocity log.
#include <gtest/gtest.h>

#include <filesystem>

#include "boot/EventDisable.h"
#include "boot/Loader.h"
#include "boot/MainScene.h"
#include "boot/ObjectKinematicDisplay.h"
#include "boot/Sky.h"
#include "core/MoneyManager.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/text/Culture.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Starts each test with the boot scene just loaded from the shipped tuning and none of its frames
// run yet. Scenes are registered before the load because they are loaded by name.
class BootSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = LoadTuning(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    RegisterGameScenes(test.engine(), *loaded);
    test->Scenes().Load(kBootSceneName);
    test.Step();  // the load happens at the end of this frame
    ASSERT_EQ(test.scene().Name(), kBootSceneName);
  }

  test::TestEngine test;
};

TEST_F(BootSceneTest, SetsSixtyFramesPerSecondAndLoadsMainAfterATenthOfASecond) {
  // SetUp's step ended with the load, so the clock now shows the moment the boot scene appeared.
  const double bootLoadedAt = test->GetTime().Now();
  test.Step();
  EXPECT_EQ(test->GetTime().TargetFrameRate(), 60);
  EXPECT_NE(test.scene().Find("BootCanvas"), nullptr);

  // Negative means not loaded yet. The loop gives up after 60 frames, about one second, so a
  // loader that does nothing fails the test instead of hanging it.
  double mainLoadedAt = -1.0;
  for (int frame = 0; frame < 60 && mainLoadedAt < 0.0; ++frame) {
    // The comma operator runs the step first and reads the clock after it, which gives the time at
    // the end of the frame.
    double frameEnd = (test.Step(), test->GetTime().Now());
    if (test.scene().Name() == kMainSceneName) mainLoadedAt = frameEnd;
  }
  ASSERT_GE(mainLoadedAt, 0.0) << "Main never loaded";
  EXPECT_GE(mainLoadedAt - bootLoadedAt, Loader::kLoadDelaySeconds - 1e-6);
  // Leaves room for rounding up to a whole frame and for the load at a frame's end. With a delay
  // of 0.1 s, which is 6 frames, a load after 8 frames (0.133 s) passes and one after 9 (0.150 s)
  // fails.
  EXPECT_LT(mainLoadedAt - bootLoadedAt, Loader::kLoadDelaySeconds + 2.5 / 60.0);
  EXPECT_EQ(test.scene().Find("BootCanvas"), nullptr);
  // Main appeared at the end of a frame, so its objects get one frame to run before the wallet is
  // looked up.
  test.Step();
  EXPECT_NE(MoneyManager::instance.Get(), nullptr);  // the game is running
}

TEST_F(BootSceneTest, TheLoaderSurvivesEveryLaterLoadAndLoadsMainOnlyOnce) {
  const GameObject* loader = test.scene().Find("Loader");
  ASSERT_NE(loader, nullptr);
  test.StepSeconds(0.3f);
  ASSERT_EQ(test.scene().Name(), kMainSceneName);
  EXPECT_EQ(test.scene().Find("Loader"), loader);
  EXPECT_EQ(test.scene().FindAll<Loader>().size(), 1u);

  // By identity, not address: a new wallet may reuse the freed memory of the old one.
  ASSERT_NE(MoneyManager::instance.Get(), nullptr);
  // The number is copied now because the wallet itself goes away when Main is loaded again below.
  const uint64_t wallet = MoneyManager::instance->InstanceId();
  test.StepSeconds(1.0f);
  EXPECT_EQ(MoneyManager::instance->InstanceId(), wallet);  // no second load of Main

  test->Scenes().Load(kMainSceneName);
  // The first step ends with the load, the second runs the new scene.
  test.Step(2);
  EXPECT_EQ(test.scene().Find("Loader"), loader);
  ASSERT_NE(MoneyManager::instance.Get(), nullptr);
  EXPECT_NE(MoneyManager::instance->InstanceId(), wallet);
}

TEST_F(BootSceneTest, MainKeepsOneEventSystem) {
  test.StepSeconds(0.3f);
  ASSERT_EQ(test.scene().Name(), kMainSceneName);
  EXPECT_EQ(test.scene().FindAll<UiEventSystem>().size(), 1u);
}

TEST(Sky, TakesTheTargetsWorldPositionEveryFrameAndKeepsItsRotation) {
  test::TestEngine test;
  GameObject* target = nullptr;
  GameObject* sky = nullptr;
  test.Build([&](Scene& scene) {
    GameObject& rig = scene.CreateObject("Rig");
    // With this offset, a sky that copied the target's position into its local position would end
    // up at x = 105 instead of 5.
    rig.GetTransform().localPosition = glm::vec3(100.0f, 0.0f, 0.0f);  // the sky's own parent is offset
    sky = &scene.CreateObject("Sky", &rig);
    sky->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 30.0f, 0.0f));
    sky->AddComponent<Sky>();
    target = &scene.CreateObject("Camera");
    target->GetTransform().localPosition = glm::vec3(5.0f, 17.0f, 40.0f);
    sky->GetComponent<Sky>()->target = target;
  });
  // Taken before the first frame, so that any turn the sky makes while following shows up in the
  // comparison at the end.
  const glm::quat rotation = sky->GetTransform().Rotation();
  test.Step();
  EXPECT_EQ(sky->GetTransform().Position(), glm::vec3(5.0f, 17.0f, 40.0f));

  // A move tweened this frame is followed the same frame.
  test->Tweens().MoveX(*target, 25.0f, 0.5f);
  // Halfway through the tween, so the target is moving. A sky that copied the position before the
  // tweens ran would lag one frame behind. The check compares with the target itself and so does
  // not depend on the easing curve.
  test.StepSeconds(0.25f);
  EXPECT_FLOAT_EQ(sky->GetTransform().Position().x, target->GetTransform().Position().x);
  // 0.75 s in all, past the tween's end at 0.5 s, so the target has come to rest at 25.
  test.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(sky->GetTransform().Position().x, 25.0f);
  EXPECT_EQ(sky->GetTransform().Rotation(), rotation);

  // The sky was given this object as its target and must cope with its loss. The second step runs
  // a frame after the one in which the object goes.
  test.scene().Destroy(*target);
  test.Step(2);
  EXPECT_FLOAT_EQ(sky->GetTransform().Position().x, 25.0f);  // stays where it was
}

TEST(EventDisable, RemovesItsObjectOnlyWhenTwoOrMoreEventSystemsAreActive) {
  struct Case {
    int activeOthers;
    int inactiveOthers;
    bool removed;
  };
  // The tested object has an active event system of its own, so the total is one more than the
  // first number: {0, 2} leaves one active and the object stays, {1, 0} makes two and it goes.
  // Inactive ones do not count.
  const Case cases[] = {{0, 0, false}, {0, 2, false}, {1, 0, true}, {2, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.activeOthers << " active and " << c.inactiveOthers
                                    << " inactive other event systems");
    test::TestEngine test;
    GameObject* own = nullptr;
    test.Build([&](Scene& scene) {
      for (int i = 0; i < c.activeOthers + c.inactiveOthers; ++i) {
        GameObject& other = scene.CreateObject("Other");
        other.AddComponent<UiEventSystem>();
        // The first activeOthers objects stay active and the rest are switched off before the
        // tested object is created, so its check finds them in their final state.
        other.SetActive(i < c.activeOthers);
      }
      own = &scene.CreateObject("EventSystem");
      own->AddComponent<UiEventSystem>();
      own->AddComponent<EventDisable>();
    });
    // Removal is decided while the scene is built, before any frame. The pointer is read here and
    // not after the step, when a removed object may be gone.
    EXPECT_EQ(own->IsDestroyed(), c.removed);
    test.Step();
    // FindAll skips inactive objects: with two inactive others the count is 1, the tested object's
    // own. When that object was removed, just the active others are left.
    EXPECT_EQ(test.scene().FindAll<UiEventSystem>().size(), c.activeOthers > 0 ? size_t(c.activeOthers) : 1u);
  }
}

TEST(EventDisable, TheNewScenesEventSystemGoesWhenOneIsKeptAcrossTheLoad) {
  test::TestEngine test;
  // Both scenes use the same setup, so it is the order of arrival that decides which object goes.
  // Kept arrives alone and passes its check; Fresh arrives as the second active event system and
  // is removed.
  auto eventSystem = [](Scene& scene, const char* name) -> GameObject& {
    GameObject& object = scene.CreateObject(name);
    object.AddComponent<UiEventSystem>();
    object.AddComponent<EventDisable>();
    return object;
  };
  test->Scenes().Register("First",
                          [&](Scene& scene) { scene.DontDestroyOnLoad(eventSystem(scene, "Kept")); });
  test->Scenes().Register("Second", [&](Scene& scene) { eventSystem(scene, "Fresh"); });
  test->Scenes().Load("First");
  test.Step();
  test->Scenes().Load("Second");
  test.Step();
  ASSERT_EQ(test.scene().Name(), "Second");
  EXPECT_NE(test.scene().Find("Kept"), nullptr);
  EXPECT_EQ(test.scene().Find("Fresh"), nullptr);
}

// A body floating without gravity at a known velocity.
class ObjectKinematicDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result is not used; the call is there so that the engine has its physics world before
    // the body is built.
    PhysicsWorld::Of(test.engine());
    test.Build([&](Scene& scene) {
      GameObject& ball = scene.CreateObject("Ball");
      ball.AddComponent<SphereCollider>();
      body = &ball.AddComponent<Rigidbody>();
      // Gravity would change the y velocity at every step and angular drag would slow the spin,
      // and the logged numbers would no longer match the ones set below.
      body->useGravity = false;
      body->angularDrag = 0.0f;
      display = &ball.AddComponent<ObjectKinematicDisplay>();
    });
    // This frame is logged too, before the velocities are set, but the tests start their
    // LogCapture later and do not count it.
    test.Step();
    // The values test the format: -3.5 must gain a zero to read -3.50, and 0.004 must round to
    // 0.00.
    body->SetVelocity(glm::vec3(1.25f, -3.5f, 0.004f));
    body->SetAngularVelocity(glm::vec3(0.0f, 0.5f, -2.0f));
  }
  // The current culture is shared by the whole process. Left at German, it would put decimal
  // commas into the output of later tests.
  void TearDown() override { Culture::SetCurrent(Culture::Invariant()); }

  test::TestEngine test;
  Rigidbody* body = nullptr;
  ObjectKinematicDisplay* display = nullptr;
};

TEST_F(ObjectKinematicDisplayTest, LogsVelocityThenAngularVelocityEveryFrameWithTwoDecimals) {
  LogCapture log;
  test.Step(3);
  EXPECT_EQ(log.Count(LogLevel::Info, "Object Velocity: (1.25, -3.50, 0.00)"), 3);
  EXPECT_EQ(log.Count(LogLevel::Info, "Object Angular Velocity: (0.00, 0.50, -2.00)"), 3);
  // Counts alone do not show the order, so the lines are collected as logged, leaving out messages
  // from other parts of the engine.
  std::vector<std::string> lines;
  for (const LogEntry& entry : log.Entries())
    if (entry.message.starts_with("Object ")) lines.push_back(entry.message);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("Object Velocity: ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("Object Angular Velocity: ")) << lines[1];
  EXPECT_FLOAT_EQ(display->objectVelocity.x, 1.25f);
}

TEST_F(ObjectKinematicDisplayTest, WritesTheNumbersInTheCurrentCulture) {
  auto german = Culture::FromName("de-DE");
  ASSERT_TRUE(german.has_value());
  // German changes the decimal point to a comma but not the separator, so a comma followed by a
  // space still divides the three numbers.
  Culture::SetCurrent(*german);
  LogCapture log;
  test.Step();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Object Velocity: (1,25, -3,50, 0,00)"));
}

TEST(ObjectKinematicDisplayWithoutBody, WarnsOnceAndLogsNoVelocities) {
  test::TestEngine test;
  // Starts before the scene is built, so the warning is caught whether it comes during the build
  // or in the first frame.
  LogCapture log;
  test.Build([](Scene& scene) { scene.CreateObject("Empty").AddComponent<ObjectKinematicDisplay>(); });
  test.Step(5);
  // Five frames but one warning: the missing body must not fill the log at every frame.
  EXPECT_EQ(log.Count(LogLevel::Warning, "has no rigid body"), 1);
  EXPECT_FALSE(log.Contains(LogLevel::Info, "Object Velocity"));
}

}  // namespace
}  // namespace bd
