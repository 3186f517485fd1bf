#pragma once

// Private to the engine's physics: the only header that pulls in Bullet.

#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Ref.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/InlineVector.h"
#include "engine/physics/RecordPool.h"
#include "engine/physics/Rigidbody.h"

namespace bd {

class Transform;
class WheelCollider;
struct BulletBody;
struct BulletWorld;

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

/// Broadphase groups. Triggers and wheels make no Bullet pairs: we test them ourselves.
enum BulletGroup : int {
  kDynamicGroup = 1,
  kStaticGroup = 2,
  kKinematicGroup = 4,
  kTriggerGroup = 16,
};

/// What a Bullet collision object's user index says its user pointer is.
enum BulletObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

/// One collider's geometry: a pose (no scale) and scaled dimensions. Stored relative to its
/// owner's frame (a body's centre-of-mass frame, or the world for static colliders).
struct ShapeGeom {
  ColliderShapeInternal::Kind kind = ColliderShapeInternal::Kind::Box;
  btTransform pose = btTransform::getIdentity();
  btVector3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  btScalar radius = 0.5f;                   // sphere, capsule, wheel
  btScalar halfHeight = 0.0f;               // capsule: half the inner segment
  int axis = 1;                             // capsule: local axis of the segment
};

inline bool SameShape(const ColliderShapeInternal& a, const ColliderShapeInternal& b) {
  return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
         a.height == b.height && a.axis == b.axis;
}

/// A transform's local values, to notice when game code changes them.
struct LocalStamp {
  const Transform* transform = nullptr;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

/// A fingerprint of a collider's shape fields and trigger flag, for the per-step change check:
/// equal fields give equal keys (a zero of either sign counts as one value), and different
/// fields the same key with a chance of about 2^-64.
inline uint64_t ShapeKey(const ColliderShapeInternal& shape, bool trigger) {
  uint64_t key = 0x243F6A8885A308D3ull;
  const auto mix = [&key](uint32_t word) {
    key = (key ^ word) * 0x9E3779B97F4A7C15ull;
    key ^= key >> 29;
  };
  const auto mixFloat = [&mix](float value) { mix(std::bit_cast<uint32_t>(value + 0.0f)); };
  mix(static_cast<uint32_t>(shape.kind) | (static_cast<uint32_t>(shape.axis) << 8) |
      (trigger ? 1u << 16 : 0u));
  mixFloat(shape.center.x);
  mixFloat(shape.center.y);
  mixFloat(shape.center.z);
  mixFloat(shape.size.x);
  mixFloat(shape.size.y);
  mixFloat(shape.size.z);
  mixFloat(shape.radius);
  mixFloat(shape.height);
  return key;
}

/// What a body's per-step change check compares for one of its colliders: 24 bytes, so that
/// the stamps of a car's five colliders take two cache lines. A body keeps one per collider
/// side by side, in `attached` order, so the check reads only this list, the colliders and
/// their objects' transforms.
struct AttachedStamp {
  const Collider* collider = nullptr;
  uint64_t key = 0;  // ShapeKey of its fields as last taken in
  // Where the collider sits: on the body's own object (nothing to check: neither object can
  // change), one level below it (`Child`: that object's transform as taken in is
  // `BulletBody::childStamps[own]`), or deeper (`Deeper`: the record, `attached` at the same
  // place, whose chain is checked).
  enum class Place : uint8_t { OnBody, Child, Deeper } place = Place::OnBody;
  uint32_t own = 0;
};

/// A collider overlapping a trigger after the last step.
struct TriggerTouch {
  uint32_t slot = 0;
  uint64_t id = 0;  // 0 once carried over to the next step's list
  Ref<Collider> other;
  Ref<Rigidbody> otherBody;
};

/// Bullet shapes by kind and dimensions, handed out shared: the thousands of cars of a few
/// models then use a handful of shapes, which stay in cache while every pair is tested.
class ShapeCache {
 public:
  /// A box of these half extents and margin.
  std::shared_ptr<const btConvexShape> Box(const btVector3& halfExtents, btScalar margin);
  std::shared_ptr<const btConvexShape> Sphere(btScalar radius);
  /// A capsule along local axis `axis` (0 X, 1 Y, 2 Z).
  std::shared_ptr<const btConvexShape> Capsule(int axis, btScalar radius, btScalar height);

 private:
  struct Key {
    int kind = 0, axis = 0;
    btScalar a = 0, b = 0, c = 0, d = 0;
    auto operator<=>(const Key&) const = default;
  };
  template <class Make>
  std::shared_ptr<const btConvexShape> Find(const Key& key, Make&& make);
  std::map<Key, std::weak_ptr<const btConvexShape>> shapes;
  size_t sweepAt = 64;  // sweep out shapes nobody uses once the map grows past this
};

/// The world's record of one registered collider. Fields that trigger tests, contacts and
/// wheel rays read every step come first.
struct BulletCollider {
  Collider* collider = nullptr;
  BulletBody* body = nullptr;  // the body it is part of; null while static
  uint64_t id = 0;
  int index = -1;     // place in BulletWorld::colliders; -1 once removed
  uint32_t slot = 0;  // small number, reused after removal, for per-step bookkeeping
  bool isTrigger = false;
  bool isWheel = false;
  bool objectInWorld = false;
  bool attachmentDirty = true;  // the owning body must be found again
  int childIndex = -1;          // in the body's compound
  ShapeGeom local;
  std::shared_ptr<const btConvexShape> shape;  // shared with every collider of the same dimensions
  Ref<Collider> handle;
  std::unique_ptr<btCollisionObject> object;  // static solids and every trigger
  // Change detection.
  ColliderShapeInternal lastShape;
  bool lastTrigger = false;
  std::vector<LocalStamp> chain;  // from the collider's object up to, not including, the body's
  glm::mat4 lastWorld{0.0f};      // static colliders: the world matrix they were placed with
  // Wheels.
  int wheelIndex = -1;
  bool unscaledMount = false;  // the body and every transform from the wheel's parent to it are unscaled
  btVector3 connectionCS{0, 0, 0};
  btVector3 directionCS{0, -1, 0};
  btVector3 axleCS{-1, 0, 0};
  btQuaternion rotationCS = btQuaternion::getIdentity();
  btScalar restLength = 0.0f;
  btScalar wheelRadius = 0.5f;
  // Triggers: what overlapped it after the last step.
  std::vector<TriggerTouch> touching;
};

/// One wheel of a body as the wheel pass reads it every step: fixed when the body is
/// rebuilt, side by side with the body's other wheels.
struct WheelMount {
  btVector3 connection{0, 0, 0};  // mount point, centre-of-mass frame
  btVector3 direction{0, -1, 0};  // suspension direction, centre-of-mass frame
  btVector3 axle{-1, 0, 0};       // axle direction (unsteered), centre-of-mass frame
  btScalar restLength = 0.0f;
  btScalar radius = 0.5f;
  WheelCollider* wheel = nullptr;  // its component: inputs read, pose written back
};

/// One wheel's contact in the wheel pass of one body, for the step being prepared.
struct WheelContact {
  btVector3 mount{0, 0, 0};    // world: the mount point, where the suspension ray starts
  btVector3 down{0, 0, 0};     // world suspension direction
  btVector3 contact{0, 0, 0};  // world: where the suspension ray met the ground
  btVector3 normal{0, 0, 0};   // world ground normal
  btVector3 axle{0, 0, 0};     // world, steered, in the ground plane
  btVector3 forward{0, 0, 0};  // world rolling direction in the ground plane
  btScalar load = 0.0f;        // suspension force, newtons
  btScalar forwardImpulse = 0.0f, sideImpulse = 0.0f;
  bool grounded = false;
};

/// Ends a Bullet body built in storage its owner holds.
struct InPlaceDelete {
  void operator()(btRigidBody* body) const noexcept { body->~btRigidBody(); }
};

/// The world's record of one registered body. Fields every step reads come first, so that
/// a step touches as few cache lines of it as it can.
struct alignas(64) BulletBody {
  // What the steps read and write, on the record's first six cache lines.
  // Read for every broadphase pair of the body, in the pairs' order (the wheels' ground and the
  // contact test's filter), so kept together on the record's first line.
  // A wheeled body's broadphase box covers its wheels; this is the box of its solids alone
  // (world, contact threshold included), as of the last time its broadphase box was set.
  btVector3 solidAabbMin{0, 0, 0}, solidAabbMax{0, 0, 0};
  std::vector<WheelMount> mounts;  // `wheels` order, as of the last rebuild
  uint64_t groundStamp = 0;        // the index pass that filled `ground`; 0: filled by a query
  // What the wheels may land on this step: the other sides of the body's broadphase pairs
  // (its box covers the wheels, so every collider a suspension ray can meet is paired with
  // it), handed out for every wheeled body at once (`BulletWorld::GroundIndex`). Their solid
  // colliders are sorted out by the wheel pass, which reads them anyway, so the walk over the
  // pairs reads no collider records. A car's few (the belt, its rails, the cars beside it) fill
  // the record's second line, next to what that walk reads of the body.
  InlineVector<const btCollisionObject*, 5> ground;
  std::vector<BulletCollider*> solids;  // compound child order
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;                          // the body's object's: it never changes
  btVector3 wheelAabbMin{0, 0, 0}, wheelAabbMax{0, 0, 0};  // centre-of-mass frame
  // Owned Bullet objects, each declared after what it points at. The Bullet body lives in
  // this record (`rigidStorage`), so a step reads the two side by side.
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody, InPlaceDelete> body;
  std::vector<AttachedStamp> stamps;  // `attached` order, as of the last rebuild
  std::vector<BulletCollider*> triggers;
  // The transform as last written or read.
  const Transform* parent = nullptr;
  // Settings as applied to Bullet.
  float mass = -1.0f;
  float drag = -1.0f, angularDrag = -1.0f, dampingStep = -1.0f;
  float step = Time::kDefaultFixedStep;  // length of the last step, seconds
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};
  glm::vec3 velocityBefore{0.0f};
  glm::vec3 com{0.0f};  // centre of mass in the object's unscaled frame
  bool kinematic = false;
  bool useGravity = true;
  bool sleepingAllowed = true;
  bool boxAsleep = false;  // asleep, its broadphase box set since it fell asleep
  // Where `body` is built: right after the lines above, which steps read with it.
  alignas(64) std::byte rigidStorage[sizeof(btRigidBody)];
  // Read when the body is built or found.
  bool inWorld = false;
  bool shapeDirty = true;
  std::vector<LocalStamp> childStamps;  // the objects of colliders one level below the body's
  std::vector<BulletCollider*> wheels;  // wheel pass order
  Ref<Rigidbody> handle;
  uint64_t id = 0;
  int index = -1;
  glm::vec3 scale{1.0f};
  std::vector<BulletCollider*> attached;  // registration order, every kind
};
// The layout is laid out for 64-bit pointers; a 32-bit build (the browser's) packs it tighter.
static_assert(sizeof(void*) != 8 || offsetof(BulletBody, ground) == 64,
              "BulletBody: the wheels' ground fills the record's second cache line");
static_assert(sizeof(void*) != 8 || offsetof(BulletBody, rigidStorage) == 6 * 64,
              "BulletBody: what steps read fills six cache lines");

/// Bullet's sequential-impulse solver, handed only the bodies that some contact or joint of
/// the group binds. Every other body (a car riding the belt on its wheels touches nothing
/// solid) only has its step's forces turned into velocity, with the arithmetic the solver
/// would give it, in one walk instead of its three (with a solver copy of each body).
class BulletSolver : public btSequentialImpulseConstraintSolver {
 public:
  /// Set by the world for each step: the free bodies' forces wait for the world's walk after
  /// the solver (`BulletDynamicsWorld::integrateTransforms`), which reads those bodies anyway.
  bool deferFree = false;
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                      int numManifolds, btTypedConstraint** constraints, int numConstraints,
                      const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                      btDispatcher* dispatcher) override;

 private:
  // This group's bodies and manifolds for Bullet's solver. A manifold without points makes no
  // rows, but Bullet would still take its bodies in (and write them back), so it is left out.
  btAlignedObjectArray<btCollisionObject*> bound;
  btAlignedObjectArray<btPersistentManifold*> touching;
};

/// Our dynamics world: the broadphase box of a wheeled body also covers its wheels, so
/// queries and trigger volumes find them.
class BulletDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::addRigidBody;
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  /// Bullet's pass at the start of a step: skipped while `boxesFresh` holds, else `RefreshAabbs`.
  void updateAabbs() override;
  /// Recomputes the boxes of every active object, and once more of a body that has just
  /// fallen asleep (its last move came after the pass of the step that put it to sleep).
  void RefreshAabbs();
  /// Recomputes one object's broadphase box (wheels included).
  void UpdateAabb(btCollisionObject& object);
  /// `RefreshAabbs` for one object.
  void RefreshAabb(btCollisionObject& object);
  /// What `RefreshAabb` reads of the objects some places after `i`, asked for ahead.
  void PrefetchForBoxes(int i) const;
  // Bullet's step walks every body a dozen times (kinematic poses, gravity, damping, hit
  // fractions, integration, sleep, motion states, forces); with thousands of bodies each walk
  // reads them from memory again. Here each body gets the same arithmetic in two walks, one
  // before the collision tests and one after the solver (BulletStep.cpp).
  /// Bullet's rigid body registration, also keeping the list of kinematic bodies: a body
  /// turned kinematic or back is taken out and added again.
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  /// Kinematic bodies' speeds from their followed poses: a walk over those bodies alone.
  void saveKinematicState(btScalar step) override;
  /// Folded into `predictUnconstraintMotion`.
  void applyGravity() override;
  /// The walk before the collision tests, per body: the forces of the last step cleared, a
  /// kinematic body's speed from its followed pose, gravity and damping. Bullet's own pass
  /// also predicts each pose for continuous collision and motion states; neither is used
  /// here (our own pass sets the broadphase boxes).
  void predictUnconstraintMotion(btScalar step) override;
  /// Bullet's predictive contacts serve bodies with continuous collision, which none of ours
  /// has: the pass that looks for them (a pose prediction per body) is skipped unless one does.
  void createPredictiveContacts(btScalar step) override;
  /// The walk after the solver, per body: the new pose, then the sleep bookkeeping that
  /// Bullet's `updateActivationState` does (no actions run in between). Bullet's own
  /// passes when a body has continuous collision.
  void integrateTransforms(btScalar step) override;
  /// One body's part of `integrateTransforms`.
  void IntegrateBody(btRigidBody& body, btScalar step);
  /// Done in `integrateTransforms` unless a body has continuous collision.
  void updateActivationState(btScalar step) override;
  /// No body of ours has a motion state: nothing to tell.
  void synchronizeMotionStates() override;
  /// Done at the start of the next step's first walk (nothing reads the forces in between).
  void clearForces() override;
  /// True from the pass after a step until the next step's start: every object that moves
  /// in between (teleported, kinematic, rebuilt, placed, added) has its box set at once, so
  /// the boxes still stand and the step need not recompute them.
  bool boxesFresh = false;
  /// Some body has continuous collision this step: Bullet's own passes then run.
  bool continuous = false;
  /// The step's walk after the solver also set every broadphase box (`RefreshAabbs` done).
  bool boxesSetInStep = false;
  /// The bodies in the world that were kinematic when they joined it.
  std::vector<btRigidBody*> kinematicBodies;
  /// The world's solver.
  BulletSolver* ownSolver = nullptr;
};

/// Bullet's dispatcher, knowing the pair cache whose pairs it is handed (so that the contact
/// test can ask for the pairs after the one in hand ahead of their turn) and the world it
/// serves: its walk over every pair also fills the wheels' ground (`BulletWorld::GroundIndex`).
class BulletDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
  btOverlappingPairCache* pairs = nullptr;
  BulletWorld* owner = nullptr;
};

/// Hears every pair the broadphase makes or ends: a pair made after the wheels' ground was
/// worked out joins it, and any other change has it worked out again.
class BulletPairWatch : public btOverlappingPairCallback {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
  void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                              btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  BulletWorld* owner = nullptr;
};

/// A pair of collider ids, the lower first.
struct PairKey {
  uint64_t a = 0, b = 0;
  bool operator==(const PairKey&) const = default;
};
struct PairKeyLess {
  bool operator()(const PairKey& x, const PairKey& y) const { return x.a != y.a ? x.a < y.a : x.b < y.b; }
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const {
    return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
  }
};

/// Trigger callbacks waiting to be made: the trigger's side and the other side.
struct TriggerEvent {
  Ref<Collider> trigger, other;
  Ref<Rigidbody> triggerBody, otherBody;  // the bodies they belong (or belonged) to
};

/// A contact that began this step, waiting for its callbacks.
struct ContactEvent {
  Ref<Collider> first, second;
  std::vector<ContactPoint> contacts;  // as seen from `first`
  glm::vec3 firstVelocity{0.0f}, secondVelocity{0.0f};
};

/// The implementation of PhysicsWorld.
struct BulletWorld {
  BulletWorld();
  ~BulletWorld();

  btDefaultCollisionConfiguration configuration;
  BulletDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  BulletSolver solver;
  BulletDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  ShapeCache shapes;

  // Declared before the records they hold, so that they outlive them.
  RecordPool<BulletBody, 64> bodyPool;
  RecordPool<BulletCollider, 128> colliderPool;
  using BodyPtr = RecordPool<BulletBody, 64>::Ptr;
  using ColliderPtr = RecordPool<BulletCollider, 128>::Ptr;
  std::vector<BodyPtr> bodies;
  std::vector<ColliderPtr> colliders;
  std::vector<ColliderPtr> retired;    // removed, freed after the next rebuild
  std::vector<BulletCollider*> dirty;  // attachment to resolve
  bool bodiesDirty = false;            // some body waits for a rebuild
  // The records each step visits, in `colliders` order, so that a step never walks every
  // record: static colliders in the world (they follow their transforms), and triggers in
  // the world plus any record whose pairs still wait to end. Rebuilt after any registration,
  // attachment or world membership change.
  std::vector<BulletCollider*> placedStatics;
  std::vector<BulletCollider*> watchedTriggers;
  bool listsDirty = true;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float lastStep = Time::kDefaultFixedStep;

  // Per-step pair bookkeeping.
  std::vector<uint64_t> slotMarks;  // by slot: the stamp that last named it
  std::vector<uint32_t> slotIndex;  // by slot: its place in the previous touching list
  std::vector<uint32_t> freeSlots;
  // By slot: the record that holds it, null while free. A body with one solid collider names
  // that collider's slot in its Bullet object's second user index (else -1), so contacts and
  // trigger tests reach the record without going through the body's record.
  std::vector<BulletCollider*> slotRecords;
  uint64_t markCounter = 0;
  std::vector<TriggerEvent> orphanedExits;                  // pairs of triggers that left the world
  std::vector<PairKey> contactKeys;                         // contacts after the last step, sorted
  std::vector<PairKey> contactsNow;                         // this step's, kept for its storage
  std::vector<const btCollisionObject*> triggerCandidates;  // a trigger's broadphase finds, reused
  // The wheel pass of one body: what the broadphase found around its wheels, and its ground
  // colliders as they stand, worked out once for all of its suspension rays.
  std::vector<const btCollisionObject*> wheelCandidates;
  std::vector<ShapeGeom> wheelGround;
  std::vector<btVector3> wheelGroundBoxes;  // each ground shape's world box: its low, then high corner
  std::vector<WheelContact> wheelContacts;
  // The ground of every wheeled body from the broadphase pairs. The step's contact test walks
  // every pair anyway and fills it on the way; pairs made after that (a box set after the
  // step, a body moved by game code) join it as they are made; any other change (a pair
  // ended, a record registered, attached, rebuilt or taken out) has the next wheel body work
  // it out again by a walk over the pairs, and past `kGroundIndexPasses` of those in one wheel
  // pass each body asks the broadphase itself.
  BulletPairWatch pairWatch;
  uint64_t groundStamp = 0;       // raised by every index pass
  uint64_t groundEdits = 0;       // raised by every change the index does not follow
  uint64_t groundIndexEdits = 0;  // `groundEdits` as of the last pass
  bool groundIndexFresh = false;  // the last pass still stands
  bool groundIndexing = false;    // the contact test is filling the index
  int groundIndexPasses = 0;      // passes in this step's wheel pass

  // Registration (BulletBodies.cpp).
  void AddBody(Rigidbody& rigidbody);
  void RemoveBody(Rigidbody& rigidbody);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  /// Finds owners for new or orphaned colliders and rebuilds changed bodies.
  void Prepare();
  /// Rebuilds `placedStatics` and `watchedTriggers` when they are out of date.
  void RefreshLists();
  /// Takes in transforms and fields changed by game code; with `step`, applies forces too.
  void SyncIn(float step, bool applyForces);
  /// Writes dynamic poses back to transforms and moves body-carried triggers.
  void SyncOut();

  // Bodies (BulletBodies.cpp).
  void Attach(BulletCollider& record);
  void Detach(BulletCollider& record);
  void Rebuild(BulletBody& body);
  void ApplySettings(BulletBody& body, bool force);
  void PlaceStatic(BulletCollider& record);
  bool ChainChanged(const BulletCollider& record) const;
  /// True when a collider of the body changed its fields or its place under the body since
  /// the body was last rebuilt.
  bool AttachedChanged(const BulletBody& body, const Transform& bodyTransform) const;
  btTransform BodyTransformFromObject(const BulletBody& body) const;

  // Wheels (BulletVehicle.cpp).
  /// Lays out the body's wheel mounts and puts each wheel at rest at full suspension length.
  void RebuildVehicle(BulletBody& body);
  /// The wheel pass of one body: casts each wheel's suspension ray against the body's kept
  /// ground, applies suspension, motor, brake and side grip as impulses for the coming step
  /// and writes each wheel's suspension, steer, spin and contact back to its component.
  void DriveWheels(BulletBody& body, float step);
  /// Makes `body.ground` the solid colliders its suspension rays may meet now.
  void KeepGround(BulletBody& body);
  /// Fills the ground of every wheeled body from the broadphase's pairs.
  void GroundIndex();
  /// Starts an index pass: every body's ground is filled again from the pairs given to `IndexPair`.
  void BeginGroundIndex();
  /// Adds what each side of a broadphase pair may stand on to the other side's ground.
  void IndexPair(const btBroadphaseProxy& proxy0, const btBroadphaseProxy& proxy1);
  /// Fills the ground of one body by a broadphase query around its wheels.
  void QueryGround(BulletBody& body);
  /// Marks a wheel record's component as on no simulated body (no-op for other records).
  static void ForgetWheelPose(BulletCollider& record);
  /// World centre of a wheel on a body, from the body's pose and the wheel's suspension as
  /// they stand (worked out when asked: only queries need it).
  btVector3 WheelCenter(const BulletCollider& wheel) const;

  // Queries (BulletQueries.cpp).
  /// World-space geometry of a collider as it stands now.
  ShapeGeom WorldGeom(const BulletCollider& record) const;
  std::optional<RaycastHit> Raycast(const btVector3& from, const btVector3& dir, float maxDistance,
                                    uint32_t mask, QueryTriggers triggers);
  std::vector<Collider*> OverlapSphere(const btVector3& center, float radius, uint32_t mask,
                                       QueryTriggers triggers);
  /// Sets `body.ground` to the objects among `candidates` (the broadphase finds around its
  /// wheels) that may hold solid colliders, in their order, leaving out the body's own.
  void GatherWheelGround(const std::vector<const btCollisionObject*>& candidates, BulletBody& body);
  /// Adds `candidate` to `body.ground` when it may hold solid colliders and is not the body's own.
  void AddWheelGround(const btCollisionObject& candidate, BulletBody& body) const;
  /// Calls `take(record, geom)` for each solid collider in the world that `object` holds, in
  /// the order a body lists its solids, with its geometry as it stands now (world frame): what
  /// the wheels may land on and what trigger volumes test.
  template <class Take>
  void ForEachSolid(const btCollisionObject& object, Take&& take) const;
  /// The closest surface in `wheelGround` along from→to (`dir` its unit direction, `length`
  /// its length); a start inside a collider counts as
  /// a hit at the start.
  bool SolidRay(const btVector3& from, const btVector3& dir, btScalar length, btScalar& distance,
                btVector3& normal) const;

  /// The one solid collider of the body whose Bullet object is `object`, through the slot
  /// the object names; null when the body has none or several (or the slot changed hands).
  const BulletCollider* SoleSolid(const btCollisionObject& object) const {
    const int slot = object.getUserIndex2();
    if (slot < 0 || static_cast<size_t>(slot) >= slotRecords.size()) return nullptr;
    const BulletCollider* record = slotRecords[static_cast<size_t>(slot)];
    return record != nullptr && record->body == object.getUserPointer() ? record : nullptr;
  }

  /// Bullet's contact test for a broadphase pair, skipped while the solids of the two sides
  /// stay apart (BulletSync.cpp).
  static void SolidsNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info);

  // Events (BulletEvents.cpp).
  void CollectAndDispatch();
};

template <class Take>
void BulletWorld::ForEachSolid(const btCollisionObject& object, Take&& take) const {
  if (object.getUserIndex() == kBodyObject) {
    // A body's solid is placed by the body's Bullet object itself (as WorldGeom does through
    // the body's record, one more read per car).
    const auto place = [&](const BulletCollider& record) {
      if (record.index < 0) return;
      ShapeGeom geom = record.local;
      geom.pose = object.getWorldTransform() * record.local.pose;
      take(record, geom);
    };
    if (const BulletCollider* sole = SoleSolid(object)) {
      place(*sole);
    } else {
      for (const BulletCollider* record : static_cast<const BulletBody*>(object.getUserPointer())->solids)
        place(*record);
    }
  } else if (object.getUserIndex() == kColliderObject) {
    const auto& record = *static_cast<const BulletCollider*>(object.getUserPointer());
    if (!record.isTrigger && record.index >= 0) take(record, WorldGeom(record));
  }
}

}  // namespace bd
