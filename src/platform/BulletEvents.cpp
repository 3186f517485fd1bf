/*
 * Works out which colliders touch after a physics step and tells game components what changed.
 * Overlaps and contacts are gathered afresh, compared by pair key with the sets kept from the last
 * call, and reduced to trigger exits, trigger enters and collision begins, delivered in that
 * order. The kept sets are replaced before the first callback, and the callbacks are driven from
 * local lists. Because a callback can destroy or deactivate what it is told about, handles and
 * liveness are tested again between deliveries.
 */
#include <unordered_map>

#include "platform/BulletGeometry.h"
#include "platform/BulletWorld.h"
#include "platform/GameObject.h"

namespace bd {
namespace {

// Gathers the broad phase's candidates into the caller's vector, which must outlive this object
// and be cleared between queries. Exact tests wait until the query has finished.
struct AabbCandidates : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>& found;
  explicit AabbCandidates(std::vector<const btCollisionObject*>& found) : found(found) {}
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Bounds are inclusive: a box ending at x = 1 overlaps one starting at x = 1.
bool Overlaps(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
  return minA.x() <= maxB.x() && maxA.x() >= minB.x() && minA.y() <= maxB.y() && maxA.y() >= minB.y() &&
         minA.z() <= maxB.z() && maxA.z() >= minB.z();
}

// Keeps handles to the bodies as they are now, so a later exit can still reach the body a collider
// belonged to when the pair was recorded.
TouchPair MakePair(PairKey key, const BulletCollider& first, const BulletCollider& second) {
  TouchPair pair;
  pair.key = key;
  pair.first = first.handle;
  pair.second = second.handle;
  if (first.body != nullptr) pair.firstBody = first.body->handle;
  if (second.body != nullptr) pair.secondBody = second.body->handle;
  return pair;
}

// The collider a contact point names on one side of a manifold.
const BulletCollider* ColliderAt(const btCollisionObject* object, int childIndex) {
  if (object->getUserIndex() == kBodyObject) {
    const auto& body = *static_cast<const BulletBody*>(object->getUserPointer());
    // The child index picks the solid, so `solids` must keep the order of the shape's children. An
    // index out of range, such as -1, is resolved only when the body has a single solid; otherwise
    // the result is null and the caller skips the point.
    if (childIndex >= 0 && childIndex < static_cast<int>(body.solids.size()))
      return body.solids[static_cast<size_t>(childIndex)];
    return body.solids.size() == 1 ? body.solids.front() : nullptr;
  }
  if (object->getUserIndex() == kColliderObject) return static_cast<const BulletCollider*>(object->getUserPointer());
  return nullptr;
}

// Calls `call` on every live component of `object`, checking liveness before each call.
template <class Call>
void DeliverTo(GameObject& object, Call&& call) {
  const auto& components = object.ComponentsInternal();
  // The count is taken up front, so components added by a callback are not called in this round,
  // while the second bound covers a list that shrinks.
  const size_t count = components.size();
  for (size_t i = 0; i < count && i < components.size(); ++i) {
    if (!object.IsAlive() || object.IsDestroyed() || !object.ActiveInHierarchy()) return;
    Component& c = *components[i];
    if (c.IsAlive() && c.StateInternal().live) call(c);
  }
}

// The collider's object, then its body's object when that is another one.
template <class Call>
void Deliver(Collider& self, Rigidbody* body, Call&& call) {
  GameObject& own = self.GetGameObject();
  DeliverTo(own, call);
  // The body's object is skipped when it is the collider's own, or its components would be called
  // twice. The body's liveness is read after the first delivery, which may have ended it.
  if (body != nullptr && body->IsAlive() && &body->GetGameObject() != &own) DeliverTo(body->GetGameObject(), call);
}

// Stricter than a live handle: the collider must also still have its physics record.
bool InWorld(const Ref<Collider>& c) { return c && c->RecordInternal() != nullptr; }

}  // namespace

void BulletWorld::CollectAndDispatch() {
  // Trigger overlaps as they stand after the step.
  std::vector<TouchPair> triggersNow;
  std::unordered_set<PairKey, PairKeyHash> triggerKeysNow;
  std::vector<const btCollisionObject*> found;
  AabbCandidates candidates(found);
  for (const auto& owned : colliders) {
    const BulletCollider& trigger = *owned;
    if (!trigger.isTrigger || !trigger.objectInWorld) continue;
    ShapeGeom geom = WorldGeom(trigger);
    btVector3 lo, hi;
    GeomAabb(geom, lo, hi);
    found.clear();
    // Broad phase boxes carry a margin and cover whole bodies, so this yields too many candidates;
    // `test` narrows them by tight boxes first and then by the costlier geometry check.
    broadphase.aabbTest(lo, hi, candidates);
    auto test = [&](const BulletCollider& other) {
      if (other.index < 0) return;
      ShapeGeom otherGeom = WorldGeom(other);
      btVector3 otherLo, otherHi;
      GeomAabb(otherGeom, otherLo, otherHi);
      if (!Overlaps(lo, hi, otherLo, otherHi) || !GeomsOverlap(geom, *trigger.shape, otherGeom, *other.shape)) return;
      // The trigger's id comes first, unsorted: trigger 7 over solid 3 gives {7, 3}. That is
      // stable because a pair is only found from its trigger's side.
      PairKey key{trigger.id, other.id};
      if (triggerKeysNow.insert(key).second) triggersNow.push_back(MakePair(key, trigger, other));
    };
    for (const btCollisionObject* object : found) {
      if (object->getUserIndex() == kBodyObject) {
        const auto& body = *static_cast<const BulletBody*>(object->getUserPointer());
        // A trigger does not report the solids and wheels of its own body.
        if (&body == trigger.body) continue;
        for (const BulletCollider* other : body.solids) test(*other);
        for (const BulletCollider* other : body.wheels) test(*other);
      } else if (object->getUserIndex() == kColliderObject) {
        const auto& other = *static_cast<const BulletCollider*>(object->getUserPointer());
        // Two triggers never report each other; two static colliders neither.
        if (other.isTrigger || (trigger.body == nullptr && other.body == nullptr)) continue;
        test(other);
      }
    }
  }

  // Contacts that exist after the step, one entry per pair of colliders.
  std::vector<ContactEvent> contactsNow;
  std::unordered_map<PairKey, size_t, PairKeyHash> contactIndex;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    // Bullet can keep a manifold while only the bounding boxes overlap; without points nothing
    // touches.
    if (manifold->getNumContacts() == 0) continue;
    const btCollisionObject* object0 = manifold->getBody0();
    const btCollisionObject* object1 = manifold->getBody1();
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      const BulletCollider* c0 = ColliderAt(object0, point.m_index0);
      const BulletCollider* c1 = ColliderAt(object1, point.m_index1);
      if (c0 == nullptr || c1 == nullptr || c0->index < 0 || c1->index < 0) continue;
      // The lower id goes first, so ids 9 and 4 give {4, 9} whichever way round Bullet holds the
      // bodies. Otherwise a lasting contact could look new when the order flips.
      bool swap = c1->id < c0->id;
      PairKey key = swap ? PairKey{c1->id, c0->id} : PairKey{c0->id, c1->id};
      // The candidate index is the slot the next event will take. Later points of the same pair,
      // even from another manifold, find the existing slot and are added to that event.
      auto [it, added] = contactIndex.try_emplace(key, contactsNow.size());
      if (added) {
        ContactEvent event;
        event.pair = MakePair(key, swap ? *c1 : *c0, swap ? *c0 : *c1);
        const BulletCollider& first = swap ? *c1 : *c0;
        const BulletCollider& second = swap ? *c0 : *c1;
        // The velocity saved by `SyncIn`, since the solver has already changed the current one by
        // now.
        if (first.body != nullptr) event.firstVelocity = first.body->velocityBefore;
        if (second.body != nullptr) event.secondVelocity = second.body->velocityBefore;
        contactsNow.push_back(std::move(event));
      }
      // Bullet's normal points from body 1 to body 0; ours from the other side to `first`.
      glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
      ContactPoint contact;
      contact.point = ToGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
      contact.normal = swap ? -normal : normal;
      // Negative when the shapes penetrate.
      contact.separation = point.getDistance();
      contactsNow[it->second].contacts.push_back(contact);
    }
  }

  // What changed since the last step.
  std::vector<TouchPair> exits;
  // A pair in the old set but not the new one has ended; below, one in the new set but not the old
  // has begun. Pairs in both cause no callback.
  for (const TouchPair& pair : triggerPairs)
    if (!triggerKeysNow.contains(pair.key)) exits.push_back(pair);
  std::vector<TouchPair> enters;
  for (const TouchPair& pair : triggersNow)
    if (!triggerKeys.contains(pair.key)) enters.push_back(pair);
  std::vector<ContactEvent> begins;
  // Events are copied here because their pairs are moved into `contactPairs` further down.
  for (ContactEvent& event : contactsNow)
    if (!contactKeys.contains(event.pair.key)) begins.push_back(event);
  triggerPairs = std::move(triggersNow);
  triggerKeys = std::move(triggerKeysNow);
  contactPairs.clear();
  contactKeys.clear();
  for (ContactEvent& event : contactsNow) {
    contactKeys.insert(event.pair.key);
    contactPairs.push_back(std::move(event.pair));
  }

  // Callbacks. Game code may deactivate or destroy anything in between, so every call
  // checks again that both colliders still exist.
  for (const TouchPair& pair : exits) {
    // An exit needs only live handles, not colliders still in the world, so one that was taken out
    // but not destroyed can still be reported. The body comes from the pair, as the collider may
    // have lost its attachment.
    if (pair.first && pair.second) Deliver(*pair.first, pair.firstBody.Get(), [&](Component& c) {
        if (pair.second) c.OnTriggerExit(*pair.second);
      });
    if (pair.first && pair.second) Deliver(*pair.second, pair.secondBody.Get(), [&](Component& c) {
        if (pair.first) c.OnTriggerExit(*pair.first);
      });
  }
  std::unordered_set<PairKey, PairKeyHash> undelivered;
  for (const TouchPair& pair : enters) {
    auto both = [&] { return InWorld(pair.first) && InWorld(pair.second); };
    // A pair whose collider left the world before its enter could be told never began,
    // so it will end without an exit.
    if (!both()) undelivered.insert(pair.key);
    if (both()) Deliver(*pair.first, pair.first->AttachedRigidbody(), [&](Component& c) {
        if (both()) c.OnTriggerEnter(*pair.second);
      });
    // Asked again because callbacks on the first side may have removed either collider.
    if (both()) Deliver(*pair.second, pair.second->AttachedRigidbody(), [&](Component& c) {
        if (both()) c.OnTriggerEnter(*pair.first);
      });
  }
  if (!undelivered.empty()) {
    // With its key forgotten, the pair counts as a new enter if it overlaps again in a later step.
    for (const PairKey& key : undelivered) triggerKeys.erase(key);
    std::erase_if(triggerPairs, [&](const TouchPair& pair) { return undelivered.contains(pair.key); });
  }
  for (const ContactEvent& event : begins) {
    const TouchPair& pair = event.pair;
    auto both = [&] { return InWorld(pair.first) && InWorld(pair.second); };
    for (int side = 0; side < 2; ++side) {
      if (!both()) break;
      Collider& self = side == 0 ? *pair.first : *pair.second;
      Collider& other = side == 0 ? *pair.second : *pair.first;
      Collision collision;
      collision.collider = &other;
      collision.rigidbody = other.AttachedRigidbody();
      collision.thisCollider = &self;
      // The other side's velocity as seen from `self`: if the first moves at 5 along x and the
      // second rests, the first gets -5 and the second +5.
      collision.relativeVelocity = side == 0 ? event.secondVelocity - event.firstVelocity
                                             : event.firstVelocity - event.secondVelocity;
      collision.contacts = event.contacts;
      // Stored normals point towards the first collider; flipping them makes each receiver see
      // normals pointing towards itself.
      if (side == 1)
        for (ContactPoint& contact : collision.contacts) contact.normal = -contact.normal;
      Deliver(self, self.AttachedRigidbody(), [&](Component& c) {
        if (both()) c.OnCollisionEnter(collision);
      });
    }
  }
}

}  // namespace bd
