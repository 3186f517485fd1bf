#pragma once

#include <vector>

#include "core/EventArgs.h"
#include "engine/base/Ref.h"

namespace bd {

class GameEventListener;

/// A named event asset, owned by the application's assets so it outlives scene loads.
/// Senders raise it; every registered listener answers, the most recently registered first.
class GameEvent : public Object {
 public:
  /// Registered listeners in registration order; the same listener may appear twice.
  std::vector<Ref<GameEventListener>> listeners;

  /// Calls every listener with `args` (may be null), from the last registered to the first.
  /// The list is read afresh at each step, so a listener may unregister itself while
  /// answering; one registered during the raise does not answer it.
  void RaiseEvent(const EventArgs* args = nullptr);
  /// Appends `listener`.
  void Register(GameEventListener& listener);
  /// Removes the first occurrence of `listener`; nothing when absent.
  void Unregister(GameEventListener& listener);
};

}  // namespace bd
