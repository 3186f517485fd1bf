/*
 * Turns colliders and rigid bodies from the scene into Bullet objects and keeps the two in step.
 * Adding or removing a component mostly edits records and marks them dirty; `Prepare` later
 * attaches each queued collider to the nearest body above it, or places it as a static, and then
 * rebuilds the bodies whose shapes changed. A rebuild takes the body out of the world, works out
 * shapes, centre of mass and stamps, and lets `ApplySettings` put it back. Shapes are shared
 * through a cache that holds them weakly. Edits also set `listsDirty` and raise `groundEdits`,
 * which tell readers that derived lists are out of date.
 */
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/BulletWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace bd {
namespace {

using Kind = ColliderShapeInternal::Kind;

// Floor for half extents and radii, so a collider of size or scale 0 still gets a shape with some
// volume.
constexpr float kMinSize = 1e-4f;
constexpr btScalar kSurfaceFriction = 0.6f;
constexpr btScalar kBoxMargin = 0.04f;
constexpr btScalar kSleepLinear = 0.1f;   // units per second
constexpr btScalar kSleepAngular = 0.1f;  // radians per second
// Share of its half size by which a moving body's broadphase volume reaches ahead of it.
constexpr btScalar kBoxPrediction = 0.1f;

// A wheel with its trigger flag set still counts as a wheel, not as a trigger.
bool IsTriggerNow(const Collider& c) { return c.isTrigger && c.ShapeInternal().kind != Kind::Wheel; }

// The nearest body in the world at or above `object`.
BulletBody* FindOwner(const GameObject& object) {
  // Bodies without a record are stepped over, so a collider can resolve to a body further up, or
  // to none, in which case it becomes a static.
  for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent())
    for (const auto& component : t->Owner().ComponentsInternal())
      if (auto* rb = dynamic_cast<Rigidbody*>(component.get());
          rb != nullptr && rb->RecordInternal() != nullptr)
        return rb->RecordInternal();
  return nullptr;
}

// Builds the geometry of `shape` placed by `m` (collider-object local → owner frame, scale
// included) with `rotation` (collider object → owner frame), and the matching Bullet shape.
void BuildGeom(ShapeCache& shapes, BulletCollider& record, const ColliderShapeInternal& shape,
               const glm::mat4& m, const glm::quat& rotation) {
  // Column lengths give the scale without its sign, so mirrored objects get positive sizes.
  glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
  glm::vec3 origin(m * glm::vec4(shape.center, 1.0f));
  // A sphere has to stay a sphere under uneven scale, so the largest axis wins: radius 0.5 at
  // scale (1, 2, 3) becomes 1.5.
  float largest = std::max({scale.x, scale.y, scale.z});
  ShapeGeom& g = record.local;
  g.kind = shape.kind;
  g.pose = btTransform(ToBt(glm::normalize(rotation)), ToBt(origin));
  switch (shape.kind) {
    case Kind::Box: {
      // A negative size counts as its absolute value. Size 2 at scale 3 gives a half extent of 3.
      glm::vec3 half = glm::max(glm::abs(shape.size) * 0.5f * scale, glm::vec3(kMinSize));
      g.halfExtents = ToBt(half);
      // The margin is capped at half the thinnest half extent, so a thin box is not all margin: a
      // half extent of 0.02 gets 0.01 rather than 0.04.
      record.shape =
          shapes.Box(g.halfExtents, std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
      break;
    }
    case Kind::Sphere:
    case Kind::Wheel:
      g.radius = std::max(std::abs(shape.radius) * largest, kMinSize);
      record.shape = shapes.Sphere(g.radius);
      break;
    case Kind::Capsule: {
      g.axis = static_cast<int>(shape.axis);
      float along = scale[g.axis];
      // The two axes other than the capsule's own; for axis 1 these are 2 and 0. The larger one
      // scales the radius so that the cross-section stays round.
      float across = std::max(scale[(g.axis + 1) % 3], scale[(g.axis + 2) % 3]);
      g.radius = std::max(std::abs(shape.radius) * across, kMinSize);
      // The given height includes both caps: height 2 with radius 0.5 leaves a half height of 0.5
      // between the cap centres. A capsule shorter than its diameter ends at 0 and acts as a
      // sphere.
      g.halfHeight = std::max(0.0f, std::abs(shape.height) * along * 0.5f - g.radius);
      record.shape = shapes.Capsule(g.axis, g.radius, 2 * g.halfHeight);
      break;
    }
  }
  if (shape.kind == Kind::Wheel) {
    record.wheelRadius = g.radius;
    record.restLength = std::max(0.0f, shape.height) * scale.y;  // a wheel's height is its suspension
  }
}

float Volume(const ShapeGeom& g) {
  switch (g.kind) {
    case Kind::Box:
      return 8.0f * g.halfExtents.x() * g.halfExtents.y() * g.halfExtents.z();
    case Kind::Capsule:
      // A cylinder of length 2 · halfHeight plus one whole sphere made of the two caps.
      return SIMD_PI * g.radius * g.radius * (2.0f * g.halfHeight + 4.0f / 3.0f * g.radius);
    case Kind::Sphere:
    case Kind::Wheel:
      return 4.0f / 3.0f * SIMD_PI * g.radius * g.radius * g.radius;
  }
  return 0.0f;
}

// Records the local values from the collider's object up to, but not including, `stop`. The chain
// is empty when the collider sits on the body's own object, and `ChainChanged` later compares
// against it.
void StampChain(BulletCollider& record, const Transform* stop) {
  record.chain.clear();
  for (const Transform* t = &record.collider->GetTransform(); t != nullptr && t != stop; t = t->Parent())
    record.chain.push_back({t, t->localPosition, t->localRotation, t->localScale});
}

// Does nothing for an object that is not in the world, so callers may use it without checking
// first.
void RemoveObject(BulletWorld& owner, BulletCollider& record) {
  if (record.objectInWorld) {
    owner.world.removeCollisionObject(record.object.get());
    owner.listsDirty = true;
    ++owner.groundEdits;
  }
  record.objectInWorld = false;
}

// Takes the object out first because Bullet reads the group and mask when an object is added; a
// static that turns into a trigger needs a fresh entry.
void AddObject(BulletWorld& owner, BulletCollider& record) {
  RemoveObject(owner, record);
  owner.listsDirty = true;
  ++owner.groundEdits;
  BulletDynamicsWorld& world = owner.world;
  btCollisionObject& object = *record.object;
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (record.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object.setCollisionFlags(flags);
  // Bullet takes shapes as mutable but never changes the ones we hand it.
  object.setCollisionShape(const_cast<btConvexShape*>(record.shape.get()));
  object.setFriction(kSurfaceFriction);
  object.setUserPointer(&record);
  object.setUserIndex(kColliderObject);
  object.forceActivationState(ISLAND_SLEEPING);  // we place it ourselves when it moves
  if (record.isTrigger) {
    // With an empty mask the broadphase makes no pairs for a trigger. Its overlaps come from the
    // box query in `CollectAndDispatch` instead.
    world.addCollisionObject(&object, kTriggerGroup, 0);
  } else {
    world.addCollisionObject(&object, kStaticGroup, kDynamicGroup);
  }
  record.objectInWorld = true;
}

}  // namespace

// Returns the live shape for `key` or makes one. The map holds weak pointers only, so a shape dies
// with its last user and the caller must keep the returned pointer.
template <class Make>
std::shared_ptr<const btConvexShape> ShapeCache::Find(const Key& key, Make&& make) {
  std::weak_ptr<const btConvexShape>& slot = shapes[key];
  if (auto shared = slot.lock()) return shared;
  std::shared_ptr<const btConvexShape> made = make();
  slot = made;
  // Expired entries are swept only when the map outgrows its limit, which is then set to twice
  // what survived: 100 live shapes give 200, and 10 give the minimum of 64. The new entry survives
  // because `made` still holds it.
  if (shapes.size() > sweepAt) {
    std::erase_if(shapes, [](const auto& entry) { return entry.second.expired(); });
    sweepAt = std::max<size_t>(64, shapes.size() * 2);
  }
  return made;
}

std::shared_ptr<const btConvexShape> ShapeCache::Box(const btVector3& halfExtents, btScalar margin) {
  // The first number tells the kinds of shape apart, so a sphere and a box cannot share a key. The
  // margin belongs to the key because it is set on the shared shape and would otherwise change for
  // other users.
  return Find({0, 0, halfExtents.x(), halfExtents.y(), halfExtents.z(), margin}, [&] {
    auto box = std::make_shared<btBoxShape>(halfExtents);
    box->setMargin(margin);
    return box;
  });
}

std::shared_ptr<const btConvexShape> ShapeCache::Sphere(btScalar radius) {
  return Find({1, 0, radius}, [&] { return std::make_shared<btSphereShape>(radius); });
}

std::shared_ptr<const btConvexShape> ShapeCache::Capsule(int axis, btScalar radius, btScalar height) {
  // Bullet has one class per capsule axis, and its height is the distance between the cap centres,
  // which is why `BuildGeom` passes twice the half height.
  return Find({2, axis, radius, height}, [&]() -> std::shared_ptr<const btConvexShape> {
    if (axis == 0) return std::make_shared<btCapsuleShapeX>(radius, height);
    if (axis == 1) return std::make_shared<btCapsuleShape>(radius, height);
    return std::make_shared<btCapsuleShapeZ>(radius, height);
  });
}

BulletWorld::BulletWorld() {
  // A moving body's tree volume reaches a little ahead of it, so that it is rebuilt (and
  // looked at for new pairs) every few steps rather than nearly every one.
  broadphase.setVelocityPrediction(kBoxPrediction);
  dispatcher.setNearCallback(&BulletWorld::SolidsNearCallback);
  dispatcher.pairs = broadphase.getOverlappingPairCache();
  dispatcher.owner = this;
  pairWatch.owner = this;
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&pairWatch);
  world.setGravity(ToBt(gravity));
  // Bullet then refreshes only the bounds of active objects. Statics and triggers are kept asleep,
  // so whoever moves one must call `UpdateAabb` itself.
  world.setForceUpdateAllAabbs(false);
  world.ownSolver = &solver;
}

BulletWorld::~BulletWorld() {
  // Components normally leave before the world goes; detach whatever is left.
  for (auto& record : colliders) {
    RemoveObject(*this, *record);
    record->collider->SetRecordInternal(nullptr);
  }
  for (auto& body : bodies) {
    if (body->inWorld) world.removeRigidBody(body->body.get());
    body->rigidbody->SetRecordInternal(nullptr);
  }
}

void BulletWorld::AddBody(Rigidbody& rigidbody) {
  if (rigidbody.RecordInternal() != nullptr) return;
  BodyPtr owned = bodyPool.Make();
  BulletBody& body = *owned;
  body.rigidbody = &rigidbody;
  body.transform = &rigidbody.GetTransform();
  body.handle = &rigidbody;
  body.id = rigidbody.InstanceId();
  body.index = static_cast<int>(bodies.size());
  bodies.push_back(std::move(owned));
  // `FindOwner` sees a body only once it has a record, so this has to be set before the colliders
  // queued below are attached.
  rigidbody.SetRecordInternal(&body);
  bodiesDirty = true;
  // Colliders below may belong to this body now.
  for (Collider* c : rigidbody.GetGameObject().GetComponentsInChildren<Collider>())
    if (BulletCollider* record = c->RecordInternal(); record != nullptr && !record->attachmentDirty) {
      // The flag doubles as a sign that the record is already queued, which keeps it from entering
      // `dirty` twice.
      record->attachmentDirty = true;
      dirty.push_back(record);
    }
}

void BulletWorld::RemoveBody(Rigidbody& rigidbody) {
  BulletBody* body = rigidbody.RecordInternal();
  if (body == nullptr) return;
  if (body->inWorld) {
    // Saved on the component so that `Rebuild` can start a new Bullet body at the same speed if
    // this one is added again.
    rigidbody.storedVelocityInternal = ToGlm(body->body->getLinearVelocity());
    rigidbody.storedAngularVelocityInternal = ToGlm(body->body->getAngularVelocity());
    world.removeRigidBody(body->body.get());
  }
  listsDirty = true;
  ++groundEdits;
  // The colliders outlive the body. They are queued again, and `Attach` then gives them to the
  // next body above or makes them statics.
  for (BulletCollider* record : body->attached) {
    RemoveObject(*this, *record);
    record->body = nullptr;
    record->childIndex = -1;
    record->wheelIndex = -1;
    ForgetWheelPose(*record);
    if (!record->attachmentDirty) {
      record->attachmentDirty = true;
      dirty.push_back(record);
    }
  }
  rigidbody.SetRecordInternal(nullptr);
  rigidbody.PendingForcesInternal() = {};
  int index = body->index;
  // Removal by swapping with the last entry: taking index 0 from [A, B, C] leaves [C, B], so C's
  // index must become 0. The record itself is destroyed by the `pop_back`, after its last use.
  std::swap(bodies[static_cast<size_t>(index)], bodies.back());
  bodies[static_cast<size_t>(index)]->index = index;
  bodies.pop_back();
}

void BulletWorld::AddCollider(Collider& collider) {
  if (collider.RecordInternal() != nullptr) return;
  ColliderPtr owned = colliderPool.Make();
  BulletCollider& record = *owned;
  record.collider = &collider;
  record.handle = &collider;
  record.id = collider.InstanceId();
  record.index = static_cast<int>(colliders.size());
  record.isWheel = collider.ShapeInternal().kind == Kind::Wheel;
  // Slots index the mark tables used for trigger overlaps, and are reused to keep those tables
  // small. A reused slot may still carry an old mark; `CollectAndDispatch` compares collider ids
  // as well, so a newcomer is not taken for the slot's former holder.
  if (freeSlots.empty()) {
    record.slot = static_cast<uint32_t>(slotMarks.size());
    slotMarks.push_back(0);
    slotIndex.push_back(0);
    slotRecords.push_back(nullptr);
  } else {
    record.slot = freeSlots.back();
    freeSlots.pop_back();
  }
  slotRecords[record.slot] = &record;
  colliders.push_back(std::move(owned));
  collider.SetRecordInternal(&record);
  dirty.push_back(&record);
  listsDirty = true;
  ++groundEdits;
}

void BulletWorld::RemoveCollider(Collider& collider) {
  BulletCollider* record = collider.RecordInternal();
  if (record == nullptr) return;
  // Taken before `Detach`, which clears `record->body`; the exit events below still need to name
  // the body.
  Ref<Rigidbody> body = record->body != nullptr ? record->body->handle : Ref<Rigidbody>();
  Detach(*record);
  // A trigger that goes ends its pairs at the next step.
  for (TriggerTouch& touch : record->touching)
    orphanedExits.push_back({record->handle, std::move(touch.other), body, std::move(touch.otherBody)});
  record->touching.clear();
  freeSlots.push_back(record->slot);
  slotRecords[record->slot] = nullptr;
  collider.SetRecordInternal(nullptr);
  // `dirty` holds raw pointers, so the record must leave it before its memory is released.
  std::erase(dirty, record);
  int index = record->index;
  std::swap(colliders[static_cast<size_t>(index)], colliders.back());
  colliders[static_cast<size_t>(index)]->index = index;
  // Marks the record as gone while `retired` still keeps it in memory; `Prepare` and the contact
  // loop skip negative indices. It must follow the line above, which writes to this same record
  // when it was the last entry.
  record->index = -1;
  listsDirty = true;
  ++groundEdits;
  // A body's compound may still point at its shape until that body is rebuilt.
  retired.push_back(std::move(colliders.back()));
  colliders.pop_back();
}

// Leaves the record on no body and out of the world, and flags the old body for a rebuild. It does
// not queue the record again; that is up to the caller.
void BulletWorld::Detach(BulletCollider& record) {
  RemoveObject(*this, record);
  listsDirty = true;
  ++groundEdits;
  if (BulletBody* body = record.body) {
    std::erase(body->attached, &record);
    body->shapeDirty = true;
    bodiesDirty = true;
  }
  record.body = nullptr;
  record.childIndex = -1;
  record.wheelIndex = -1;
}

void BulletWorld::Attach(BulletCollider& record) {
  record.attachmentDirty = false;
  listsDirty = true;
  ++groundEdits;
  BulletBody* owner = FindOwner(record.collider->GetGameObject());
  // A collider without an owner passes through here even if it had none before. `Detach` takes its
  // object out of the world, so `PlaceStatic` cannot use its shortcut and builds it afresh.
  if (owner != record.body || owner == nullptr) {
    Detach(record);
    // Not from Detach itself: a collider that leaves the world may be part-destroyed, and
    // one without a record reads as on no body anyway.
    ForgetWheelPose(record);
    record.body = owner;
  }
  if (owner != nullptr) {
    // A collider that stays on the same body skips `Detach` and is still listed, so it must not be
    // added a second time.
    if (std::find(owner->attached.begin(), owner->attached.end(), &record) == owner->attached.end())
      owner->attached.push_back(&record);
    owner->shapeDirty = true;
    bodiesDirty = true;
  } else if (!record.isWheel) {
    PlaceStatic(record);
  }
}

// Brings a static in line with its object in the cheapest way that fits: nothing if the matrix is
// unchanged, a new origin if it only moved, and a full rebuild if the basis, shape or trigger
// state differs.
void BulletWorld::PlaceStatic(BulletCollider& record) {
  Collider& collider = *record.collider;
  const Transform& t = collider.GetTransform();
  ColliderShapeInternal shape = collider.ShapeInternal();
  bool trigger = IsTriggerNow(collider);
  glm::mat4 m = t.LocalToWorld();
  // Columns 0 to 2 hold rotation and scale, column 3 the position. The comparison is exact, so
  // even a tiny turn leads to a rebuild.
  bool sameBasis = m[0] == record.lastWorld[0] && m[1] == record.lastWorld[1] && m[2] == record.lastWorld[2];
  bool sameShape = record.shape && SameShape(shape, record.lastShape) && trigger == record.isTrigger;
  if (record.objectInWorld && sameShape && sameBasis) {
    if (m[3] != record.lastWorld[3]) {
      // Moved without turning or scaling: only its place changes.
      record.local.pose.setOrigin(ToBt(glm::vec3(m * glm::vec4(shape.center, 1.0f))));
      record.object->setWorldTransform(record.local.pose);
      world.UpdateAabb(*record.object);
    }
    record.lastWorld = m;
    return;
  }
  RemoveObject(*this, record);
  record.lastWorld = m;
  record.lastShape = shape;
  record.isTrigger = trigger;
  record.lastTrigger = collider.isTrigger;
  BuildGeom(shapes, record, shape, m, t.Rotation());
  if (!record.object) record.object = std::make_unique<btCollisionObject>();
  record.object->setWorldTransform(record.local.pose);
  AddObject(*this, record);
  world.UpdateAabb(*record.object);
}

// Walks the stamps alongside the live parent links. For a collider C under an arm A under the
// body, the chain is [C, A]; if A moves to another parent, the loop passes but the last check
// fails. Comparing addresses first means a stamped transform is read only while it is still part
// of the live chain.
bool BulletWorld::ChainChanged(const BulletCollider& record) const {
  const Transform* bodyTransform = &record.body->rigidbody->GetTransform();
  const Transform* expected = &record.collider->GetTransform();
  for (const LocalStamp& stamp : record.chain) {
    const Transform& t = *stamp.transform;
    if (&t != expected || t.localPosition != stamp.position || t.localRotation != stamp.rotation ||
        t.localScale != stamp.scale)
      return true;
    expected = t.Parent();
  }
  return expected != bodyTransform;
}

// Stamp `i` describes `body.attached[i]`, so this is valid only while the list is as `Rebuild`
// left it.
bool BulletWorld::AttachedChanged(const BulletBody& body, const Transform& bodyTransform) const {
  using Place = AttachedStamp::Place;
  for (size_t i = 0; i < body.stamps.size(); ++i) {
    const AttachedStamp& stamp = body.stamps[i];
    const Collider& collider = *stamp.collider;
    if (ShapeKey(collider.ShapeInternal(), collider.isTrigger) != stamp.key) return true;
    if (stamp.place == Place::Child) {
      // A collider's object never changes, so only its values and parent are checked.
      const LocalStamp& own = body.childStamps[stamp.own];
      const Transform& t = *own.transform;
      if (t.localPosition != own.position || t.localRotation != own.rotation || t.localScale != own.scale ||
          t.Parent() != &bodyTransform)
        return true;
    } else if (stamp.place == Place::Deeper && ChainChanged(*body.attached[i])) {
      return true;
    }
  }
  return false;
}

// Bullet puts a body's origin at its centre of mass. `com` already includes the scale, so only the
// rotation is applied: an unturned object at (0, 1, 0) with `com` (0, 0.5, 0) gives (0, 1.5, 0).
btTransform BulletWorld::BodyTransformFromObject(const BulletBody& body) const {
  const Transform& t = body.rigidbody->GetTransform();
  glm::quat rotation = glm::normalize(t.Rotation());
  return btTransform(ToBt(rotation), ToBt(t.Position() + rotation * body.com));
}

void BulletWorld::Rebuild(BulletBody& body) {
  body.shapeDirty = false;
  ++groundEdits;  // its solids and wheels change
  Rigidbody& rb = *body.rigidbody;
  const Transform& bodyTransform = rb.GetTransform();
  // Leaving the world drops the pairs and contacts Bullet keeps for the old shape, before that
  // shape is replaced.
  if (body.inWorld) world.removeRigidBody(body.body.get());
  body.inWorld = false;

  // Carried triggers leave too: their shapes are about to be replaced.
  for (BulletCollider* record : body.attached) RemoveObject(*this, *record);

  body.scale = bodyTransform.LossyScale();
  const glm::mat4 scaleMatrix = glm::scale(glm::mat4(1.0f), body.scale);
  body.solids.clear();
  body.triggers.clear();
  body.wheels.clear();
  glm::vec3 weighted(0.0f);
  float totalVolume = 0.0f;
  for (BulletCollider* record : body.attached) {
    Collider& collider = *record->collider;
    ColliderShapeInternal shape = collider.ShapeInternal();
    record->lastShape = shape;
    // The raw flag is kept for the stamps because `AttachedChanged` compares the raw flag;
    // `isTrigger` below is the effective state, which is false for a wheel.
    record->lastTrigger = collider.isTrigger;
    record->isTrigger = IsTriggerNow(collider);
    glm::mat4 chain(1.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // Each parent is multiplied in from the left, so C under A gives A · C. The walk ends at the
    // body's transform, so an attached collider has to lie at or below it.
    for (const Transform* t = &collider.GetTransform(); t != &bodyTransform; t = t->Parent()) {
      chain = t->LocalMatrix() * chain;
      rotation = t->localRotation * rotation;
    }
    BuildGeom(shapes, *record, shape, scaleMatrix * chain, rotation);
    StampChain(*record, &bodyTransform);
    // The collider's own object is left out: a wheel's pose checks its scale as it stands.
    record->unscaledMount =
        body.scale == glm::vec3(1.0f) &&
        std::all_of(record->chain.begin() + (record->chain.empty() ? 0 : 1), record->chain.end(),
                    [](const LocalStamp& s) { return s.scale == glm::vec3(1.0f); });
    if (record->isWheel) {
      body.wheels.push_back(record);
    } else if (record->isTrigger) {
      body.triggers.push_back(record);
    } else {
      // The floor keeps the total above 0 for tiny solids: the smallest box has a volume of about
      // 8e-12 and counts as 1e-9. As an example of the weighting, volumes 1 and 3 at x = 0 and x =
      // 4 put the centre at x = 3.
      float volume = std::max(Volume(record->local), 1e-9f);
      weighted += ToGlm(record->local.pose.getOrigin()) * volume;
      totalVolume += volume;
      body.solids.push_back(record);
    }
  }
  body.stamps.clear();
  body.stamps.reserve(body.attached.size());
  body.childStamps.clear();
  // Runs over `attached` in order, since `AttachedChanged` looks up both lists with one index.
  for (const BulletCollider* record : body.attached) {
    AttachedStamp stamp;
    stamp.collider = record->collider;
    stamp.key = ShapeKey(record->lastShape, record->lastTrigger);
    if (record->chain.size() == 1) {
      stamp.place = AttachedStamp::Place::Child;
      stamp.own = static_cast<uint32_t>(body.childStamps.size());
      body.childStamps.push_back(record->chain.front());
    } else if (record->chain.size() > 1) {
      stamp.place = AttachedStamp::Place::Deeper;
    }
    body.stamps.push_back(stamp);
  }
  // One solid puts the centre of mass exactly at its centre.
  body.com = body.solids.size() == 1 ? ToGlm(body.solids.front()->local.pose.getOrigin())
             : totalVolume > 0.0f    ? weighted / totalVolume
                                     : glm::vec3(0.0f);
  const btVector3 com = ToBt(body.com);
  // Poses become relative to the centre of mass. For a lone solid this leaves an origin of exactly
  // 0, which lets its shape be used below without a compound to offset it.
  for (BulletCollider* record : body.attached) record->local.pose.getOrigin() -= com;

  // A lone unrotated solid is the body's shape itself: Bullet then pairs it with the belts
  // and other cars directly, without a compound's per-pair child bookkeeping.
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = nullptr;
  // A body without solids takes the other branch and gets an empty compound, so it still has a
  // shape to hand to Bullet.
  if (body.solids.size() == 1 && body.solids.front()->local.pose.getBasis() == btMatrix3x3::getIdentity()) {
    body.solids.front()->childIndex = 0;
    shape = const_cast<btConvexShape*>(body.solids.front()->shape.get());
  } else {
    // A handful of children: a linear walk over them beats a tree of their boxes.
    compound = std::make_unique<btCompoundShape>(false, static_cast<int>(body.solids.size()));
    for (size_t i = 0; i < body.solids.size(); ++i) {
      // The child index equals the position in `solids`, which is how `ColliderAt` finds the
      // collider that a contact point names.
      body.solids[i]->childIndex = static_cast<int>(i);
      compound->addChildShape(body.solids[i]->local.pose,
                              const_cast<btConvexShape*>(body.solids[i]->shape.get()));
    }
    shape = compound.get();
  }
  btTransform pose = BodyTransformFromObject(body);
  if (!body.body) {
    // The mass of 1 is only a starting value; `ApplySettings` sets the real mass and inertia
    // below.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape);
    info.m_friction = kSurfaceFriction;
    body.body.reset(new (body.rigidStorage) btRigidBody(info));
    body.body->setUserPointer(&body);
    body.body->setUserIndex(kBodyObject);
    body.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    // Stored speeds apply only to a newly made body. A later rebuild keeps the Bullet body and
    // with it the current velocity.
    body.body->setLinearVelocity(ToBt(rb.storedVelocityInternal));
    body.body->setAngularVelocity(ToBt(rb.storedAngularVelocityInternal));
  } else {
    body.body->setCollisionShape(shape);
  }
  // The old compound is freed here, after the body has been given its new shape, so the body does
  // not point at a freed one.
  body.compound = std::move(compound);
  body.body->setUserIndex2(body.solids.size() == 1 ? static_cast<int>(body.solids.front()->slot) : -1);
  body.body->setWorldTransform(pose);
  // Bullet derives a kinematic body's speed from the difference between these two transforms, so
  // setting both keeps the rebuild from looking like motion.
  body.body->setInterpolationWorldTransform(pose);
  body.parent = bodyTransform.Parent();
  body.localPosition = bodyTransform.localPosition;
  body.localRotation = bodyTransform.localRotation;
  body.localScale = bodyTransform.localScale;

  for (BulletCollider* record : body.triggers) {
    if (!record->object) record->object = std::make_unique<btCollisionObject>();
    record->object->setWorldTransform(pose * record->local.pose);
    AddObject(*this, *record);
  }
  RebuildVehicle(body);
  // Forced because the body was taken out of the world above; the forced path adds it again.
  ApplySettings(body, true);
  for (BulletCollider* record : body.triggers) world.UpdateAabb(*record->object);
}

// Compares the component's settings with those last applied and passes on the differences. A
// change of mass or kinematic state takes the body out and adds it again; gravity, sleep and
// damping are changed in place.
void BulletWorld::ApplySettings(BulletBody& body, bool force) {
  Rigidbody& rb = *body.rigidbody;
  btRigidBody& b = *body.body;
  // Bullet treats a mass of 0 as immovable, so a dynamic body gets a tiny mass instead.
  float mass = rb.mass > 0.0f ? rb.mass : 1e-6f;
  bool sleepAllowed = rb.sleepingAllowed && body.mounts.empty();
  if (force || mass != body.mass || rb.isKinematic != body.kinematic) {
    if (body.inWorld) world.removeRigidBody(&b);
    if (body.kinematic && !rb.isKinematic) {
      // The speed Bullet derived from the followed transform is not the body's own: it starts at rest.
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.mass = mass;
    body.kinematic = rb.isKinematic;
    if (body.kinematic) {
      b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      b.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
      b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      // Used when the body has no solids to compute inertia from: a mass of 2 gives 0.2 about each
      // axis.
      btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
      if (!body.solids.empty()) b.getCollisionShape()->calculateLocalInertia(mass, inertia);
      b.setMassProps(mass, inertia);
    }
    b.updateInertiaTensor();
    // Must come before `addRigidBody`, which gives the body the world's gravity unless this flag
    // is set. That is why the first branch sets no gravity itself, while the in-place change
    // further down has to.
    if (rb.useGravity) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    if (body.kinematic) {
      // Kinematic bodies meet only dynamic ones, and they are kept awake so that Bullet goes on
      // following their transform.
      world.addRigidBody(&b, kKinematicGroup, kDynamicGroup);
      b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      world.addRigidBody(&b, kDynamicGroup, kDynamicGroup | kStaticGroup | kKinematicGroup);
      b.forceActivationState(sleepAllowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
      b.setDeactivationTime(0.0f);
    }
    body.inWorld = true;
    body.useGravity = rb.useGravity;
    body.sleepingAllowed = sleepAllowed;
    world.UpdateAabb(b);
  }
  if (rb.useGravity != body.useGravity) {
    body.useGravity = rb.useGravity;
    if (rb.useGravity) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(ToBt(gravity));
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    // A sleeping body would otherwise not react to the change until something else woke it.
    b.activate(true);
  }
  if (sleepAllowed != body.sleepingAllowed && !body.kinematic) {
    body.sleepingAllowed = sleepAllowed;
    b.forceActivationState(sleepAllowed ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  }
  // The converted damping depends on the step length, so a new step length also calls for a new
  // conversion.
  if (force || rb.drag != body.drag || rb.angularDrag != body.angularDrag || lastStep != body.dampingStep) {
    body.drag = rb.drag;
    body.angularDrag = rb.angularDrag;
    body.dampingStep = lastStep;
    // Bullet scales velocity by (1 - d)^dt per step; we want max(0, 1 - drag·dt).
    auto convert = [&](float drag) {
      // Drag 2 at a step of 0.02 should keep 0.96 of the speed, so d = 1 - 0.96^50, about 0.87,
      // and Bullet's 0.13^0.02 gives 0.96 again. Once drag · dt reaches 1, d is 1 and the body
      // stops. The step must be above 0.
      float perStep = std::max(0.0f, 1.0f - std::max(0.0f, drag) * lastStep);
      return std::clamp(1.0f - std::pow(perStep, 1.0f / lastStep), 0.0f, 1.0f);
    };
    b.setDamping(convert(rb.drag), convert(rb.angularDrag));
  }
}

void BulletWorld::RefreshLists() {
  if (!listsDirty) return;
  listsDirty = false;
  placedStatics.clear();
  watchedTriggers.clear();
  for (const auto& owned : colliders) {
    BulletCollider* record = owned.get();
    if (record->body == nullptr && !record->isWheel && record->objectInWorld) placedStatics.push_back(record);
    // A collider that is no longer an active trigger stays listed while it has touches left, so
    // that their exits are still reported.
    if ((record->isTrigger && record->objectInWorld) || !record->touching.empty())
      watchedTriggers.push_back(record);
  }
}

// The order matters: attaching marks bodies for a rebuild, so it comes first, and removed records
// are released last, when the rebuilt bodies no longer use their shapes.
void BulletWorld::Prepare() {
  if (!dirty.empty()) {
    std::vector<BulletCollider*> pending = std::move(dirty);
    dirty.clear();
    for (BulletCollider* record : pending)
      if (record->index >= 0 && record->attachmentDirty) Attach(*record);
  }
  if (bodiesDirty) {
    bodiesDirty = false;
    for (auto& body : bodies)
      if (body->shapeDirty) Rebuild(*body);
  }
  retired.clear();
}

}  // namespace bd
