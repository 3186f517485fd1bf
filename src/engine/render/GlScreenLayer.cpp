#include "engine/render/GlScreenLayer.h"

#include <algorithm>
#include <cstring>

#include "engine/render/GlQuadShaders.h"
#include "engine/render/GlRenderer.h"

namespace bd {
namespace {

// The rows laid over the frame come in bands this many pixels tall, at most kMaxRects of
// them (the shader's rect array).
constexpr int kBand = 32;
constexpr size_t kMaxRects = 16;
// Fewer steady quads than this are drawn straight each frame rather than kept.
constexpr size_t kMinHeld = 32;

}  // namespace

std::expected<std::unique_ptr<GlScreenLayer>, std::string> GlScreenLayer::Create() {
  auto program = GlProgram::Build("layer", shaders::kOccluderVertex, shaders::kLayerFragment);
  if (!program) return std::unexpected(program.error());
  std::unique_ptr<GlScreenLayer> layer(new GlScreenLayer());
  layer->program = std::move(*program);
  layer->rectsAt = layer->program.Uniform("uRects");
  layer->screenAt = layer->program.Uniform("uScreen");
  layer->program.Use();
  glUniform1i(layer->program.Uniform("uLayer"), 0);
  glGenVertexArrays(1, &layer->vao);
  return layer;
}

GlScreenLayer::~GlScreenLayer() {
  glDeleteVertexArrays(1, &vao);
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  if (texture != 0) glDeleteTextures(1, &texture);
}

void GlScreenLayer::Resize(glm::ivec2 size) {
  if (size == layerSize && framebuffer != 0) return;
  if (framebuffer == 0) glGenFramebuffers(1, &framebuffer);
  if (texture == 0) glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  layerSize = size;
  valid = false;
}

void GlScreenLayer::CoveredRows(const std::vector<QuadInstance>& quads, size_t count) {
  const int bands = (layerSize.y + kBand - 1) / kBand;
  std::vector<bool> covered(static_cast<size_t>(bands), false);
  for (size_t i = 0; i < count; ++i) {
    const QuadInstance& quad = quads[i];
    // Soft shapes reach a little past their rect.
    const float bottom = std::max(quad.rect.y, quad.clip.y) - 2.0f;
    const float top = std::min(quad.rect.y + quad.rect.w, quad.clip.w) + 2.0f;
    if (!(top > bottom)) continue;
    const int from = std::clamp(static_cast<int>(bottom) / kBand, 0, bands - 1);
    const int to = std::clamp(static_cast<int>(top) / kBand, 0, bands - 1);
    for (int b = from; b <= to; ++b) covered[static_cast<size_t>(b)] = true;
  }
  rows.clear();
  for (int b = 0; b < bands; ++b) {
    if (!covered[static_cast<size_t>(b)]) continue;
    const float y = static_cast<float>(b * kBand);
    if (!rows.empty() && rows.back().y + rows.back().w >= y)
      rows.back().w = y + kBand - rows.back().y;
    else
      rows.emplace_back(0.0f, y, static_cast<float>(layerSize.x), static_cast<float>(kBand));
  }
  if (rows.size() > kMaxRects) {  // too patchy: the whole span in one
    const float bottom = rows.front().y, top = rows.back().y + rows.back().w;
    rows.assign(1, glm::vec4(0.0f, bottom, static_cast<float>(layerSize.x), top - bottom));
  }
}

void GlScreenLayer::Draw(GlQuadBatch& batch, glm::ivec2 size, GLuint font, RenderStats& stats) {
  std::vector<QuadInstance>& quads = batch.Pending();
  Resize(size);
  // How many quads, from the first on, are as they were in the last frame.
  const size_t common = std::min(quads.size(), last.size());
  size_t steady = 0;
  while (steady < common && std::memcmp(&quads[steady], &last[steady], sizeof(QuadInstance)) == 0) ++steady;
  last = quads;
  redrawn = !valid || font != lastFont || steady < held || steady >= held + kMinHeld;
  if (redrawn) {
    // Keep what held still since the last frame; whatever comes after it (a bobbing hint,
    // a counting number) is drawn over the kept picture each frame.
    held = steady >= kMinHeld ? steady : 0;
    lastFont = font;
    CoveredRows(quads, held);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (held > 0) {
      std::vector<QuadInstance> rest(quads.begin() + static_cast<std::ptrdiff_t>(held), quads.end());
      quads.resize(held);
      batch.FlushScreen(glm::vec2(size), font, stats);
      quads = std::move(rest);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    valid = true;
  } else {
    stats.instances += static_cast<int>(held);
    quads.erase(quads.begin(), quads.begin() + static_cast<std::ptrdiff_t>(held));
  }
  if (held > 0 && !rows.empty()) {
    program.Use();
    glUniform4fv(rectsAt, static_cast<GLsizei>(rows.size()), &rows[0].x);
    glUniform2f(screenAt, static_cast<float>(size.x), static_cast<float>(size.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(rows.size() * 6));
    glBindVertexArray(0);
    ++stats.drawCalls;
  }
  batch.FlushScreen(glm::vec2(size), font, stats);  // what changed, straight onto the frame
}

}  // namespace bd
