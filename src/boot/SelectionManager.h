#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace bd {

/// Tap-to-select for the team match: when the pointer is released, a ray from the main
/// camera through it picks the object hit (the body's object when the collider has a body);
/// an object tagged `selectableTag` becomes the selected vehicle and this component switches
/// itself off, so the player selects once. A tap on nothing or on an untagged object changes
/// nothing.
class SelectionManager : public Component {
 public:
  /// Tag of the objects that can be selected.
  std::string selectableTag = "Vehicle";

  void Update() override;
};

}  // namespace bd
