#pragma once

#include <cassert>
#include <concepts>
#include <cstdint>
#include <memory>

namespace bd {

/// Base of everything a weak handle can point at: game objects, components and assets.
/// Each object holds a life token; handles watch the token and read as empty once the
/// object is destroyed, so a stale reference is "destroyed", never dangling.
class Object {
 public:
  Object() : instanceId(++lastInstanceId) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  /// Unique for the run; tween ids use it.
  uint64_t InstanceId() const { return instanceId; }
  /// False once the object has been destroyed (its memory may live until the end of the frame).
  bool IsAlive() const { return life != nullptr; }

  /// Engine only: makes every handle to this object read as empty.
  void KillHandlesInternal() { life.reset(); }
  /// Engine only: the token handles watch.
  std::weak_ptr<const void> LifeTokenInternal() const { return life; }

 private:
  static inline uint64_t lastInstanceId = 0;
  uint64_t instanceId;
  std::shared_ptr<const int> life = std::make_shared<const int>(0);
};

/// A weak handle to an `Object`: empty when null or when its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}             // NOLINT: null converts implicitly, as for pointers
  Ref(T* target) : target(target) {  // NOLINT: a live pointer converts implicitly
    if (target != nullptr) life = static_cast<const Object*>(target)->LifeTokenInternal();
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT
  template <class U>
  requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

  /// The target, or null when it is gone.
  T* Get() const { return life.expired() ? nullptr : target; }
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
  std::weak_ptr<const void> life;
};

}  // namespace bd
