/*
 * Runs small scenes through the physics engine and compares bodies, colliders and world queries
 * with values worked out by hand. A test builds a PhysicsScene of its own, adds objects and
 * components through its helpers, advances whole fixed steps and then reads transforms, velocities
 * or query results, so no gravity setting or body carries over between tests. New colliders and
 * switched-off ones show in queries at once, while a changed transform or size counts from the
 * next step or SyncTransforms. Forces likewise wait for the next step. Most expected numbers
 * therefore depend on exactly how many steps ran before the check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Used both as the frame time handed to the engine and in the expected values. It has to stay the
// engine's own fixed step, or a frame would no longer equal one physics step and the formulas
// below would count the wrong number of steps.
constexpr float kStep = Time::kDefaultFixedStep;

// A headless scene whose frames are exactly one physics step each.
struct PhysicsScene {
  // Must stay declared before `world`: members are initialised in declaration order, and `world`
  // is looked up through this engine.
  TestEngine t;
  PhysicsWorld& world = PhysicsWorld::Of(t.engine());

  // The position is local, so with a parent it is an offset in the parent's frame. A child at {0,
  // 0, -1} under a car at z = 10 stands at z = 9.
  GameObject& Object(const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
    GameObject& o = t.scene().CreateObject(name, parent);
    o.GetTransform().localPosition = position;
    return o;
  }
  // The size is in the object's local space, so the transform's scale multiplies it. The returned
  // reference lets a test resize the box or turn it into a trigger later.
  BoxCollider& Box(GameObject& o, glm::vec3 size = glm::vec3(1.0f)) {
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    return box;
  }
  // A static floor whose top face is at y = 0.
  GameObject& Floor() {
    // The centre at -0.5 plus half of the height 1 gives the top at 0. No Rigidbody is added,
    // which is what keeps the floor in place.
    GameObject& floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {100, 1, 100});
    return floor;
  }
  // May be called before or after the colliders are added, on the object itself or on its
  // children; the tests use both orders.
  Rigidbody& Body(GameObject& o, float mass = 1.0f) {
    auto& body = o.AddComponent<Rigidbody>();
    body.mass = mass;
    return body;
  }
  void Steps(int n) { t.Step(n, kStep); }
};

TEST(Rigidbody, FallsTheIntegratedDistanceUnderGravity) {
  PhysicsScene s;
  GameObject& ball = s.Object("Ball", {0, 100, 0});
  // A round 10 keeps the expected sums easy to check by hand. The setting belongs to this scene's
  // world.
  s.world.SetGravity({0, -10, 0});
  ball.AddComponent<SphereCollider>();
  Rigidbody& body = s.Body(ball);
  const int n = 50;
  s.Steps(n);
  // Velocity first, then position, each step: y = y0 - g dt² n (n + 1) / 2.
  EXPECT_NEAR(ball.GetTransform().Position().y, 100.0f - 10.0f * kStep * kStep * n * (n + 1) / 2.0f, 1e-3f);
  // No drag is set on this body, so both sums hold only while the default linear drag is zero.
  // With a step of 0.02 s, 50 steps would give a speed of -10 and a drop of 10 · 0.0004 · 1275 =
  // 5.1, to y = 94.9.
  EXPECT_NEAR(body.Velocity().y, -10.0f * kStep * n, 1e-4f);
  EXPECT_NEAR(ball.GetTransform().Position().x, 0.0f, 1e-6f);
}

// Bodies that touch nothing take their forces outside the contact solver, those that touch
// something inside it; a body whose box merely overlaps another's (a pair with no contact
// points) is one of the former and must get its forces exactly once, whatever the solver
// does for the others in the same step.
TEST(Rigidbody, GetsItsForcesOnceBesideAWallWhileAnotherBodyRestsOnTheFloor) {
  PhysicsScene s;
  s.world.SetGravity({0, -10, 0});
  s.Floor();
  // Its bottom face starts exactly on the floor and it stands 10 away from the wall, so the floor
  // is the one thing it touches. This is the body that gives the contact solver work in the same
  // steps.
  GameObject& resting = s.Object("Resting", {10, 0.5f, 0});
  s.Box(resting);
  Rigidbody& restingBody = s.Body(resting);
  GameObject& wall = s.Object("Wall", {0, 10, 0});
  // Spans y = 0 to 20. The falling box starts at 15 and at a step of 0.02 s drops 10 · 0.0004 ·
  // 465 = 1.86 in 30 steps, so it stays beside the wall and clear of the floor for the whole run.
  s.Box(wall, {1, 20, 1});
  // 0.01 from the wall: the broadphase boxes overlap, the shapes never touch.
  GameObject& falling = s.Object("Falling", {1.01f, 15, 0});
  s.Box(falling);
  Rigidbody& fallingBody = s.Body(falling);
  // Drag would shave the speed and blur the exact sum compared below.
  fallingBody.drag = 0.0f;
  const int n = 30;
  s.Steps(n);
  // Forces taken twice would double this speed, and forces skipped would leave it at 0, so the
  // tight tolerance catches both. The sideways check shows that the near wall gave no push.
  EXPECT_NEAR(fallingBody.Velocity().y, -10.0f * kStep * n, 1e-4f);
  EXPECT_NEAR(fallingBody.Velocity().x, 0.0f, 1e-6f);
  EXPECT_NEAR(resting.GetTransform().Position().y, 0.5f, 0.02f) << "the floor still holds it";
  EXPECT_NEAR(restingBody.Velocity().y, 0.0f, 0.05f);
}

TEST(Rigidbody, DoesNotFallWithoutGravityOrWhenKinematic) {
  PhysicsScene s;
  GameObject& floating = s.Object("Floating", {0, 10, 0});
  s.Box(floating);
  // The two bodies stay up for different reasons: this one has gravity switched off, while the
  // held one keeps useGravity at its default and relies on isKinematic alone.
  s.Body(floating).useGravity = false;
  GameObject& held = s.Object("Held", {5, 10, 0});
  s.Box(held);
  s.Body(held).isKinematic = true;
  s.Steps(20);
  EXPECT_FLOAT_EQ(floating.GetTransform().Position().y, 10.0f);
  EXPECT_FLOAT_EQ(held.GetTransform().Position().y, 10.0f);
}

TEST(Rigidbody, AppliesAddedForceForExactlyOneStepInEachMode) {
  struct Case {
    ForceMode mode;
    float expectedDeltaV;  // for 10 units along X on a 2 kg body
  };
  // Force and Impulse divide by the mass, Force and Acceleration are multiplied by the step. At a
  // step of 0.02 s the four speeds would be 0.1, 0.2, 5 and 10, so mixing up two modes cannot
  // pass.
  const Case cases[] = {
      {ForceMode::Force, 10.0f / 2.0f * kStep},
      {ForceMode::Acceleration, 10.0f * kStep},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  // A new scene per case, since speed gained in one mode would add to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PhysicsScene s;
    GameObject& o = s.Object("Box", {0, 10, 0});
    s.Box(o);
    Rigidbody& body = s.Body(o, 2.0f);
    body.useGravity = false;
    s.Steps(1);
    body.AddForce({10, 0, 0}, c.mode);
    EXPECT_FLOAT_EQ(body.Velocity().x, 0.0f) << "acts at the next step, not at once";
    s.Steps(1);
    EXPECT_NEAR(body.Velocity().x, c.expectedDeltaV, 1e-5f);
    // If the push stayed in force, these three steps would bring it to four times the expected
    // speed, for example 20 instead of 5 for Impulse.
    s.Steps(3);
    EXPECT_NEAR(body.Velocity().x, c.expectedDeltaV, 1e-5f) << "cleared after one step";
  }
}

TEST(Rigidbody, SumsForcesAddedBetweenStepsAndAppliesTorque) {
  PhysicsScene s;
  GameObject& o = s.Object("Box", {0, 10, 0});
  s.Box(o);
  Rigidbody& body = s.Body(o, 1.0f);
  body.useGravity = false;
  // The spin is compared again after one more step without torque, and angular drag would have
  // slowed it by then.
  body.angularDrag = 0.0f;
  s.Steps(1);
  // Two frames' worth of pushes before one step: both count.
  body.AddForce({0, 0, 5});
  body.AddForce({0, 0, 5});
  // Acceleration mode leaves the box's inertia out of the result: 3 units over one step give a
  // spin of 3 · kStep whatever the shape.
  body.AddTorque({0, 3, 0}, ForceMode::Acceleration);
  s.Steps(1);
  // Two pushes of 5 on 1 kg make 10 · kStep. Had the second replaced the first, the result would
  // be half of that.
  EXPECT_NEAR(body.Velocity().z, 10.0f * kStep, 1e-5f);
  EXPECT_NEAR(body.AngularVelocity().y, 3.0f * kStep, 1e-5f);
  s.Steps(1);
  EXPECT_NEAR(body.AngularVelocity().y, 3.0f * kStep, 1e-5f);
}

TEST(Rigidbody, FallsAsleepAtRestOnlyWhenAllowed) {
  PhysicsScene s;
  s.Floor();
  GameObject& a = s.Object("A", {0, 0.5f, 0});
  s.Box(a);
  Rigidbody& sleepy = s.Body(a);
  // Three units from A, so the boxes do not touch and the one kept awake cannot disturb the one
  // that should sleep.
  GameObject& b = s.Object("B", {3, 0.5f, 0});
  s.Box(b);
  Rigidbody& awake = s.Body(b);
  awake.sleepingAllowed = false;
  // The test does not fix how long falling asleep takes, just that 200 steps of rest are enough.
  s.Steps(200);
  EXPECT_TRUE(sleepy.IsSleeping());
  EXPECT_FALSE(awake.IsSleeping());
}

TEST(Rigidbody, WakesWhenAForceIsAdded) {
  PhysicsScene s;
  s.Floor();
  GameObject& o = s.Object("Box", {0, 0.5f, 0});
  s.Box(o);
  Rigidbody& body = s.Body(o);
  s.Steps(5);
  // Puts the body to sleep by hand, so the test does not depend on how long the engine waits
  // before doing it. The ten steps after it show that resting contact with the floor does not wake
  // the body.
  body.Sleep();
  s.Steps(10);
  ASSERT_TRUE(body.IsSleeping());
  const float restingY = o.GetTransform().Position().y;
  // On 1 kg for one step of 0.02 s this gives 4 m/s less 0.196 from gravity. Three steps then lift
  // the box by about 0.22, well over the 0.05 asked for.
  body.AddForce({0, 200, 0});
  // Waking happens in the AddForce call itself, before a step has run.
  EXPECT_FALSE(body.IsSleeping());
  s.Steps(3);
  EXPECT_GT(o.GetTransform().Position().y, restingY + 0.05f);
}

TEST(Rigidbody, KeepsGravityWhenSwitchedFromKinematicToDynamic) {
  PhysicsScene s;
  GameObject& o = s.Object("Nuke", {0, 20, 0});
  s.Box(o);
  Rigidbody& body = s.Body(o);
  body.isKinematic = true;
  // These kinematic steps must not store up any fall speed. Gravity gathered here would show in
  // the velocity check further down, which counts the 25 dynamic steps alone.
  s.Steps(30);
  EXPECT_FLOAT_EQ(o.GetTransform().Position().y, 20.0f);
  // A kinematic body follows its transform; switched to dynamic it starts from rest.
  o.GetTransform().localPosition = {1, 15, 0};
  // The body takes the new place from the transform during a step, so its own Position() is read
  // after one.
  s.Steps(1);
  EXPECT_FLOAT_EQ(body.Position().y, 15.0f);
  body.isKinematic = false;
  s.Steps(25);
  // At a step of 0.02 s the speed is about -4.9 and the drop 9.81 · 0.0004 · 325 = 1.28, counted
  // from the moved height of 15 and not from the original 20.
  EXPECT_NEAR(body.Velocity().y, -9.81f * kStep * 25, 0.05f);
  EXPECT_NEAR(o.GetTransform().Position().y, 15.0f - 9.81f * kStep * kStep * 25 * 26 / 2, 1e-3f);
  // And back: it stops where it is and hangs.
  body.isKinematic = true;
  // One step lets the switch take effect before the height is recorded; the ten after it must not
  // change that height at all.
  s.Steps(1);
  const float heldY = o.GetTransform().Position().y;
  s.Steps(10);
  EXPECT_FLOAT_EQ(o.GetTransform().Position().y, heldY);
}

TEST(Rigidbody, TeleportsWhenGameCodeMovesItsTransform) {
  PhysicsScene s;
  GameObject& o = s.Object("Box", {0, 10, 0});
  s.Box(o);
  Rigidbody& body = s.Body(o);
  body.useGravity = false;
  body.SetVelocity({1, 0, 0});
  s.Steps(5);
  o.GetTransform().SetPosition({50, 3, 0});
  s.Steps(1);
  // The move is taken in before the body is integrated, so the same step already carries it on by
  // 1 m/s · kStep. Had the simulation written its old place back, x would be near 0.1.
  EXPECT_NEAR(o.GetTransform().Position().x, 50.0f + kStep, 1e-4f);
  EXPECT_NEAR(o.GetTransform().Position().y, 3.0f, 1e-5f);
  EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-5f) << "velocity kept";
}

TEST(Rigidbody, RestsOnAFloorWithTheChildColliderPlacementAndScale) {
  PhysicsScene s;
  s.Floor();
  // The body's own object is scaled 2: its child's box (1 high, 0.5 above the origin) becomes
  // 2 high, centred 1 above the origin.
  GameObject& car = s.Object("Car", {0, 5, 0});
  car.GetTransform().localScale = glm::vec3(2.0f);
  GameObject& shell = s.Object("Shell", {0, 0.5f, 0}, &car);
  s.Box(shell);
  // The body's own object has no collider; the one that lands belongs to the child.
  s.Body(car);
  s.Steps(150);
  // The origin ends at floor level because the scaled box reaches from 0 to 2 above it. Scaling
  // the offset but not the size would leave the origin near -0.5, and scaling the size but not the
  // offset near +0.5.
  EXPECT_NEAR(car.GetTransform().Position().y, 0.0f, 0.05f);
  EXPECT_NEAR(car.GetTransform().Position().x, 0.0f, 1e-3f);
}

TEST(Rigidbody, TakesInShapeChangesAtTheNextStep) {
  PhysicsScene s;
  GameObject& car = s.Object("Car", {0, 0, 10});
  s.Body(car).useGravity = false;
  GameObject& shell = s.Object("Shell", {0, 0, 0}, &car);
  BoxCollider& box = s.Box(shell);
  // Measures from the world origin along +Z to the box's near face: 10 less half of the box's
  // depth, so 9.5 for the unit box.
  auto distance = [&] { return s.world.Raycast({0, 0, 0}, {0, 0, 1})->distance; };
  EXPECT_NEAR(distance(), 9.5f, 1e-4f);
  // Doubles the child's box as well: half depth 1, near face at 9.
  car.GetTransform().localScale = glm::vec3(2.0f);  // as when a car is re-sized on the belt
  s.Steps(1);
  EXPECT_NEAR(distance(), 9.0f, 1e-4f);
  // Depth 3 times the car's scale 2 is 6, so the near face moves to 10 - 3 = 7.
  box.size = {1, 1, 3};
  s.Steps(1);
  EXPECT_NEAR(distance(), 7.0f, 1e-4f);
  // The child's offset is scaled too: 1 becomes 2, which centres the box at 12 with its near face
  // at 9.
  shell.GetTransform().localPosition = {0, 0, 1};
  s.Steps(1);
  EXPECT_NEAR(distance(), 9.0f, 1e-4f);
  // Moving the child shifts the shape within the body. That must not feed back into the car's
  // transform.
  EXPECT_NEAR(car.GetTransform().Position().z, 10.0f, 1e-4f) << "the body's own place is kept";
}

TEST(Rigidbody, ResizingOneOfTwoAlikeBoxesLeavesTheOtherAsItWas) {
  // Alike colliders share their physics shape; a resized one must get its own.
  PhysicsScene s;
  s.Floor();
  // Both boxes start 0.1 above their resting height and 5 apart, so they settle on their own
  // before the resize.
  GameObject& a = s.Object("A", {0, 0.6f, 0});
  BoxCollider& boxA = s.Box(a);
  s.Body(a);
  GameObject& b = s.Object("B", {5, 0.6f, 0});
  s.Box(b);
  s.Body(b);
  s.Steps(50);
  EXPECT_NEAR(a.GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(b.GetTransform().Position().y, 0.5f, 0.05f);
  // Half the new height is 1 while the centre is still at 0.5, so the box now reaches 0.5 into the
  // floor. The steps that follow let the contact push it up to 1.
  boxA.size = glm::vec3(2.0f);
  s.Steps(100);
  EXPECT_NEAR(a.GetTransform().Position().y, 1.0f, 0.05f) << "rests on its new size";
  EXPECT_NEAR(b.GetTransform().Position().y, 0.5f, 0.05f) << "keeps its own";
}

TEST(PhysicsWorld, ReportsTheChildColliderHitByRayAndOverlap) {
  PhysicsScene s;
  GameObject& car = s.Object("Car", {0, 0, 10});
  Rigidbody& body = s.Body(car);
  body.useGravity = false;
  // Child offsets are added to the car's z = 10: the front box is centred at 9 with its face at
  // 8.5, the back box at 11.
  GameObject& front = s.Object("Front", {0, 0, -1}, &car);
  BoxCollider& frontBox = s.Box(front);
  GameObject& back = s.Object("Back", {0, 0, 1}, &car);
  BoxCollider& backBox = s.Box(back);
  GameObject& roof = s.Object("Roof", {0, 1, 1}, &back);  // a grandchild
  auto& roofBall = roof.AddComponent<SphereCollider>();

  auto hit = s.world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, &frontBox);
  EXPECT_EQ(hit->rigidbody, &body);
  EXPECT_NEAR(hit->distance, 8.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-5f);

  // The roof ball is centred at {0, 1, 12}, its offset added to that of its parent. The back box
  // ends at z = 11.5, so this downward ray meets the ball alone, at 1 plus its radius 0.5.
  hit = s.world.Raycast({0, 10, 12}, {0, -1, 0}, 100.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, &roofBall);
  EXPECT_NEAR(hit->point.y, 1.5f, 1e-4f);

  // The box faces at z = 9.5 and 10.5 are 0.5 from the centre, within 0.6. The ball's centre is
  // 2.24 away, so its surface at 1.74 is out of reach. The matcher leaves the order of the results
  // open.
  EXPECT_THAT(s.world.OverlapSphere({0, 0, 10}, 0.6f), UnorderedElementsAre(&frontBox, &backBox));
  EXPECT_THAT(s.world.OverlapSphere({0, 0, 10}, 5.0f), UnorderedElementsAre(&frontBox, &backBox, &roofBall));
  EXPECT_EQ(frontBox.AttachedRigidbody(), &body);
  // Being a grandchild makes no difference: the body is found further up the parent chain.
  EXPECT_EQ(roofBall.AttachedRigidbody(), &body);
}

TEST(PhysicsWorld, RaycastHonoursDistanceTriggersLayersAndOrigin) {
  PhysicsScene s;
  GameObject& wall = s.Object("Wall", {0, 0, 5});
  s.Box(wall, {4, 4, 1});  // front face at z = 4.5
  GameObject& volume = s.Object("Volume", {0, 0, 2});
  // Stands in front of the wall on the same ray, so the cases that ignore triggers must pass
  // through it to reach the wall.
  s.Box(volume).isTrigger = true;  // front face at z = 1.5
  GameObject& hidden = s.Object("Hidden", {10, 0, 5});
  hidden.layer = kIgnoreRaycastLayer;
  s.Box(hidden);
  struct Case {
    const char* what;
    glm::vec3 origin;
    float maxDistance;
    uint32_t mask;
    QueryTriggers triggers;
    const char* expectedObject;  // null: no hit
    float expectedDistance;
  };
  // The case with the origin inside the wall expects no hit, so a ray does not report the shape it
  // starts in. The last case asks for triggers as well, which leaves the layer mask as the sole
  // reason for its miss.
  const Case cases[] = {
      {"beyond reach", {0, 0, 0}, 4.4f, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr, 0},
      {"just within reach", {0, 0, 0}, 4.6f, kDefaultRaycastLayers, QueryTriggers::Ignore, "Wall", 4.5f},
      {"trigger seen when asked",
       {0, 0, 0},
       100,
       kDefaultRaycastLayers,
       QueryTriggers::Collide,
       "Volume",
       1.5f},
      {"ignore-rays layer skipped",
       {10, 0, 0},
       100,
       kDefaultRaycastLayers,
       QueryTriggers::Ignore,
       nullptr,
       0},
      {"ignore-rays layer in mask", {10, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore, "Hidden", 4.5f},
      {"origin inside a collider", {0, 0, 5}, 100, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr, 0},
      {"layer not in mask", {0, 0, 0}, 100, LayerBit(5), QueryTriggers::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The direction has length 2 on purpose: distances are in world units, not multiples of the
    // vector. Otherwise the wall would be reported at 2.25 and a reach of 4.4 would stretch to 8.8
    // and hit it.
    auto hit = s.world.Raycast(c.origin, {0, 0, 2}, c.maxDistance, c.mask, c.triggers);
    if (c.expectedObject == nullptr) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->GetGameObject().name, c.expectedObject);
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_NEAR(hit->distance, c.expectedDistance, 1e-4f);
  }
  // A zero vector has no direction to normalise; the query answers with a miss.
  EXPECT_FALSE(s.world.Raycast({0, 0, 0}, {0, 0, 0}, 100.0f).has_value()) << "zero direction";
}

TEST(PhysicsWorld, OverlapSphereTestsEachShapeExactly) {
  PhysicsScene s;
  // A box turned 45 degrees about Y: its corner reaches x = 0.707 along the X axis.
  GameObject& turned = s.Object("Turned", {0, 0, 0});
  turned.GetTransform().SetEulerAngles({0, 45, 0});
  s.Box(turned);
  GameObject& ball = s.Object("Ball", {10, 0, 0});
  ball.AddComponent<SphereCollider>().radius = 1.0f;
  GameObject& pill = s.Object("Pill", {20, 0, 0});
  auto& capsule = pill.AddComponent<CapsuleCollider>();
  capsule.direction = Axis::X;  // segment from x = 19.5 to 20.5, radius 0.5
  struct Case {
    glm::vec3 center;
    float radius;
    bool touches;
  };
  // The expected touches come from exact distances: 1.2 - 0.707 = 0.493 to the corner, 11.9 - 11 =
  // 0.9 to the ball, 21.4 - 21 = 0.4 to the capsule's end and 1 - 0.5 = 0.5 to its side. In the
  // diagonal case the sphere overlaps the turned box's axis-aligned bounds but is 0.56 from its
  // face, so a bounds test alone would get it wrong.
  const Case cases[] = {
      {{1.2f, 0, 0}, 0.5f, true},        // reaches the corner at 0.707
      {{1.2f, 0, 0}, 0.48f, false},      // falls short of it
      {{0.75f, 0, 0.75f}, 0.1f, false},  // beyond the face at distance 0.5 along the diagonal
      {{11.9f, 0, 0}, 0.91f, true},     {{11.9f, 0, 0}, 0.89f, false},
      {{21.4f, 0, 0}, 0.41f, true},                                       // past the end cap
      {{21.4f, 0, 0}, 0.39f, false},    {{20.0f, 1.0f, 0}, 0.51f, true},  // over the middle
      {{20.0f, 1.0f, 0}, 0.49f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center.x << "," << c.center.z << " r " << c.radius);
    // The three objects are 10 apart, so a query can reach one of them at most.
    EXPECT_EQ(s.world.OverlapSphere(c.center, c.radius).size(), c.touches ? 1u : 0u);
  }
}

TEST(PhysicsWorld, OverlapSphereFiltersTriggersAndLayers) {
  PhysicsScene s;
  // The three boxes share one centre, so the filters alone decide which of them a query returns.
  GameObject& solid = s.Object("Solid", {0, 0, 0});
  BoxCollider& solidBox = s.Box(solid);
  GameObject& volume = s.Object("Volume", {0, 0, 0});
  BoxCollider& volumeBox = s.Box(volume, glm::vec3(3.0f));
  volumeBox.isTrigger = true;
  GameObject& hidden = s.Object("Hidden", {0, 0, 0});
  hidden.layer = kIgnoreRaycastLayer;
  BoxCollider& hiddenBox = s.Box(hidden);
  // With no mask or trigger option given, the overlap takes in the hidden layer and the trigger
  // too.
  EXPECT_THAT(s.world.OverlapSphere({0, 0, 0}, 1.0f),
              UnorderedElementsAre(&solidBox, &volumeBox, &hiddenBox));
  EXPECT_THAT(s.world.OverlapSphere({0, 0, 0}, 1.0f, kAllLayers, QueryTriggers::Ignore),
              UnorderedElementsAre(&solidBox, &hiddenBox));
  EXPECT_THAT(s.world.OverlapSphere({0, 0, 0}, 1.0f, kDefaultRaycastLayers),
              UnorderedElementsAre(&solidBox, &volumeBox));
  // A negative radius yields an empty result, even at a point inside all three boxes.
  EXPECT_THAT(s.world.OverlapSphere({0, 0, 0}, -1.0f), IsEmpty());
}

TEST(PhysicsWorld, StaticColliderFollowsItsTransformAndLeavesWhenDeactivated) {
  PhysicsScene s;
  GameObject& wall = s.Object("Wall", {0, 0, 5});
  s.Box(wall);
  EXPECT_NEAR(s.world.Raycast({0, 0, 0}, {0, 0, 1})->distance, 4.5f, 1e-4f);
  // Queries answer from the last synced state, so this assignment alone leaves the wall at its old
  // place for them.
  wall.GetTransform().localPosition = {0, 0, 8};
  EXPECT_NEAR(s.world.Raycast({0, 0, 0}, {0, 0, 1})->distance, 4.5f, 1e-4f) << "not yet synced";
  s.world.SyncTransforms();
  EXPECT_NEAR(s.world.Raycast({0, 0, 0}, {0, 0, 1})->distance, 7.5f, 1e-4f);
  // Scaling the depth to 3 puts the near face at 8 - 1.5 = 6.5. This time a step does the syncing.
  wall.GetTransform().localScale = {1, 1, 3};
  s.Steps(1);
  EXPECT_NEAR(s.world.Raycast({0, 0, 0}, {0, 0, 1})->distance, 6.5f, 1e-4f);
  // Unlike a move, switching the object off or on needs neither a step nor a sync before queries
  // notice it.
  wall.SetActive(false);
  EXPECT_FALSE(s.world.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
  EXPECT_EQ(s.world.ColliderCount(), 0);
  wall.SetActive(true);
  EXPECT_TRUE(s.world.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
}

TEST(PhysicsWorld, CollidersJoinABodyAddedLaterAndLeaveItWhenItGoes) {
  PhysicsScene s;
  GameObject& car = s.Object("Car", {0, 10, 0});
  GameObject& shell = s.Object("Shell", {0, 0, 0}, &car);
  BoxCollider& box = s.Box(shell);
  EXPECT_EQ(box.AttachedRigidbody(), nullptr);
  Rigidbody& body = s.Body(car);
  // No step has run since the body was added: the child's existing collider is handed over to it
  // at once.
  EXPECT_EQ(s.world.Raycast({0, 20, 0}, {0, -1, 0})->rigidbody, &body);
  s.Steps(10);
  EXPECT_LT(car.GetTransform().Position().y, 10.0f) << "the body falls, carrying its child";
  // The collider stays in the world and queries still find it; it merely stops belonging to a
  // body. BodyCount() does not include such a static collider.
  body.SetEnabled(false);
  auto hit = s.world.Raycast({0, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->rigidbody, nullptr) << "a collider with no body is static";
  EXPECT_EQ(s.world.BodyCount(), 0);
}

TEST(PhysicsWorld, GivesTheSameRunForTheSameScene) {
  auto run = [] {
    PhysicsScene s;
    s.Floor();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 40; ++i) {
      // The small sideways shifts repeat every 4 and 3 objects while the height grows by 1.1, so
      // the objects drop onto one another in a heap. Number 5, for instance, starts at {0.3, 6.5,
      // 0.4}. Many contacts at once make any dependence on order likely to show.
      GameObject& o = s.Object("Box" + std::to_string(i), {0.3f * (i % 4), 1.0f + 1.1f * i, 0.2f * (i % 3)});
      o.GetTransform().SetEulerAngles({7.0f * i, 11.0f * i, 0});
      if (i % 2 == 0) {
        s.Box(o);
      } else {
        o.AddComponent<CapsuleCollider>().direction = Axis::Z;
      }
      bodies.push_back(&s.Body(o, 1.0f + i % 3));
    }
    s.Steps(300);
    std::vector<float> state;
    for (Rigidbody* body : bodies) {
      glm::vec3 p = body->Position();
      glm::quat q = body->Rotation();
      // Seven floats per body, with y at index 1. The last loop of the test relies on this layout
      // when it steps through the heights by 7.
      state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return state;
  };
  std::vector<float> first = run();
  std::vector<float> second = run();
  ASSERT_EQ(first.size(), second.size());
  // Compares bits, not values within a tolerance: the smallest rounding difference in 300 steps of
  // contacts counts as a different run.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // The pile has settled on the floor rather than falling through it.
  for (size_t i = 1; i < first.size(); i += 7) EXPECT_GT(first[i], -0.1f);
}

}  // namespace
}  // namespace bd
