#pragma once

// Private to the engine's physics: asking for memory ahead of the walks over thousands of
// bodies and pairs. With that many cars every record a walk reaches lies in main memory, and a
// walk that reads one pointer after another waits on each in turn; asked for a few items ahead,
// the reads overlap. A prefetch changes nothing that is computed.

#include <cstddef>

#include "engine/physics/BulletWorld.h"

namespace bd {

/// Asks for the two cache lines from `p`.
inline void Prefetch(const void* p) {
  if (p == nullptr) return;
  __builtin_prefetch(p);
  __builtin_prefetch(static_cast<const char*>(p) + 64);
}

/// Asks for every cache line of the `size` bytes at `p`.
inline void PrefetchBlock(const void* p, size_t size) {
  if (p == nullptr) return;
  const char* bytes = static_cast<const char*>(p);
  for (size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(bytes + offset);
}

/// Asks for what the walks read of a Bullet collision object: its pose (first two lines), its
/// broadphase handle, shape and activation (fourth) and its user pointer and indices (fifth).
inline void PrefetchObject(const btCollisionObject* object) {
  if (object == nullptr) return;
  const char* bytes = reinterpret_cast<const char*>(object);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + 64);
  __builtin_prefetch(bytes + 192);
  __builtin_prefetch(bytes + 256);
}

/// Asks for the line of a Bullet collision object that holds its user pointer and indices
/// (bytes 280 to 295 of it in the Bullet we build against): all the pair walks read of it.
inline void PrefetchObjectUser(const btCollisionObject* object) {
  if (object == nullptr) return;
  const char* bytes = reinterpret_cast<const char*>(object);
  __builtin_prefetch(bytes + 280);
  __builtin_prefetch(bytes + 295);
}

/// Asks for the first two lines of what a collision object's user pointer names (a body's or
/// a collider's record); the object itself must have been asked for earlier.
inline void PrefetchOwner(const btCollisionObject* object) {
  if (object != nullptr) Prefetch(object->getUserPointer());
}

/// The walks over the broadphase pairs (the contact test's and the wheels' ground): pair `i`'s
/// proxies, their objects and the records those name, each stage some pairs ahead of the next.
inline void PrefetchPairsAhead(const btBroadphasePairArray& pairs, int i) {
  constexpr int kProxiesAhead = 16, kObjectsAhead = 8, kOwnersAhead = 4;
  const int size = pairs.size();
  if (i + kProxiesAhead < size) {
    const btBroadphasePair& pair = pairs[i + kProxiesAhead];
    __builtin_prefetch(pair.m_pProxy0);
    __builtin_prefetch(pair.m_pProxy1);
  }
  if (i + kObjectsAhead < size) {
    const btBroadphasePair& pair = pairs[i + kObjectsAhead];
    PrefetchObjectUser(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    PrefetchObjectUser(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  }
  if (i + kOwnersAhead < size) {
    const btBroadphasePair& pair = pairs[i + kOwnersAhead];
    PrefetchOwner(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    PrefetchOwner(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  }
}

}  // namespace bd
