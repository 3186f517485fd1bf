#pragma once

#include <filesystem>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/EngineSystem.h"

namespace bd {

class Engine;

/// What the last drawn frame cost.
struct RenderStats {
  int drawCalls = 0;        ///< GL draw calls issued in the frame
  int instances = 0;        ///< meshes, glyphs, particles and UI quads drawn
  double milliseconds = 0;  ///< wall time spent in Render(); the GPU may still be drawing when it returns
};

/// The OpenGL 3.3 core renderer: the active scene's main camera view (lit procedural meshes,
/// world labels, world particles), then the UI canvases and screen-space particles, then any
/// screenshots the engine was asked for. Needs a current GL 3.3 core context (a window's or an
/// OffscreenGl's) whenever it is constructed, used or destroyed. GL resources are made on the
/// first Render; if the context cannot run the shaders it logs "RENDER: ..." and draws nothing.
class GlRenderer : public EngineSystem {
 public:
  /// Draws `engine`'s active scene; the engine must outlive the renderer.
  explicit GlRenderer(Engine& engine);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Draws one frame into the default framebuffer and writes the requested screenshots.
  void Render() override;
  /// The drawable size in pixels (window size times the display scale); at least 1×1.
  void SetFramebufferSize(glm::ivec2 pixels);
  /// The drawable size in pixels last set.
  glm::ivec2 FramebufferSize() const;
  /// Figures for the last Render call.
  RenderStats LastStats() const;
  /// Writes the current framebuffer contents as a PNG (parent folders made); false with a log line on
  /// failure.
  bool SaveScreenshot(const std::filesystem::path& file);
  /// The colour (RGBA, 0–255) of one framebuffer pixel, origin at the top-left; zero outside the framebuffer.
  glm::u8vec4 ReadPixel(glm::ivec2 pixel) const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace bd
