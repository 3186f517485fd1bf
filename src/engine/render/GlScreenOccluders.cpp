/*
 * Finds the parts of the screen that opaque UI panels fully hide and stamps them into the depth
 * buffer. Draw has Collect reduce the pending quads to a short list of rects, uploads that list as
 * a uniform array and draws two triangles per rect without vertex buffers. It has to run before
 * the 3D pass, and it leaves behind depth state for that pass.
 */
#include "engine/render/GlScreenOccluders.h"

#include <algorithm>

#include "engine/render/GlQuadShaders.h"
#include "engine/render/GlRenderer.h"

namespace bd {

std::expected<std::unique_ptr<GlScreenOccluders>, std::string> GlScreenOccluders::Create() {
  auto program = GlProgram::Build("occluder", shaders::kOccluderVertex, shaders::kOccluderFragment);
  if (!program) return std::unexpected(program.error());
  std::unique_ptr<GlScreenOccluders> occluders(new GlScreenOccluders());
  occluders->program = std::move(*program);
  occluders->rectsAt = occluders->program.Uniform("uRects");
  occluders->screenAt = occluders->program.Uniform("uScreen");
  glGenVertexArrays(1, &occluders->vao);
  return occluders;
}

GlScreenOccluders::~GlScreenOccluders() { glDeleteVertexArrays(1, &vao); }

void GlScreenOccluders::Collect(const std::vector<QuadInstance>& screenQuads, std::vector<glm::vec4>& rects) {
  rects.clear();
  for (const QuadInstance& quad : screenQuads) {
    if (quad.params.x != static_cast<float>(QuadShape::RoundedRect) || quad.color.a < 0.999f ||
        quad.color2.x < 0.999f)
      continue;
    // Fully covered: inside the inset, the rounded corners, the soft edge and one pixel more.
    const float shrink =
        std::max(quad.color2.y, 0.0f) + std::max(quad.params.y, 0.0f) + std::max(quad.params.z, 0.0f) + 1.0f;
    // With radius 20 and softness 2 the shrink is 23, so a 300x100 panel keeps 254x54 pixels.
    glm::vec2 min = glm::vec2(quad.rect) + shrink;
    glm::vec2 max = glm::vec2(quad.rect) + glm::vec2(quad.rect.z, quad.rect.w) - shrink;
    min = glm::max(min, glm::vec2(quad.clip));
    max = glm::min(max, glm::vec2(quad.clip.z, quad.clip.w));
    const glm::vec2 size = max - min;
    // Both sides are tested before the area, since two negative sides would multiply to a positive
    // one.
    if (!(size.x > 0.0f && size.y > 0.0f) || size.x * size.y < kMinArea) continue;
    rects.emplace_back(min, size);
  }
  std::sort(rects.begin(), rects.end(),
            [](const glm::vec4& a, const glm::vec4& b) { return a.z * a.w > b.z * b.w; });
  // Cutting after the sort drops the smallest rects, and the upload in Draw stays within
  // kMaxRects.
  if (rects.size() > kMaxRects) rects.resize(kMaxRects);
}

void GlScreenOccluders::Draw(const std::vector<QuadInstance>& screenQuads, glm::vec2 screenSize,
                             RenderStats& stats) {
  Collect(screenQuads, rects);
  if (rects.empty()) return;
  program.Use();
  glUniform4fv(rectsAt, static_cast<GLsizei>(rects.size()), &rects[0].x);
  glUniform2fv(screenAt, 1, &screenSize.x);
  glBindVertexArray(vao);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  // Depth writes need the depth test enabled, so it is on but passes everything.
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(rects.size() * 6));
  // The colour mask would otherwise stay off for later draws.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glBindVertexArray(0);
  ++stats.drawCalls;
}

}  // namespace bd
