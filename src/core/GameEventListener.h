#pragma once

#include <cassert>
#include <functional>
#include <vector>

#include "core/GameEvent.h"
#include "engine/scene/Component.h"

namespace bd {

/// One answer of a listener: any operation that takes the record or nothing.
using EventResponse = std::function<void(const EventArgs*)>;

/// Answers one `GameEvent` with its `response` callbacks, in list order, while the
/// component is active: it registers on enable and unregisters on disable or destruction.
class GameEventListener : public Component {
 public:
  GameEventListener() = default;
  GameEventListener(GameEvent* gameEvent, std::vector<EventResponse> response)
      : gameEvent(gameEvent), response(std::move(response)) {}

  GameEvent* gameEvent = nullptr;  // an application asset; outlives the listener
  std::vector<EventResponse> response;

  /// Runs every response with `args`.
  void OnEventRaised(const EventArgs* args);

  void OnEnable() override;
  void OnDisable() override;
};

/// A response that calls `method` on `target` (skipped once the target is gone).
template <class T>
EventResponse Respond(Ref<T> target, void (T::*method)()) {
  return [target, method](const EventArgs*) {
    if (T* t = target.Get()) (t->*method)();
  };
}

/// A response that passes the record, which must be of type A: a raise with another record
/// is a wiring error.
template <class T, class A>
requires std::derived_from<A, EventArgs> EventResponse Respond(Ref<T> target, void (T::*method)(const A&)) {
  return [target, method](const EventArgs* args) {
    const A* typed = dynamic_cast<const A*>(args);
    assert(typed != nullptr &&
           "GameEventListener: the event was raised without the record this answer reads");
    if (T* t = target.Get(); t != nullptr && typed != nullptr) (t->*method)(*typed);
  };
}

}  // namespace bd
