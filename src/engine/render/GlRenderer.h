#pragma once

#include <filesystem>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Renderer.h"

namespace bd {

class Engine;

/// The OpenGL renderer (GL 3.3 core, or ES 3.0 / WebGL 2 in a BELTDROP_GLES build, one code
/// path): the active scene's main camera view (lit procedural meshes, world labels, world
/// particles), then the UI canvases and screen-space particles, then any screenshots the
/// engine was asked for. The UI is laid out before the 3D pass so that its opaque panels keep
/// the pixels they hide from being shaded. Needs a current GL context (a window's or an
/// OffscreenGl's) whenever it is constructed, used or destroyed. GL resources are made on the
/// first Render; if the context cannot run the shaders it logs "RENDER: ..." and draws nothing.
class GlRenderer final : public Renderer {
 public:
  /// Draws `engine`'s active scene; the engine must outlive the renderer.
  explicit GlRenderer(Engine& engine);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Draws one frame into the default framebuffer and writes the requested screenshots.
  void Render() override;
  void SetFramebufferSize(glm::ivec2 pixels) override;
  glm::ivec2 FramebufferSize() const override;
  RenderStats LastStats() const override;
  bool SaveScreenshot(const std::filesystem::path& file) override;
  glm::u8vec4 ReadPixel(glm::ivec2 pixel) const override;

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace bd
