/*
 * Drives a scene's object pool through spawning, despawning, prewarming and outside destruction,
 * using a template registered with the engine that builds a two-object car. Probes on both objects
 * write lifecycle callbacks and pool hooks into one shared log, so their relative order can be
 * compared as a single list. A counter in the template's factory tells a reused copy from a newly
 * built one. Taking or clearing the log between phases matters, because the expected lists hold
 * only what happened since.
 */
#include "engine/scene/ObjectPool.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::CallLog;
using test::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Logs the pool hooks besides every lifecycle callback.
class PoolProbe : public Recorder {
 public:
  PoolProbe(CallLog& log, std::string label) : Recorder(log, label), log(log) {}
  // Copies the flag at the moment of waking, which shows later whether the factory had finished by
  // then. The base call keeps Awake in the log.
  void Awake() override {
    Recorder::Awake();
    configuredAtAwake = configured;
  }
  void OnSpawned() override { log.Add(Label() + ".OnSpawned"); }
  void OnDespawned() override { log.Add(Label() + ".OnDespawned"); }

  bool configured = false;  // set by the factory after adding the component
  bool configuredAtAwake = false;

 private:
  CallLog& log;
};

class ObjectPoolTest : public ::testing::Test {
 protected:
  ObjectPoolTest() {
    // Per-frame callbacks would otherwise turn up in the exact lists after each step.
    log.Ignore("Update");
    log.Ignore("LateUpdate");
    log.Ignore("FixedUpdate");
    // A car: a scaled root with a probe and a wheel child with another.
    ObjectTemplates::Of(t.engine()).Register("Car", [this](Scene& scene) -> GameObject& {
      // Counts factory runs, so a spawn that leaves it unchanged must have reused a copy.
      ++built;
      GameObject& root = scene.CreateObject("Car");
      root.GetTransform().localScale = glm::vec3(2.0f);
      // The flag is set after AddComponent returns, so it is seen in Awake only if waking is held
      // back until the factory is done.
      root.AddComponent<PoolProbe>(log, "car").configured = true;
      GameObject& wheel = scene.CreateObject("Wheel", &root);
      wheel.AddComponent<PoolProbe>(log, "wheel");
      return root;
    });
    pool = &ObjectPool::Of(t.scene());
  }

  static GameObject& SpawnedOrFail(GameObject* spawned) {
    EXPECT_NE(spawned, nullptr);
    return *spawned;
  }

  CallLog log;  // outlives the engine
  test::TestEngine t;
  ObjectPool* pool = nullptr;
  int built = 0;
};

TEST_F(ObjectPoolTest, SpawnsAWokenCopyAtThePoseAndCallsOnSpawnedAfterActivation) {
  const glm::vec3 at(1.0f, 2.0f, 3.0f);
  const glm::quat turned = Transform::QuatFromEuler({0.0f, 180.0f, 0.0f});
  GameObject& car = SpawnedOrFail(pool->Spawn("Car", at, turned));

  // Each object wakes and is enabled before its child, but OnSpawned waits until the whole copy is
  // active, so a hook can rely on the wheel being awake.
  EXPECT_THAT(log.Take(), ElementsAre("car.Awake", "car.OnEnable", "wheel.Awake", "wheel.OnEnable",
                                      "car.OnSpawned", "wheel.OnSpawned"));
  EXPECT_TRUE(car.GetComponent<PoolProbe>()->configuredAtAwake)
      << "the copy woke before the factory set it up";
  EXPECT_TRUE(car.ActiveInHierarchy());
  EXPECT_EQ(car.GetTransform().Parent(), nullptr) << "a copy lives outside the pool's hierarchy";
  EXPECT_NEAR(glm::distance(car.GetTransform().Position(), at), 0.0f, 1e-5f);
  // The dot product of two unit quaternions is 1 when they are equal.
  EXPECT_NEAR(glm::dot(car.GetTransform().Rotation(), turned), 1.0f, 1e-5f);
  // The first count is copies in use, the second is idle ones.
  EXPECT_EQ(pool->Counts("Car"), (PoolCounts{1, 0}));
  EXPECT_TRUE(pool->IsSpawned(car));

  // Start comes with the next frame, after OnSpawned.
  t.Step();
  EXPECT_THAT(log.Take(), ElementsAre("car.Start", "wheel.Start"));
}

TEST_F(ObjectPoolTest, DespawnKeepsTheCopyAndTheNextSpawnReusesIt) {
  GameObject& parent = t.scene().CreateObject("Spawner");
  parent.GetTransform().localPosition = glm::vec3(5.0f, 0.0f, 0.0f);
  parent.GetTransform().localScale = glm::vec3(3.0f);
  GameObject& car =
      SpawnedOrFail(pool->Spawn("Car", {1.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0), &parent.GetTransform()));
  EXPECT_EQ(car.GetTransform().Parent(), &parent.GetTransform());
  // Taken as a local pose under this parent, x = 1 would land at 5 + 3 * 1 = 8.
  EXPECT_NEAR(car.GetTransform().Position().x, 1.0f, 1e-5f) << "the pose is a world pose";
  // Lets Start run now, so that a Start logged after the reuse below could only be a second one.
  t.Step();
  car.GetTransform().localScale = glm::vec3(0.5f);  // a spawner resizes its car
  car.GetTransform().SetPosition({7.0f, -4.0f, 2.0f});
  log.Clear();

  pool->Despawn(car);
  // Both objects hear OnDespawned before either is disabled, so the hook runs while the copy is
  // still active.
  EXPECT_THAT(log.Take(),
              ElementsAre("car.OnDespawned", "wheel.OnDespawned", "car.OnDisable", "wheel.OnDisable"));
  EXPECT_FALSE(car.ActiveInHierarchy());
  EXPECT_EQ(car.GetTransform().Parent(), &pool->GetTransform());
  EXPECT_NEAR(glm::distance(car.GetTransform().Position(), glm::vec3(7.0f, -4.0f, 2.0f)), 0.0f, 1e-5f)
      << "a despawned copy stays where it was";
  EXPECT_EQ(pool->Counts("Car"), (PoolCounts{0, 1}));
  pool->Despawn(car);  // already idle
  // A second despawn must neither call the hooks again nor disable anything again.
  EXPECT_THAT(log.Lines(), IsEmpty());

  GameObject* again = pool->Spawn("Car", {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(again, &car);
  EXPECT_EQ(built, 1);
  // No Awake here: a copy that has woken once is only enabled again, and then gets its hook.
  EXPECT_THAT(log.Take(), ElementsAre("car.OnEnable", "wheel.OnEnable", "car.OnSpawned", "wheel.OnSpawned"));
  EXPECT_EQ(car.GetTransform().Parent(), nullptr);
  EXPECT_EQ(car.GetTransform().localScale, glm::vec3(2.0f)) << "a reused copy gets the template's scale back";
  EXPECT_EQ(pool->Counts("Car"), (PoolCounts{1, 0}));
  t.Step();
  EXPECT_THAT(log.Lines(), IsEmpty()) << "Start runs once per copy, not once per spawn";
}

TEST_F(ObjectPoolTest, PrewarmedCopiesSleepUntilTheirFirstSpawn) {
  EXPECT_TRUE(pool->Prewarm("Car", 3));
  // Prewarm tops up to a number of copies rather than adding that many, so 3 and then 2 build 3,
  // not 5.
  EXPECT_TRUE(pool->Prewarm("Car", 2));  // already enough
  EXPECT_EQ(built, 3);
  EXPECT_EQ(pool->Counts("Car"), (PoolCounts{0, 3}));
  // Even Awake has not run, although the factory has already added the components.
  EXPECT_THAT(log.Lines(), IsEmpty());

  ASSERT_NE(pool->Spawn("Car"), nullptr);
  EXPECT_THAT(log.Take(), ElementsAre("car.Awake", "car.OnEnable", "wheel.Awake", "wheel.OnEnable",
                                      "car.OnSpawned", "wheel.OnSpawned"));
  EXPECT_EQ(built, 3);
  EXPECT_EQ(pool->Counts("Car"), (PoolCounts{1, 2}));
}

TEST_F(ObjectPoolTest, ForgetsCopiesDestroyedElsewhere) {
  GameObject& live = SpawnedOrFail(pool->Spawn("Car"));
  // The first copy is still in use, so this spawn has to build a second one.
  GameObject& idle = SpawnedOrFail(pool->Spawn("Car"));
  pool->Despawn(idle);
  // Both go through the scene and not through Despawn, one while in use and one while idle, so the
  // pool has to notice by itself.
  t.scene().Destroy(live);
  t.scene().Destroy(idle);
  t.Step();
  EXPECT_EQ(pool->Counts("Car"), (PoolCounts{0, 0}));

  ASSERT_NE(pool->Spawn("Car"), nullptr);
  // Two builds from before plus one now; handing out the idle copy would have left the count at 2.
  EXPECT_EQ(built, 3) << "a destroyed idle copy is never handed out";
  EXPECT_EQ(pool->Counts("Car"), (PoolCounts{1, 0}));
}

// Rounds of many copies, some despawned, then all destroyed by others: the pool keeps
// building new copies, never hands out a destroyed one and counts only the living.
TEST_F(ObjectPoolTest, ManyCopiesDestroyedElsewhereLeaveTheBooksRoundAfterRound) {
  struct Round {
    int spawned;
    int despawned;
  };
  // Mixes rounds where some, all or none of the copies are despawned, with sizes that rise and
  // fall.
  const Round rounds[] = {{40, 10}, {5, 5}, {70, 35}, {1, 0}, {33, 33}};
  int expectedBuilt = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.spawned);
    std::vector<GameObject*> cars;
    for (int i = 0; i < round.spawned; ++i) cars.push_back(&SpawnedOrFail(pool->Spawn("Car")));
    // Every earlier copy has been destroyed, so nothing can be reused and the total grows by the
    // full round: 40, 45, 115, 116, 149.
    expectedBuilt += round.spawned;
    EXPECT_EQ(built, expectedBuilt) << "a copy destroyed in an earlier round was handed out again";
    for (int i = 0; i < round.despawned; ++i) pool->Despawn(*cars[static_cast<size_t>(i)]);
    EXPECT_EQ(pool->Counts("Car"), (PoolCounts{round.spawned - round.despawned, round.despawned}));
    // Despawned copies are inactive and the others active, so one comparison covers both groups:
    // in the first round cars 0 to 9 give false and 10 to 39 true.
    for (GameObject* car : cars) EXPECT_EQ(pool->IsSpawned(*car), car->ActiveSelf());
    for (GameObject* car : cars) t.scene().Destroy(*car);
    t.Step();
    EXPECT_EQ(pool->Counts("Car"), (PoolCounts{0, 0}));
  }
}

TEST_F(ObjectPoolTest, ReportsUnknownTemplatesAndForeignObjects) {
  LogCapture capture;
  EXPECT_EQ(pool->Spawn("Truck"), nullptr);
  EXPECT_FALSE(pool->Prewarm("Truck", 1));
  // One error from Spawn and one from Prewarm.
  EXPECT_EQ(capture.Count(LogLevel::Error, "POOL: no template named 'Truck'"), 2);
  EXPECT_EQ(pool->Counts("Truck"), (PoolCounts{0, 0}));

  GameObject& stranger = t.scene().CreateObject("Stranger");
  stranger.AddComponent<PoolProbe>(log, "stranger");
  // Drops what adding the probe may have logged, leaving only the effects of Despawn.
  log.Clear();
  pool->Despawn(stranger);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "POOL: 'Stranger' was not spawned by this pool"));
  // An object the pool doesn't know is still switched off, but without the OnDespawned hook and
  // without becoming one of its copies.
  EXPECT_FALSE(stranger.ActiveSelf());
  EXPECT_FALSE(pool->IsSpawned(stranger));
  EXPECT_EQ(log.Count("stranger.OnDespawned"), 0);
}

TEST_F(ObjectPoolTest, IsOnePerSceneAndKeepsTemplatesAcrossLoads) {
  EXPECT_EQ(&ObjectPool::Of(t.scene()), pool);
  EXPECT_EQ(pool->GetGameObject().name, "ObjectPool");

  t->Scenes().Register("Other", [](Scene&) {});
  t->Scenes().Load("Other");
  t.Step();
  // Looked up anew through the current scene, because `pool` was obtained from the scene before
  // the load.
  ObjectPool& fresh = ObjectPool::Of(t.scene());
  // Copies are counted per scene, so the new pool starts with none even though the template is
  // still registered.
  EXPECT_EQ(fresh.Counts("Car"), (PoolCounts{0, 0}));
  EXPECT_NE(fresh.Spawn("Car"), nullptr) << "templates belong to the application, not the scene";
}

}  // namespace
}  // namespace bd
