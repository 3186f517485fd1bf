/*
 * Draws a list of quads with one call: the records are copied as raw vec4 texels into a data
 * texture, and the vertex shader fetches them by vertex number, so there are no vertex attributes.
 * Callers append to the pending list, then call a world or a screen flush. Each sets its own
 * uniforms and depth state before the shared Flush uploads, draws and empties the list.
 */
#include "engine/render/GlQuadBatch.h"

#include "engine/render/GlQuadShaders.h"
#include "engine/render/GlRenderer.h"

namespace bd {

std::expected<std::unique_ptr<GlQuadBatch>, std::string> GlQuadBatch::Create() {
  auto program = GlProgram::Build("quad", shaders::kQuadVertex, shaders::kQuadFragment);
  if (!program) return std::unexpected(program.error());
  std::unique_ptr<GlQuadBatch> batch(new GlQuadBatch());
  batch->program = std::move(*program);
  batch->billboardAt = batch->program.Uniform("uBillboard");
  batch->viewProjectionAt = batch->program.Uniform("uViewProjection");
  batch->rightAt = batch->program.Uniform("uRight");
  batch->upAt = batch->program.Uniform("uUp");
  batch->screenAt = batch->program.Uniform("uScreen");
  batch->fontAt = batch->program.Uniform("uFont");

  batch->program.Use();
  // Unit 1 stays with the quad data, as in Flush's Bind(1), and unit 0 is the font's. glUniform
  // writes to the program in use, hence Use() first.
  glUniform1i(batch->program.Uniform("uQuads"), 1);
  for (GlDataTexture& quads : batch->quads) quads = GlDataTexture(nullptr, 0);
  glGenVertexArrays(1, &batch->vao);
  return batch;
}

GlQuadBatch::~GlQuadBatch() { glDeleteVertexArrays(1, &vao); }

void GlQuadBatch::Flush(bool billboard, GLuint font, RenderStats& stats) {
  glUniform1i(billboardAt, billboard ? 1 : 0);
  glUniform1i(fontAt, 0);
  glBindVertexArray(vao);
  static_assert(sizeof(QuadInstance) == 7 * sizeof(glm::vec4), "the shader reads 7 texels a quad");
  GlDataTexture& data = quads[quadTurn];
  quadTurn = (quadTurn + 1) % quads.size();
  // Three quads upload 21 texels and draw 18 vertices.
  data.Replace(reinterpret_cast<const glm::vec4*>(pending.data()), pending.size() * 7);
  data.Bind(1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, font);
  glEnable(GL_BLEND);
  // The shader's colours are already multiplied by alpha, so the source factor is ONE.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pending.size() * 6));
  ++stats.drawCalls;
  stats.instances += static_cast<int>(pending.size());
  pending.clear();
  glBindVertexArray(0);
}

void GlQuadBatch::FlushWorld(const glm::mat4& viewProjection, const glm::vec3& right, const glm::vec3& up,
                             GLuint font, RenderStats& stats) {
  if (pending.empty()) return;
  program.Use();
  glUniformMatrix4fv(viewProjectionAt, 1, GL_FALSE, &viewProjection[0][0]);
  glUniform3fv(rightAt, 1, &right.x);
  glUniform3fv(upAt, 1, &up.x);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Without depth writes, overlapping billboards blend in list order instead of cutting holes in
  // each other.
  glDepthMask(GL_FALSE);
  Flush(true, font, stats);
  glDepthMask(GL_TRUE);
}

void GlQuadBatch::FlushScreen(glm::vec2 screenSize, GLuint font, RenderStats& stats) {
  if (pending.empty()) return;
  program.Use();
  glUniform2fv(screenAt, 1, &screenSize.x);
  glDisable(GL_DEPTH_TEST);
  Flush(false, font, stats);
}

}  // namespace bd
