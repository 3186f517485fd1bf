#include "core/GameEvent.h"

#include <algorithm>

#include "core/GameEventListener.h"

namespace bd {

void GameEvent::RaiseEvent(const EventArgs* args) {
  for (auto position = static_cast<std::ptrdiff_t>(listeners.size()) - 1; position >= 0; --position) {
    // Answers may shrink the list by more than one entry; skip positions past its end.
    if (position >= static_cast<std::ptrdiff_t>(listeners.size())) continue;
    if (GameEventListener* listener = listeners[static_cast<size_t>(position)].Get())
      listener->OnEventRaised(args);
  }
}

void GameEvent::Register(GameEventListener& listener) { listeners.emplace_back(&listener); }

void GameEvent::Unregister(GameEventListener& listener) {
  auto found = std::find_if(listeners.begin(), listeners.end(),
                            [&](const Ref<GameEventListener>& entry) { return entry.Get() == &listener; });
  if (found != listeners.end()) listeners.erase(found);
}

}  // namespace bd
