#pragma once

#include "engine/scene/Component.h"

namespace bd {

/// Marks the object that stands for a scene's UI event system. The engine's pointer router
/// does the routing; a scene is meant to carry exactly one of these, and `EventDisable`
/// removes a second one that arrives with objects kept across a scene load.
class UiEventSystem : public Component {};

/// Removes its own object at creation when two or more UI event systems are active, so an
/// event system kept across a load and the new scene's one do not both stay.
class EventDisable : public Component {
 public:
  void Awake() override;
};

}  // namespace bd
