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

/// The screen's opaque panels, known before the 3D pass: their insides are written to the
/// depth buffer at the near plane first, so the 3D pass shades none of the pixels the UI
/// will cover anyway (on a software rasteriser the shop panel alone hid a third of the
/// scene's shading). Needs a current GL 3.3 core or ES 3.0 context.
class GlScreenOccluders {
 public:
  /// Rects smaller than this (pixels²) are not worth a pass; at most kMaxRects, largest first.
  static constexpr float kMinArea = 4096.0f;
  static constexpr size_t kMaxRects = 16;

  /// Builds the shader; the error is its log.
  static std::expected<std::unique_ptr<GlScreenOccluders>, std::string> Create();
  ~GlScreenOccluders();
  GlScreenOccluders(const GlScreenOccluders&) = delete;
  GlScreenOccluders& operator=(const GlScreenOccluders&) = delete;

  /// The opaque insides (x, y, width, height in pixels from the bottom-left) of the solid,
  /// fully opaque rounded rects among `screenQuads`, inside their clips, largest first.
  static void Collect(const std::vector<QuadInstance>& screenQuads, std::vector<glm::vec4>& rects);
  /// Writes the near depth under the rects of `screenQuads` (no colour).
  void Draw(const std::vector<QuadInstance>& screenQuads, glm::vec2 screenSize, RenderStats& stats);

 private:
  GlScreenOccluders() = default;
  GlProgram program;
  GLuint vao = 0;
  GLint rectsAt = -1, screenAt = -1;
  std::vector<glm::vec4> rects;
};

}  // namespace bd
