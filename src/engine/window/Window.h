#pragma once

#include <glm/vec2.hpp>

namespace bd {

class Engine;

/// The window seam: where a run's input comes from and where its drawn frames go. `SdlWindow`
/// is the backend (a desktop window, or the canvas SDL's browser port gives a page); a run
/// without a window (headless) has none and feeds its input itself.
class Window {
 public:
  virtual ~Window() = default;

  /// Delivers every waiting event to `engine` (pointer, keys, focus, pause) and hands the
  /// drawable size to the renderer and the scene. False once the window was closed or the
  /// application asked to quit; the caller then runs the quit path (`Engine::Quit`).
  virtual bool PumpEvents(Engine& engine) = 0;
  /// Shows the frame drawn since the last call.
  virtual void Present() = 0;
  /// Size of the framebuffer in pixels.
  virtual glm::ivec2 DrawableSize() const = 0;
};

}  // namespace bd
