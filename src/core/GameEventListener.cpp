/*
 * Registers a component with its event on enable and removes it on disable; without an event, both
 * do nothing.
 */
#include "core/GameEventListener.h"

namespace bd {

void GameEventListener::OnEventRaised(const EventArgs* args) {
  for (size_t i = 0; i < response.size(); ++i) response[i](args);
}

void GameEventListener::OnEnable() {
  if (gameEvent != nullptr) gameEvent->Register(*this);
}

void GameEventListener::OnDisable() {
  if (gameEvent != nullptr) gameEvent->Unregister(*this);
}

}  // namespace bd
