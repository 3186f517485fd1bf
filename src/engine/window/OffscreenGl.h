#pragma once

#include <memory>

#include <glm/vec2.hpp>

namespace bd {

/// A hidden SDL window with a current OpenGL 3.3 core context, for tests and benchmarks.
/// Works under whatever SDL video driver is set (SDL_VIDEODRIVER=offscreen needs no display).
class OffscreenGl {
 public:
  /// A context whose default framebuffer is `size` pixels; null with a "GL: ..." log line when
  /// no GL 3.3 core context can be made.
  static std::unique_ptr<OffscreenGl> Create(glm::ivec2 size);
  ~OffscreenGl();
  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;

  /// The drawable size in pixels.
  glm::ivec2 Size() const { return size; }
  /// Shows the drawn frame (swaps buffers) and waits until it is drawn, as a display's swap
  /// does; without the wait a software driver queues frames without end.
  void Present();
  /// Waits until every GL command issued so far has been carried out (timing).
  void Finish();

 private:
  OffscreenGl() = default;
  void* window = nullptr;   // SDL_Window
  void* context = nullptr;  // SDL_GLContext
  glm::ivec2 size{0, 0};
};

/// Engine only: asks SDL for the context every window of the game uses (GL 3.3 core,
/// double-buffered, 24-bit depth, 8-bit colour); call before creating the window.
void RequestCoreGlContextInternal();

}  // namespace bd
