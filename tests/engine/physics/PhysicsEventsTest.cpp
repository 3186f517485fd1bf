/*
 * Steps a physics world and compares the callbacks it makes, as lines of text, with the expected
 * ones. EventScene builds the objects, and a ContactLog on an object writes its trigger and
 * collision callbacks into one shared CallLog. Take hands over the lines gathered since the last
 * Take, so each check covers just the steps in between. Where ElementsAre is used, the order of
 * the callbacks is part of what is tested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::CallLog;
using test::TestEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Frames of exactly this length give one physics step each, which lets the tests count in steps.
constexpr float kStep = Time::kDefaultFixedStep;

// Writes "label.Enter(other)", "label.Exit(other)" and "label.Collision(other)" lines and
// runs the action set for each kind.
class ContactLog : public Component {
 public:
  ContactLog(CallLog& log, std::string label) : log(log), label(std::move(label)) {}

  // Both hooks may stay empty. They run after the line is written, so a hook that deactivates or
  // destroys its own object still leaves a trace of the callback.
  std::function<void(Collider&)> onEnter;
  std::function<void(Collision&)> onCollision;
  std::optional<Collision> lastCollision;

  void OnTriggerEnter(Collider& other) override {
    log.Add(label + ".Enter(" + other.GetGameObject().name + ")");
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override {
    log.Add(label + ".Exit(" + other.GetGameObject().name + ")");
  }
  void OnCollisionEnter(Collision& collision) override {
    log.Add(label + ".Collision(" + collision.collider->GetGameObject().name + ")");
    // Copied so that a test can inspect it after the step. Its pointers are only good while the
    // objects they point to exist.
    lastCollision = collision;
    if (onCollision) onCollision(collision);
  }

 private:
  CallLog& log;
  std::string label;
};

// Members are built in the order declared, and world needs the engine inside t, so it has to come
// after t.
struct EventScene {
  CallLog log;  // outlives the engine's components
  TestEngine t;
  PhysicsWorld& world = PhysicsWorld::Of(t.engine());

  // The position is local: for a child it is relative to the parent, as with the parts of a car.
  GameObject& Object(const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
    GameObject& o = t.scene().CreateObject(name, parent);
    o.GetTransform().localPosition = position;
    return o;
  }
  BoxCollider& Box(GameObject& o, glm::vec3 size = glm::vec3(1.0f), bool trigger = false) {
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return box;
  }
  // The label is taken from the object's name at this moment.
  ContactLog& Log(GameObject& o) { return o.AddComponent<ContactLog>(log, o.name); }
  Rigidbody& Body(GameObject& o, bool gravity = true) {
    auto& body = o.AddComponent<Rigidbody>();
    body.useGravity = gravity;
    return body;
  }
  void Steps(int n) { t.Step(n, kStep); }
};

TEST(PhysicsEvents, EntersAndExitsATriggerInTheStepTheOverlapStartsAndEnds) {
  EventScene s;
  GameObject& volume = s.Object("Volume", {0, 0, 0});
  s.Box(volume, glm::vec3(2.0f), true);  // x from -1 to 1
  s.Log(volume);
  GameObject& ball = s.Object("Ball", {-3.05f, 0, 0});
  ball.AddComponent<SphereCollider>();  // radius 0.5: overlaps while -1.5 <= x <= 1.5
  s.Log(ball);
  s.Body(ball, false).SetVelocity({5, 0, 0});  // 0.1 per step
  int enteredAt = -1, exitedAt = -1;
  // Steps singly to learn the step of each event. A repeated event would overwrite the number with
  // a later one and fail the check.
  for (int step = 1; step <= 60; ++step) {
    s.Steps(1);
    for (const std::string& line : s.log.Take()) {
      if (line == "Volume.Enter(Ball)") enteredAt = step;
      if (line == "Volume.Exit(Ball)") exitedAt = step;
    }
  }
  EXPECT_EQ(enteredAt, 16);  // x = -1.45 after step 16
  EXPECT_EQ(exitedAt, 46);   // x = 1.55 after step 46
}

// The volume is told of the object that has the collider, Shell. On the other side both Shell and
// Car, which has the body, are told of the volume.
TEST(PhysicsEvents, TellsBothSidesAndTheBodyObjectOfAChildCollider) {
  EventScene s;
  GameObject& volume = s.Object("Volume", {0, 0, 0});
  s.Box(volume, glm::vec3(4.0f), true);
  s.Log(volume);
  GameObject& car = s.Object("Car", {0, 0, 0});
  s.Log(car);
  s.Body(car, false);
  GameObject& shell = s.Object("Shell", {0, 0, 0}, &car);
  s.Box(shell);
  s.Log(shell);
  s.Steps(1);
  EXPECT_THAT(s.log.Take(), ElementsAre("Volume.Enter(Shell)", "Shell.Enter(Volume)", "Car.Enter(Volume)"));
  // Moving the parent carries the shell out of the volume.
  car.GetTransform().localPosition = {20, 0, 0};
  s.Steps(1);
  EXPECT_THAT(s.log.Take(), ElementsAre("Volume.Exit(Shell)", "Shell.Exit(Volume)", "Car.Exit(Volume)"));
}

TEST(PhysicsEvents, GivesNoFurtherCallbackToABodyDeactivatedByItsFirstEnter) {
  EventScene s;
  GameObject& catcher = s.Object("Catch", {0, 0, 0});
  s.Box(catcher, glm::vec3(10.0f), true);
  s.Log(catcher);
  GameObject& car = s.Object("Car", {0, 20, 0});
  s.Body(car, false);
  // The parts sit at x = -1, 0 and 1, and at first at y = 20, far above the volume, which ends at
  // y = 5.
  for (int i = 0; i < 3; ++i) s.Box(s.Object("Part" + std::to_string(i), {i - 1.0f, 0, 0}, &car));
  // Deactivates the car in the middle of the step's callbacks, while the pairs of two more parts
  // are still waiting.
  s.Log(car).onEnter = [&](Collider&) { car.SetActive(false); };
  s.Steps(1);
  ASSERT_THAT(s.log.Take(), IsEmpty());
  // All three parts are inside after the same step.
  car.GetTransform().localPosition = {0, 0, 0};
  s.Steps(1);
  EXPECT_THAT(s.log.Take(), ElementsAre("Catch.Enter(Part0)", "Car.Enter(Catch)"));
  s.Steps(1);
  // Only the pair that was told it began is told it ended.
  EXPECT_THAT(s.log.Take(), ElementsAre("Catch.Exit(Part0)"));
  s.Steps(5);
  EXPECT_THAT(s.log.Take(), IsEmpty());
}

// Both bodies leave between two steps, one deactivated and one destroyed, and the next step has to
// end both pairs.
TEST(PhysicsEvents, EndsTriggerPairsOfCollidersThatLeaveTheWorld) {
  EventScene s;
  GameObject& volume = s.Object("Volume", {0, 0, 0});
  s.Box(volume, glm::vec3(4.0f), true);
  s.Log(volume);
  GameObject& a = s.Object("A", {0, 0, 0});
  s.Box(a);
  s.Body(a, false);
  GameObject& b = s.Object("B", {1, 0, 0});
  s.Box(b);
  s.Body(b, false);
  s.Steps(1);
  // The order of the two pairs does not matter here.
  EXPECT_THAT(s.log.Take(), UnorderedElementsAre("Volume.Enter(A)", "Volume.Enter(B)"));
  a.SetActive(false);
  s.t.scene().Destroy(b);
  s.Steps(1);
  // The deactivated one is still there to be named; the destroyed one ends silently.
  EXPECT_THAT(s.log.Take(), ElementsAre("Volume.Exit(A)"));
  // Coming back counts as a new overlap, so the volume is told again.
  a.SetActive(true);
  s.Steps(1);
  EXPECT_THAT(s.log.Take(), ElementsAre("Volume.Enter(A)"));
}

TEST(PhysicsEvents, FollowsTriggersThatArriveTurnSolidOrLeave) {
  EventScene s;
  GameObject& a = s.Object("A", {0, 0, 0});
  s.Box(a);
  s.Body(a, false);
  s.Log(a);
  // At y = 5 with size 4 the trigger reaches down to y = 3, well above the body's top at 0.5.
  GameObject& first = s.Object("First", {0, 5, 0});
  BoxCollider& firstBox = s.Box(first, glm::vec3(4.0f), true);
  s.Log(first);
  s.Steps(1);
  ASSERT_THAT(s.log.Take(), IsEmpty());

  // A trigger moved over the body, and one added over it later in the run.
  first.GetTransform().localPosition = {0, 0, 0};
  s.Steps(1);
  EXPECT_THAT(s.log.Take(), ElementsAre("First.Enter(A)", "A.Enter(First)"));
  GameObject& second = s.Object("Second", {0, 0, 0});
  BoxCollider& secondBox = s.Box(second, glm::vec3(6.0f), true);
  s.Log(second);
  s.Steps(1);
  EXPECT_THAT(s.log.Take(), ElementsAre("Second.Enter(A)", "A.Enter(Second)"));

  // A trigger that stops being one ends its pairs, as one that leaves the world does; the
  // solid it became then meets the body.
  firstBox.isTrigger = false;
  secondBox.SetEnabled(false);
  s.Steps(1);
  // The exits come before the new collision. Second is still told of its exit, because only its
  // collider was disabled, not its log.
  EXPECT_THAT(s.log.Take(), ElementsAre("Second.Exit(A)", "A.Exit(Second)", "First.Exit(A)", "A.Exit(First)",
                                        "A.Collision(First)", "First.Collision(A)"));
  s.Steps(3);
  EXPECT_THAT(s.log.Take(), IsEmpty());
}

// A static trigger stays quiet about static solids and other triggers inside it, but a kinematic
// body counts. A body that carries a trigger counts too, so the sensor reports the static post.
TEST(PhysicsEvents, ReportsTriggerOverlapsOnlyWhenABodyTakesPart) {
  EventScene s;
  GameObject& volume = s.Object("Volume", {0, 0, 0});
  s.Box(volume, glm::vec3(10.0f), true);
  s.Log(volume);
  s.Box(s.Object("StaticSolid", {1, 0, 0}));
  s.Box(s.Object("OtherTrigger", {2, 0, 0}), glm::vec3(1.0f), true);
  GameObject& kinematic = s.Object("Kinematic", {-1, 0, 0});
  s.Box(kinematic);
  s.Body(kinematic).isKinematic = true;
  GameObject& carrier = s.Object("Carrier", {20, 0, 0});
  s.Body(carrier, false);
  // Local zero under the carrier puts the sensor at x = 20, outside the volume and around the
  // post.
  GameObject& sensor = s.Object("Sensor", {0, 0, 0}, &carrier);
  s.Box(sensor, glm::vec3(1.0f), true);
  s.Log(sensor);
  s.Box(s.Object("Post", {20, 0, 0}));  // a static solid inside the carried sensor
  s.Steps(1);
  EXPECT_THAT(s.log.Take(), ElementsAre("Volume.Enter(Kinematic)", "Sensor.Enter(Post)"));
}

// The ball lands and then rests on the floor for the remaining steps, yet each side gets a single
// line.
TEST(PhysicsEvents, ReportsCollisionEnterOncePerContactStart) {
  EventScene s;
  GameObject& floor = s.Object("Floor", {0, -0.5f, 0});
  s.Box(floor, {20, 1, 20});
  ContactLog& floorLog = s.Log(floor);
  GameObject& ball = s.Object("Ball", {0, 1, 0});
  ball.AddComponent<SphereCollider>();
  ContactLog& ballLog = s.Log(ball);
  Rigidbody& body = s.Body(ball);
  s.Steps(100);
  EXPECT_THAT(s.log.Take(), ElementsAre("Floor.Collision(Ball)", "Ball.Collision(Floor)"));
  ASSERT_TRUE(ballLog.lastCollision.has_value());
  const Collision& hit = *ballLog.lastCollision;
  // Null because the floor has a collider but no body. The floor's own callback sees the ball's
  // body, with the normal pointing the other way.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.collider, floor.GetComponent<Collider>());
  EXPECT_EQ(hit.thisCollider, ball.GetComponent<Collider>());
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
  EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_GT(hit.relativeVelocity.y, 2.0f) << "the floor rises towards the falling ball";
  ASSERT_TRUE(floorLog.lastCollision.has_value());
  EXPECT_EQ(floorLog.lastCollision->rigidbody, &body);
  EXPECT_NEAR(floorLog.lastCollision->contacts[0].normal.y, -1.0f, 1e-3f);
  // Lifted off and dropped again: a new contact.
  ball.GetTransform().localPosition = {0, 2, 0};
  s.Steps(100);
  EXPECT_THAT(s.log.Take(), ElementsAre("Floor.Collision(Ball)", "Ball.Collision(Floor)"));
}

// The step reuses the broadphase boxes set after the last one, so whatever game code moves
// in between must be found where it now stands by the very next step.
TEST(PhysicsEvents, TouchesInTheNextStepWhatGameCodeMovedOntoABody) {
  enum class Mover { Kinematic, Dynamic, Static };
  const struct {
    const char* name;
    Mover mover;
  } cases[] = {{"kinematic body", Mover::Kinematic},
               {"dynamic body (teleported)", Mover::Dynamic},
               {"static collider", Mover::Static}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventScene s;
    GameObject& ball = s.Object("Ball", {0, 0, 0});
    ball.AddComponent<SphereCollider>();
    s.Log(ball);
    // Keeps the ball awake, so the result does not hang on whether a sleeping body is woken by the
    // move.
    s.Body(ball, false).sleepingAllowed = false;
    GameObject& mover = s.Object("Mover", {20, 0, 0});
    s.Box(mover);
    // The static case gets no body at all; of the other two, only the kinematic case sets the
    // flag.
    if (c.mover != Mover::Static) s.Body(mover, false).isKinematic = c.mover == Mover::Kinematic;
    // Gives the mover steps at its far position first, so that a box left over from there would
    // miss the ball.
    s.Steps(5);
    EXPECT_THAT(s.log.Take(), IsEmpty());
    mover.GetTransform().localPosition = {0.9f, 0, 0};  // 0.1 into the ball
    s.Steps(1);
    EXPECT_THAT(s.log.Take(), ElementsAre("Ball.Collision(Mover)"));
  }
}

// The two halves span x from -1 to 1. A ball of radius 0.5 falling at x = 3 passes them by, and
// one at x = 0 comes down over the seam between them.
TEST(PhysicsEvents, SetsOffAHangingKinematicBodyOnlyWhenABodyFallsOntoIt) {
  EventScene s;
  GameObject& floor = s.Object("Floor", {0, -0.5f, 0});
  s.Box(floor, {20, 1, 20});
  GameObject& nuke = s.Object("Nuke", {0, 5, 0});
  s.Box(s.Object("Left", {-0.5f, 0, 0}, &nuke));
  s.Box(s.Object("Right", {0.5f, 0, 0}, &nuke));
  Rigidbody& nukeBody = s.Body(nuke);
  nukeBody.isKinematic = true;
  int blasts = 0;
  // Destroys its own object from inside the callback, so a second call for the other half would
  // show as a second blast.
  s.Log(nuke).onCollision = [&](Collision&) {
    ++blasts;
    s.t.scene().Destroy(nuke);
  };
  s.Steps(100);
  EXPECT_EQ(blasts, 0) << "a hanging kinematic body does not touch static colliders";
  GameObject& ball = s.Object("Ball", {3, 7, 0});
  ball.AddComponent<SphereCollider>();
  s.Body(ball);
  s.Steps(100);
  EXPECT_EQ(blasts, 0) << "the ball misses";
  // Now one that falls onto it.
  ball.GetTransform().localPosition = {0, 7, 0};
  s.Steps(60);
  EXPECT_EQ(blasts, 1);
  EXPECT_THAT(s.log.Take(), ElementsAre("Nuke.Collision(Ball)"));
}

// Both halves reach the floor in the same step, giving two contacts, but the first callback
// destroys the body and the second must not arrive.
TEST(PhysicsEvents, GivesOneCollisionToABodyDestroyedByItsFirstContact) {
  EventScene s;
  GameObject& floor = s.Object("Floor", {0, -0.5f, 0});
  s.Box(floor, {20, 1, 20});
  GameObject& nuke = s.Object("Nuke", {0, 3, 0});
  s.Box(s.Object("Left", {-0.5f, 0, 0}, &nuke));
  s.Box(s.Object("Right", {0.5f, 0, 0}, &nuke));
  Rigidbody& body = s.Body(nuke);
  body.isKinematic = true;
  int blasts = 0;
  s.Log(nuke).onCollision = [&](Collision& collision) {
    ++blasts;
    EXPECT_EQ(collision.collider->GetGameObject().name, "Floor");
    s.t.scene().Destroy(nuke);
  };
  // While kinematic the body hangs at y = 3, so the fall begins only when the flag is cleared.
  s.Steps(5);
  body.isKinematic = false;  // both halves land flat in the same step
  s.Steps(100);
  EXPECT_EQ(blasts, 1);
  // The floor has no body, so the destroyed one was the only one to count.
  EXPECT_EQ(s.world.BodyCount(), 0);
}

}  // namespace
}  // namespace bd
