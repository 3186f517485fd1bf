/*
 * Draws the 3D scene from mesh buckets. Create builds the shader programs and packs the vertices
 * of all unit meshes into one data texture. Draw first lines up the frame's instances in one
 * staging list, noting runs of a mesh as spans, then uploads the list once and draws span by span:
 * opaque, outlines, backdrop, sky, shadows, see-through. Spans hold positions in the list, so
 * staging has to be finished before the upload, and the upload before the first draw. The passes
 * share GL state and uniforms, so a later one relies on what an earlier one left set.
 */
#include "engine/render/GlMeshPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/GlBeltTexture.h"
#include "engine/render/GlDataTexture.h"
#include "engine/render/GlMeshGeometry.h"
#include "engine/render/GlMeshShaders.h"
#include "engine/render/GlRenderer.h"

namespace bd {
namespace {

constexpr int kWheelSegments = 12;
constexpr int kRoundSegments = 20;
constexpr int kSphereRings = 12;
constexpr int kSimpleSegments = 7;
constexpr int kSimpleRings = 5;
constexpr int kRoughSegments = 4;
constexpr int kRoughRings = 3;
// World units each box edge is rounded by, at most (small boxes get less).
constexpr float kBoxBevel = 0.07f;

}  // namespace

std::expected<std::unique_ptr<GlMeshPass>, std::string> GlMeshPass::Create() {
  std::unique_ptr<GlMeshPass> pass(new GlMeshPass());
  auto mesh = GlProgram::Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
  if (!mesh) return std::unexpected(mesh.error());
  auto sky = GlProgram::Build("sky", shaders::kSkyVertex, shaders::kSkyFragment);
  if (!sky) return std::unexpected(sky.error());
  pass->meshProgram = std::move(*mesh);
  pass->skyProgram = std::move(*sky);
  const GlProgram& program = pass->meshProgram;
  pass->viewProjectionAt = program.Uniform("uViewProjection");
  pass->cameraAt = program.Uniform("uCamera");
  pass->bevelAt = program.Uniform("uBevel");
  pass->rotationNormalsAt = program.Uniform("uRotationNormals");
  pass->texturedAt = program.Uniform("uTextured");
  pass->shadowAt = program.Uniform("uShadow");
  program.Use();
  // glUniform1i writes to the current program, so Use comes first. The units match those in Draw:
  // belt texture on 0, vertices on 1, instances on 3.
  glUniform1i(program.Uniform("uTexture"), 0);
  glUniform1i(program.Uniform("uVertices"), 1);
  glUniform1i(program.Uniform("uInstances"), 3);
  pass->vertexBaseAt = program.Uniform("uVertexBase");
  pass->vertexCountAt = program.Uniform("uVertexCount");
  pass->instanceBaseAt = program.Uniform("uInstanceBase");
  pass->backdropAt = program.Uniform("uBackdrop");
  pass->outlineAt = program.Uniform("uOutline");
  pass->skyTopAt = pass->skyProgram.Uniform("uTop");
  pass->skyBottomAt = pass->skyProgram.Uniform("uBottom");

  // Every mesh in one vertex and one index buffer; the indices are already rebased.
  const std::array<MeshData, MeshBuckets::kSlots> data = {
      GlMeshGeometry::Box(),
      GlMeshGeometry::Cylinder(kRoundSegments),
      GlMeshGeometry::Sphere(kRoundSegments, kSphereRings),
      GlMeshGeometry::Capsule(kRoundSegments, kSphereRings),
      GlMeshGeometry::Plane(),
      GlMeshGeometry::Wheel(kWheelSegments),
      GlMeshGeometry::PlainBox(),
      GlMeshGeometry::Cylinder(kSimpleSegments),
      GlMeshGeometry::Sphere(kSimpleSegments, kSimpleRings),
      GlMeshGeometry::Capsule(kSimpleSegments, kSimpleRings),
      GlMeshGeometry::Plane(),
      GlMeshGeometry::SimpleWheel(kSimpleSegments),
      GlMeshGeometry::PlainBox(),
      GlMeshGeometry::Cylinder(kRoughSegments),
      GlMeshGeometry::Sphere(kRoughSegments, kRoughRings),
      GlMeshGeometry::Capsule(kRoughSegments, kRoughRings),
      GlMeshGeometry::Plane(),
      GlMeshGeometry::SimpleWheel(kRoughSegments)};
  std::vector<glm::vec4> vertices;  // 3 texels a vertex
  // The list above is in slot order: a slot modulo kKinds is taken as the MeshKind by Stage and
  // drawSide, so the coarser blocks have to repeat the same order of kinds.
  for (size_t k = 0; k < data.size(); ++k) {
    Mesh& mesh = pass->meshes[k];
    mesh.vertexBase = static_cast<GLint>(vertices.size() / 3);
    mesh.vertexCount = static_cast<GLint>(data[k].vertices.size());
    mesh.indices = data[k].indices;
    for (const MeshVertex& v : data[k].vertices) {
      const glm::ivec4 paint = glm::ivec4(glm::round(glm::clamp(v.paint, 0.0f, 1.0f) * 255.0f));
      // Packs the rgb bytes into one float, with 1 added so that 0 can mean no paint. White gives
      // 1 + 16777215 = 2^24, still exact in a float. An alpha that doesn't round to 0 counts as
      // full, as the alpha itself isn't stored.
      const float packed =
          paint.a == 0 ? 0.0f : static_cast<float>(1 + (paint.r << 16) + (paint.g << 8) + paint.b);
      vertices.insert(vertices.end(), {glm::vec4(v.position, v.uv.x), glm::vec4(v.normal, v.uv.y),
                                       glm::vec4(v.bevel, packed)});
    }
  }
  pass->meshes.back() = pass->meshes[static_cast<size_t>(MeshKind::Plane)];
  // The shadow entry shares the plane's vertices but grows an index buffer of its own. No such
  // buffer exists yet, so the copied name is 0 and the destructor doesn't delete one twice.
  pass->meshes.back().copies = 0;
  pass->vertexData = GlDataTexture(vertices.data(), vertices.size());
  for (GlDataTexture& instances : pass->instanceData) instances = GlDataTexture(nullptr, 0);
  glGenVertexArrays(1, &pass->emptyVao);

  pass->belt = std::make_unique<GlBeltTexture>();
  glBindVertexArray(0);
  return pass;
}

GlMeshPass::~GlMeshPass() {
  for (Mesh& mesh : meshes)
    if (mesh.copyIndices != 0) glDeleteBuffers(1, &mesh.copyIndices);
  glDeleteVertexArrays(1, &emptyVao);
}

// Rebuilds the whole index buffer at a doubled size, starting at 64: a count of 100 gives 128
// copies. It doesn't shrink, so a count that fitted once returns at once from then on.
void GlMeshPass::ReserveCopies(Mesh& mesh, GLint count) {
  if (count <= mesh.copies) return;
  GLint copies = std::max<GLint>(mesh.copies, 64);
  while (copies < count) copies *= 2;
  // Copy c numbers its vertices from c × vertexCount: the shader splits that back apart.
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size() * static_cast<size_t>(copies));
  // With 4 vertices, index 3 of copy 2 becomes 2 × 4 + 3 = 11, and the shader gets back 11 % 4 = 3
  // and 11 / 4 = 2.
  for (GLint c = 0; c < copies; ++c)
    for (uint32_t index : mesh.indices)
      indices.push_back(static_cast<uint32_t>(c * mesh.vertexCount) + index);
  if (mesh.copyIndices == 0) glGenBuffers(1, &mesh.copyIndices);
  // The element buffer binding is part of the vertex array's state, so the array has to be bound
  // first. It stays bound for the draw that follows.
  glBindVertexArray(emptyVao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.copyIndices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  mesh.copies = copies;
}

void GlMeshPass::DrawSky(RenderStats& stats) {
  // At the far plane behind a depth test: only what nothing else covers gets shaded.
  glEnable(GL_DEPTH_TEST);
  // The sky triangle lies at depth 1, equal to a depth buffer cleared to the far plane, so GL_LESS
  // would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  skyProgram.Use();
  glUniform3fv(skyTopAt, 1, &kSkyTop.x);
  glUniform3fv(skyBottomAt, 1, &kSkyBottom.x);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  ++stats.drawCalls;
}

void GlMeshPass::Stage(size_t kind, const std::vector<MeshInstance>& batch, const glm::vec3& camera,
                       int order, std::vector<Span>& spans) {
  if (batch.empty()) return;
  // The staging size before the append is the index of the span's first instance. An empty batch
  // leaves no span, so drawSpan isn't called with a count of 0.
  spans.push_back({kind, static_cast<GLint>(staging.size()), static_cast<GLint>(batch.size())});
  if (order == 0) {
    staging.insert(staging.end(), batch.begin(), batch.end());
    return;
  }
  // Opaque meshes go near to far, so the depth test spares the shading of hidden pixels;
  // a big mesh counts by its far side, so the floor comes after what stands on it.
  // See-through meshes go far to near, so they blend over what lies behind them.
  const float radius = GlMeshGeometry::BoundingRadius(static_cast<int>(kind % MeshBuckets::kKinds));
  keys.clear();
  for (size_t i = 0; i < batch.size(); ++i) {
    const glm::mat4& m = batch[i].model;
    // The longest model axis scales the unit mesh's bounding radius. With radius 0.5, an axis of
    // 20 and a centre 3 units away, the opaque key is 3 + 0.5 × 20 = 13.
    const float size =
        std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    const float distance = glm::length(glm::vec3(m[3]) - camera) + (order > 0 ? radius * size : 0.0f);
    // Negating turns the ascending sort into far to near: distances 2 and 9 become -2 and -9, so 9
    // comes first. Equal distances fall back on the index and stay in batch order.
    keys.emplace_back(order > 0 ? distance : -distance, static_cast<uint32_t>(i));
  }
  std::sort(keys.begin(), keys.end());
  for (const auto& key : keys) staging.push_back(batch[key.second]);
}

void GlMeshPass::Draw(const MeshBuckets& buckets, const glm::mat4& viewProjection,
                      const glm::vec3& cameraPosition, RenderStats& stats) {
  // Every instance in one buffer, in drawing order.
  staging.clear();
  std::array<std::array<std::vector<Span>, MeshBuckets::kLooks>, 2> sides;
  std::vector<Span> backdrop, shadows, outlines;
  for (size_t slot = 0; slot < MeshBuckets::kSlots; ++slot)
    for (size_t look = 0; look < MeshBuckets::kLooks; ++look)
      Stage(slot, buckets.opaque[slot][look], cameraPosition, 1, sides[0][look]);
  for (size_t kind = 0; kind < MeshBuckets::kKinds; ++kind)
    Stage(kind, buckets.backdrop[kind], cameraPosition, 0, backdrop);
  // kSlots is one past the mesh slots and picks the shadow quad in `meshes`. Order 0 returns
  // before Stage would read it as a kind.
  Stage(MeshBuckets::kSlots, buckets.shadows, cameraPosition, 0, shadows);
  for (size_t kind = 0; kind < MeshBuckets::kKinds; ++kind)
    Stage(kind, buckets.outlines[kind], cameraPosition, 0, outlines);
  for (size_t slot = 0; slot < MeshBuckets::kSlots; ++slot)
    for (size_t look = 0; look < MeshBuckets::kLooks; ++look)
      Stage(slot, buckets.transparent[slot][look], cameraPosition, -1, sides[1][look]);
  static_assert(sizeof(MeshInstance) == 6 * sizeof(glm::vec4), "the shader reads 6 texels an instance");
  GlDataTexture& instances = instanceData[instanceTurn];
  instanceTurn = (instanceTurn + 1) % instanceData.size();
  instances.Replace(reinterpret_cast<const glm::vec4*>(staging.data()), staging.size() * 6);

  meshProgram.Use();
  glUniformMatrix4fv(viewProjectionAt, 1, GL_FALSE, &viewProjection[0][0]);
  glUniform3fv(cameraAt, 1, &cameraPosition.x);
  glUniform1i(shadowAt, 0);
  glUniform1i(backdropAt, 0);
  glUniform1i(outlineAt, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, belt->Texture());
  vertexData.Bind(1);
  instances.Bind(3);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(emptyVao);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);

  auto drawSpan = [&](const Span& span) {
    Mesh& mesh = meshes[span.kind];
    // The index buffer may hold more copies than the span needs, so the draw call stops after
    // `count` copies.
    ReserveCopies(mesh, span.count);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.copyIndices);
    glUniform1i(vertexBaseAt, mesh.vertexBase);
    glUniform1i(vertexCountAt, mesh.vertexCount);
    glUniform1i(instanceBaseAt, span.first);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()) * span.count, GL_UNSIGNED_INT,
                   nullptr);
    ++stats.drawCalls;
    stats.instances += span.count;
  };
  auto drawSide = [&](const std::array<std::vector<Span>, MeshBuckets::kLooks>& side) {
    for (size_t look = 0; look < MeshBuckets::kLooks; ++look) {
      glUniform1i(texturedAt, look == static_cast<size_t>(MeshLook::Striped) ? 1 : 0);
      for (const Span& span : side[look]) {
        const bool box = span.kind % MeshBuckets::kKinds == static_cast<size_t>(MeshKind::Box);
        // The shader caps this at 0.3 of the box's shortest side: a box 0.1 thick is rounded by
        // 0.03 instead of 0.07.
        glUniform1f(bevelAt, box ? kBoxBevel : 0.0f);
        glUniform1f(rotationNormalsAt, box ? 1.0f : 0.0f);
        // Planes usually lie on something (a belt on its slab): drawn a hair in front of it.
        const bool plane = span.kind % MeshBuckets::kKinds == static_cast<size_t>(MeshKind::Plane);
        if (plane) {
          glEnable(GL_POLYGON_OFFSET_FILL);
          glPolygonOffset(-1.0f, -4.0f);
        }
        drawSpan(span);
        if (plane) glDisable(GL_POLYGON_OFFSET_FILL);
      }
    }
  };

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawSide(sides[0]);

  // Outlines: the inside of each grown shell, so only the rim that stands out past the
  // opaque meshes in front of it shows.
  if (!outlines.empty()) {
    glUniform1i(outlineAt, 1);
    glUniform1i(texturedAt, 0);
    glCullFace(GL_FRONT);
    for (const Span& span : outlines) {
      const bool box = span.kind == static_cast<size_t>(MeshKind::Box);
      glUniform1f(bevelAt, box ? kBoxBevel : 0.0f);
      glUniform1f(rotationNormalsAt, box ? 1.0f : 0.0f);
      drawSpan(span);
    }
    glCullFace(GL_BACK);
    glUniform1i(outlineAt, 0);
  }

  // The backdrop (seen from inside, so its front faces are culled) fills what is left.
  glUniform1i(backdropAt, 1);
  // Uniforms keep their values between draws, so those set for the opaque and outline spans are
  // cleared here. The shadows later rely on these zeros too.
  glUniform1f(bevelAt, 0.0f);
  glUniform1f(rotationNormalsAt, 0.0f);
  glUniform1i(texturedAt, 0);
  glCullFace(GL_FRONT);
  for (const Span& span : backdrop) drawSpan(span);
  glCullFace(GL_BACK);
  glUniform1i(backdropAt, 0);
  DrawSky(stats);

  // DrawSky switched the program, unbound the vertex array and turned culling off. The mesh
  // uniforms set earlier still hold, as they belong to the program.
  meshProgram.Use();
  glBindVertexArray(emptyVao);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The fragment shader already multiplies colour by alpha, hence GL_ONE. A shadow is black, so
  // with alpha 0.4 it leaves 60% of the colour beneath.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // See-through surfaces are tested against the opaque depth but don't write their own, or a
  // nearer one drawn first would hide those behind it.
  glDepthMask(GL_FALSE);
  // Shadows sit just above what they fall on and darken it.
  if (!shadows.empty()) {
    glUniform1i(shadowAt, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A stronger pull than the -1 and -4 of the planes, so a shadow also wins over a plane already
    // drawn with that offset.
    glPolygonOffset(-2.0f, -8.0f);
    for (const Span& span : shadows) drawSpan(span);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUniform1i(shadowAt, 0);
  }
  drawSide(sides[1]);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

}  // namespace bd
