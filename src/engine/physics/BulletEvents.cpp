#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "engine/physics/BulletGeometry.h"
#include "engine/physics/BulletPrefetch.h"
#include "engine/physics/BulletWorld.h"
#include "engine/scene/GameObject.h"

namespace bd {
namespace {

struct AabbCandidates : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>& found;
  explicit AabbCandidates(std::vector<const btCollisionObject*>& found) : found(found) {}
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

bool Overlaps(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
  return minA.x() <= maxB.x() && maxA.x() >= minB.x() && minA.y() <= maxB.y() && maxA.y() >= minB.y() &&
         minA.z() <= maxB.z() && maxA.z() >= minB.z();
}

// True when the box lo..hi lies within outerLo..outerHi.
bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
  return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
         hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

Ref<Rigidbody> BodyRef(const BulletCollider& record) {
  return record.body != nullptr ? record.body->handle : Ref<Rigidbody>();
}

// The collider a contact point names on one side of a manifold.
const BulletCollider* ColliderAt(const BulletWorld& world, const btCollisionObject* object, int childIndex) {
  if (object->getUserIndex() == kBodyObject) {
    if (const BulletCollider* sole = world.SoleSolid(*object)) return sole;
    const auto& body = *static_cast<const BulletBody*>(object->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(body.solids.size()))
      return body.solids[static_cast<size_t>(childIndex)];
    return body.solids.size() == 1 ? body.solids.front() : nullptr;
  }
  if (object->getUserIndex() == kColliderObject)
    return static_cast<const BulletCollider*>(object->getUserPointer());
  return nullptr;
}

// Calls `call` on every live component of `object`, checking liveness before each call.
template <class Call>
void DeliverTo(GameObject& object, Call&& call) {
  const auto& components = object.ComponentsInternal();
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
  if (body != nullptr && body->IsAlive() && &body->GetGameObject() != &own)
    DeliverTo(body->GetGameObject(), call);
}

bool InWorld(const Ref<Collider>& c) { return c && c->RecordInternal() != nullptr; }

}  // namespace

void BulletWorld::CollectAndDispatch() {
  // Trigger overlaps as they stand after the step, compared with each trigger's list from
  // the last step through per-slot stamps (no hashing: every pair of the five belts and
  // their cars is looked at every step).
  std::vector<TriggerEvent> exits = std::move(orphanedExits);
  orphanedExits.clear();
  std::vector<TriggerEvent> enters;
  std::vector<const btCollisionObject*>& found = triggerCandidates;
  AabbCandidates candidates(found);
  RefreshLists();
  for (BulletCollider* watched : watchedTriggers) {
    BulletCollider& trigger = *watched;
    const bool active = trigger.isTrigger && trigger.objectInWorld;
    if (!active && trigger.touching.empty()) continue;
    std::vector<TriggerTouch> previous = std::move(trigger.touching);
    trigger.touching.clear();
    trigger.touching.reserve(previous.size());
    const uint64_t before = ++markCounter;
    const uint64_t now = ++markCounter;
    for (size_t i = 0; i < previous.size(); ++i) {
      slotMarks[previous[i].slot] = before;
      slotIndex[previous[i].slot] = static_cast<uint32_t>(i);
    }
    auto touches = [&](const BulletCollider& other) {
      uint64_t& mark = slotMarks[other.slot];
      if (mark == now) return;
      if (mark == before && previous[slotIndex[other.slot]].id == other.id) {
        TriggerTouch& kept = previous[slotIndex[other.slot]];
        kept.id = 0;
        trigger.touching.push_back({other.slot, other.id, std::move(kept.other), std::move(kept.otherBody)});
      } else {
        trigger.touching.push_back({other.slot, other.id, other.handle, BodyRef(other)});
        enters.push_back({trigger.handle, other.handle, BodyRef(trigger), BodyRef(other)});
      }
      mark = now;
    };
    if (active) {
      ShapeGeom geom = WorldGeom(trigger);
      btVector3 lo, hi;
      GeomAabb(geom, lo, hi);
      found.clear();
      broadphase.aabbTest(lo, hi, candidates);
      // An unturned box trigger is its own bounding box: whatever lies wholly inside that box
      // (a car in the middle of its belt) touches it without a shape test.
      const bool alignedBox =
          geom.kind == ColliderShapeInternal::Kind::Box && geom.pose.getBasis() == btMatrix3x3::getIdentity();
      auto test = [&](const BulletCollider& other, const ShapeGeom& otherGeom) {
        btVector3 otherLo, otherHi;
        GeomAabb(otherGeom, otherLo, otherHi);
        if (!Overlaps(lo, hi, otherLo, otherHi)) return;
        if ((alignedBox && Inside(otherLo, otherHi, lo, hi)) ||
            GeomsOverlap(geom, *trigger.shape, otherGeom, *other.shape))
          touches(other);
      };
      // The objects the broadphase found lie all over memory: each one's pose and user data,
      // then the record of its sole solid, asked for a few objects ahead.
      constexpr size_t kObjectsAhead = 8, kRecordsAhead = 4;
      for (size_t j = 0; j < found.size(); ++j) {
        if (j + kObjectsAhead < found.size()) PrefetchObject(found[j + kObjectsAhead]);
        if (j + kRecordsAhead < found.size()) {
          const btCollisionObject& ahead = *found[j + kRecordsAhead];
          const int slot = ahead.getUserIndex2();
          if (ahead.getUserIndex() == kBodyObject && slot >= 0 &&
              static_cast<size_t>(slot) < slotRecords.size())
            PrefetchBlock(slotRecords[static_cast<size_t>(slot)], offsetof(BulletCollider, lastShape));
          else
            PrefetchOwner(&ahead);
        }
        const btCollisionObject& object = *found[j];
        const int kind = object.getUserIndex();
        if (kind == kBodyObject && object.getUserPointer() == trigger.body) continue;
        // Two static colliders never report each other.
        if (kind == kColliderObject && trigger.body == nullptr &&
            static_cast<const BulletCollider*>(object.getUserPointer())->body == nullptr)
          continue;
        // Only solids: wheels are for queries, and two triggers never report each other.
        ForEachSolid(object, test);
      }
    }
    for (TriggerTouch& gone : previous)
      if (gone.id != 0)
        exits.push_back({trigger.handle, std::move(gone.other), BodyRef(trigger), std::move(gone.otherBody)});
  }

  // Contacts that exist after the step, one per pair of colliders; only new ones are kept.
  // The pairs of the last step are a sorted list: most pairs go on from step to step, and a
  // binary search over one flat list beats a node per pair in a hash set.
  contactsNow.clear();
  std::unordered_map<PairKey, size_t, PairKeyHash> beginIndex;  // new pairs only
  std::vector<ContactEvent> begins;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    if (manifold->getNumContacts() == 0) continue;
    const btCollisionObject* object0 = manifold->getBody0();
    const btCollisionObject* object1 = manifold->getBody1();
    // The points of one manifold mostly name the same pair: it is looked up once per run.
    PairKey lastKey;
    bool lastKnown = false, lastOld = false;
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      const BulletCollider* c0 = ColliderAt(*this, object0, point.m_index0);
      const BulletCollider* c1 = ColliderAt(*this, object1, point.m_index1);
      if (c0 == nullptr || c1 == nullptr || c0->index < 0 || c1->index < 0) continue;
      const bool swap = c1->id < c0->id;
      const BulletCollider& first = swap ? *c1 : *c0;
      const BulletCollider& second = swap ? *c0 : *c1;
      const PairKey key{first.id, second.id};
      if (!lastKnown || !(key == lastKey)) {
        contactsNow.push_back(key);
        lastKey = key;
        lastKnown = true;
        lastOld = std::binary_search(contactKeys.begin(), contactKeys.end(), key, PairKeyLess{});
      }
      if (lastOld) continue;
      auto [it, added] = beginIndex.try_emplace(key, begins.size());
      if (added) {
        ContactEvent event;
        event.first = first.handle;
        event.second = second.handle;
        if (first.body != nullptr) event.firstVelocity = first.body->velocityBefore;
        if (second.body != nullptr) event.secondVelocity = second.body->velocityBefore;
        begins.push_back(std::move(event));
      }
      // Bullet's normal points from body 1 to body 0; ours from the other side to `first`.
      glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
      ContactPoint contact;
      contact.point = ToGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
      contact.normal = swap ? -normal : normal;
      contact.separation = point.getDistance();
      begins[it->second].contacts.push_back(contact);
    }
  }
  std::sort(contactsNow.begin(), contactsNow.end(), PairKeyLess{});
  contactsNow.erase(std::unique(contactsNow.begin(), contactsNow.end()), contactsNow.end());
  std::swap(contactKeys, contactsNow);

  // Callbacks. Game code may deactivate or destroy anything in between, so every call
  // checks again that both colliders still exist.
  for (const TriggerEvent& e : exits) {
    if (e.trigger && e.other)
      Deliver(*e.trigger, e.triggerBody.Get(), [&](Component& c) {
        if (e.other) c.OnTriggerExit(*e.other);
      });
    if (e.trigger && e.other)
      Deliver(*e.other, e.otherBody.Get(), [&](Component& c) {
        if (e.trigger) c.OnTriggerExit(*e.trigger);
      });
  }
  for (const TriggerEvent& e : enters) {
    auto both = [&] { return InWorld(e.trigger) && InWorld(e.other); };
    if (!both()) {
      // A collider left before its enter could be told: the pair never began, so it will
      // not end with an exit either.
      if (e.trigger && e.trigger->RecordInternal() != nullptr)
        std::erase_if(e.trigger->RecordInternal()->touching,
                      [&](const TriggerTouch& touch) { return touch.other == e.other.Get(); });
      std::erase_if(orphanedExits,
                    [&](const TriggerEvent& x) { return x.trigger == e.trigger && x.other == e.other; });
      continue;
    }
    Deliver(*e.trigger, e.trigger->AttachedRigidbody(), [&](Component& c) {
      if (both()) c.OnTriggerEnter(*e.other);
    });
    if (both())
      Deliver(*e.other, e.other->AttachedRigidbody(), [&](Component& c) {
        if (both()) c.OnTriggerEnter(*e.trigger);
      });
  }
  for (const ContactEvent& event : begins) {
    auto both = [&] { return InWorld(event.first) && InWorld(event.second); };
    for (int side = 0; side < 2; ++side) {
      if (!both()) break;
      Collider& self = side == 0 ? *event.first : *event.second;
      Collider& other = side == 0 ? *event.second : *event.first;
      Collision collision;
      collision.collider = &other;
      collision.rigidbody = other.AttachedRigidbody();
      collision.thisCollider = &self;
      collision.relativeVelocity =
          side == 0 ? event.secondVelocity - event.firstVelocity : event.firstVelocity - event.secondVelocity;
      collision.contacts = event.contacts;
      if (side == 1)
        for (ContactPoint& contact : collision.contacts) contact.normal = -contact.normal;
      Deliver(self, self.AttachedRigidbody(), [&](Component& c) {
        if (both()) c.OnCollisionEnter(collision);
      });
    }
  }
}

}  // namespace bd
