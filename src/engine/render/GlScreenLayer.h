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

/// The screen's quads (the UI over the 3D view) kept as a picture: the run of quads, from the
/// first on, that stayed as they were is drawn into a texture once and then laid over each
/// frame from it, one fetch per covered pixel instead of every widget's shading again; the
/// quads after it (something animating on top) are drawn straight over it. The result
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
  /// default framebuffer of `size` pixels, drawing the kept picture again only when a quad
  /// in it changed, the size changed or more quads held still. Empties the pending list.
  void Draw(GlQuadBatch& batch, glm::ivec2 size, GLuint font, RenderStats& stats);
  /// Whether the last Draw drew the kept picture again.
  bool Redrawn() const { return redrawn; }
  /// How many of the first quads the kept picture holds.
  size_t Held() const { return held; }

 private:
  GlScreenLayer() = default;
  void Resize(glm::ivec2 size);
  // The screen's rows the first `count` quads reach, as whole-width rects merged where they touch.
  void CoveredRows(const std::vector<QuadInstance>& quads, size_t count);

  GlProgram program;
  GLuint vao = 0, framebuffer = 0, texture = 0;
  GLint rectsAt = -1, screenAt = -1;
  glm::ivec2 layerSize{0};
  GLuint lastFont = 0;
  bool valid = false, redrawn = false;
  size_t held = 0;  // quads in the kept picture
  std::vector<QuadInstance> last;
  std::vector<glm::vec4> rows;
};

}  // namespace bd
