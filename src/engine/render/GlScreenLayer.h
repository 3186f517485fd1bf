#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlApi.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlQuadBatch.h"

namespace bd {

struct RenderStats;

/// The screen's quads (the UI over the 3D view) kept as a picture: drawn into a texture only
/// when they differ from the last frame's, and otherwise laid over the frame from that
/// texture, one fetch per covered pixel instead of every widget's shading again. The result
/// is the same picture: premultiplied "over" gives the same colour whether the UI is
/// blended straight onto the frame or first onto a clear layer. Needs a current GL 3.3 core
/// or ES 3.0 context.
class GlScreenLayer {
 public:
  /// Builds the shader; the error is its log.
  static std::expected<std::unique_ptr<GlScreenLayer>, std::string> Create();
  ~GlScreenLayer();
  GlScreenLayer(const GlScreenLayer&) = delete;
  GlScreenLayer& operator=(const GlScreenLayer&) = delete;

  /// Draws `batch`'s pending quads (screen quads, pixels from the bottom-left) over the
  /// default framebuffer of `size` pixels, redrawing the kept picture only when they or the
  /// size changed. Empties the pending list.
  void Draw(GlQuadBatch& batch, glm::ivec2 size, GLuint font, RenderStats& stats);
  /// Whether the last Draw had to draw the quads again.
  bool Redrawn() const { return redrawn; }

 private:
  GlScreenLayer() = default;
  void Resize(glm::ivec2 size);
  // The screen's rows the quads reach, as whole-width rects merged where they touch.
  void CoveredRows(const std::vector<QuadInstance>& quads);

  GlProgram program;
  GLuint vao = 0, framebuffer = 0, texture = 0;
  GLint rectsAt = -1, screenAt = -1;
  glm::ivec2 layerSize{0};
  GLuint lastFont = 0;
  bool valid = false, redrawn = false;
  std::vector<QuadInstance> last;
  std::vector<glm::vec4> rows;
};

}  // namespace bd
