#pragma once

namespace bd {

/// A subsystem that plugs into the frame loop (physics, pointer routing, rendering).
/// Each hook runs at its documented place in the frame; the default does nothing.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// After every component's FixedUpdate, once per fixed step (physics, trigger callbacks).
  virtual void FixedStep(float /*step*/) {}
  /// After the fixed steps: deliver this frame's pointer presses to the UI and the world.
  virtual void RoutePointer() {}
  /// After LateUpdate: draw the frame.
  virtual void Render() {}
};

}  // namespace bd
