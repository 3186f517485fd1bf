#pragma once

#include <cassert>
#include <concepts>
#include <cstdint>

namespace bd {

/// Base of everything a weak handle can point at: game objects, components and assets.
/// Each object holds a slot in one table of generation counts; a handle keeps the slot and
/// the count it saw, and reads as empty once the object is destroyed (its count has moved
/// on), so a stale reference is "destroyed", never dangling. Checking a handle reads one
/// word of a small flat table rather than a separate allocation beside each object, which
/// matters when thousands of cars check their wheels every step. Objects are made and
/// destroyed on the main thread only.
class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// Unique for the run; tween ids use it.
  uint64_t InstanceId() const { return instanceId; }
  /// False once the object has been destroyed (its memory may live until the end of the frame).
  bool IsAlive() const { return alive; }

  /// Engine only: makes every handle to this object read as empty.
  void KillHandlesInternal();
  /// Engine only: what a handle keeps to tell whether the object still lives.
  uint32_t HandleSlotInternal() const { return slot; }
  uint32_t HandleGenerationInternal() const { return generation; }
  /// Engine only: true while the object a handle took `slot` and `generation` from lives.
  static bool HandleLiveInternal(uint32_t slot, uint32_t generation) {
    return HandleGenerations()[slot] == generation;
  }

 private:
  static const uint32_t* HandleGenerations() { return generationTable; }

  static inline uint64_t lastInstanceId = 0;
  // The table's storage as it stands (it moves when the table grows).
  static inline const uint32_t* generationTable = nullptr;
  uint64_t instanceId;
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool alive = true;
};

/// A weak handle to an `Object`: empty when null or when its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}             // NOLINT: null converts implicitly, as for pointers
  Ref(T* target) : target(target) {  // NOLINT: a live pointer converts implicitly
    if (target == nullptr) return;
    const auto* object = static_cast<const Object*>(target);
    slot = object->HandleSlotInternal();
    generation = object->HandleGenerationInternal();
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT
  template <class U>
  requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

  /// The target, or null when it is gone.
  T* Get() const {
    return target != nullptr && Object::HandleLiveInternal(slot, generation) ? target : nullptr;
  }
  T* operator->() const {
    T* p = Get();
    assert(p != nullptr && "Ref: dereferencing an empty or destroyed handle");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

 private:
  T* target = nullptr;
  uint32_t slot = 0;
  uint32_t generation = 0;
};

}  // namespace bd
