#pragma once

#include <filesystem>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/EngineSystem.h"

namespace bd {

/// What the last drawn frame cost.
struct RenderStats {
  int drawCalls = 0;        ///< GL draw calls issued in the frame
  int instances = 0;        ///< meshes, glyphs, particles and UI quads drawn
  double milliseconds = 0;  ///< wall time spent in Render(); the GPU may still be drawing when it returns
};

/// The renderer seam: an engine system that draws the active scene in `Render` into a
/// framebuffer of the size its window hands it, and writes the screenshots the engine was
/// asked for. `GlRenderer` is the one backend (OpenGL 3.3 core, or OpenGL ES 3.0 for WebGL 2);
/// a run without a window has no renderer, and the engine then drops screenshot requests
/// with a log line.
class Renderer : public EngineSystem {
 public:
  /// The drawable size in pixels (window size times the display scale); at least 1×1.
  virtual void SetFramebufferSize(glm::ivec2 pixels) = 0;
  /// The drawable size in pixels last set.
  virtual glm::ivec2 FramebufferSize() const = 0;
  /// Figures for the last Render call.
  virtual RenderStats LastStats() const = 0;
  /// Writes the current framebuffer contents as a PNG (parent folders made); false with a log
  /// line on failure.
  virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
  /// The colour (RGBA, 0–255) of one framebuffer pixel, origin at the top-left; zero outside
  /// the framebuffer.
  virtual glm::u8vec4 ReadPixel(glm::ivec2 pixel) const = 0;
};

}  // namespace bd
