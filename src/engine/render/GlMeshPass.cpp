#include "engine/render/GlMeshPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/GlDataTexture.h"
#include "engine/render/GlMeshGeometry.h"
#include "engine/render/GlMeshShaders.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace bd {
namespace {

constexpr int kWheelSegments = 12;
constexpr int kRoundSegments = 20;
constexpr int kSphereRings = 12;
constexpr int kSimpleSegments = 7;
constexpr int kSimpleRings = 5;
constexpr int kRoughSegments = 4;
constexpr int kRoughRings = 3;
constexpr int kStripeTextureSize = 128;
// World units each box edge is rounded by, at most (small boxes get less).
constexpr float kBoxBevel = 0.07f;

// Rubber with two pale chevrons per repeat pointing the way the belt carries (+Z, down the
// texture), on a texture that tiles in both directions. 0.5 leaves the material colour as it is.
std::vector<uint8_t> StripePixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kStripeTextureSize * kStripeTextureSize * 4));
  for (int y = 0; y < kStripeTextureSize; ++y) {
    for (int x = 0; x < kStripeTextureSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kStripeTextureSize;
      const float v = (static_cast<float>(y) + 0.5f) / kStripeTextureSize;
      const float phase = 2.0f * v + 0.7f * std::abs(u - 0.5f);
      const float stripe = phase - std::floor(phase);
      // Soft-edged band, a little lighter at its leading edge.
      const float band =
          glm::smoothstep(0.0f, 0.04f, stripe) * (1.0f - glm::smoothstep(0.20f, 0.24f, stripe));
      // Fine ribs across the belt, eight per repeat.
      const float rib = v * 16.0f - std::floor(v * 16.0f);
      const float ribShade = 0.035f * (glm::smoothstep(0.0f, 0.15f, rib) - glm::smoothstep(0.5f, 0.65f, rib));
      const float edge = 1.0f - glm::smoothstep(0.0f, 0.05f, std::min(u, 1.0f - u));
      glm::vec3 texel = glm::vec3(0.46f + ribShade);
      texel = glm::mix(texel, glm::vec3(0.98f, 0.95f, 0.86f), band * 0.95f);
      texel = glm::mix(texel, glm::vec3(0.30f), edge);
      const size_t at = static_cast<size_t>((y * kStripeTextureSize + x) * 4);
      for (int c = 0; c < 3; ++c)
        pixels[at + static_cast<size_t>(c)] =
            static_cast<uint8_t>(std::clamp(texel[c], 0.0f, 1.0f) * 255.0f + 0.5f);
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

}  // namespace

void MeshBuckets::Clear() {
  for (auto* side : {&opaque, &transparent})
    for (auto& kind : *side)
      for (auto& batch : kind) batch.clear();
  for (auto& kind : backdrop) kind.clear();
  shadows.clear();
  for (auto& kind : outlines) kind.clear();
}

namespace {

// Grows the mesh by `width` world units on every side: each axis scaled about the mesh's own
// centre, so the shell stays closed around convex meshes and follows any scale.
glm::mat4 OutlineShell(const glm::mat4& model, float width) {
  glm::mat4 shell = model;
  for (int axis = 0; axis < 3; ++axis) {
    const float length = glm::length(glm::vec3(model[axis]));
    if (length > 1e-6f) shell[axis] *= 1.0f + 2.0f * width / length;
  }
  return shell;
}

void AddOutlineShells(const Transform& transform, const glm::mat4& parent, const HighlightProfile& look,
                      MeshBuckets& buckets) {
  const GameObject& object = transform.Owner();
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  const glm::mat4 world = parent * transform.LocalMatrix();
  for (const MeshRenderer* mesh : object.GetComponents<MeshRenderer>()) {
    if (!mesh->IsDrawn() || mesh->mesh == MeshKind::Plane || !(mesh->GetMaterial().color.a > 0.0f)) continue;
    buckets.outlines[static_cast<size_t>(mesh->mesh)].push_back(
        {OutlineShell(world, look.width), look.color, glm::vec4(1.0f, 1.0f, 0.0f, 0.0f)});
  }
  for (const Transform* child : transform.Children()) AddOutlineShells(*child, world, look, buckets);
}

}  // namespace

void GlMeshPass::CollectOutlines(const Scene& scene, MeshBuckets& buckets) {
  for (const OutlineHighlight* effect : OutlineHighlight::DrawnIn(scene)) {
    const Transform& root = effect->GetTransform();
    const glm::mat4 parent = root.Parent() != nullptr ? root.Parent()->LocalToWorld() : glm::mat4(1.0f);
    AddOutlineShells(root, parent, effect->LoadedProfile(), buckets);
  }
}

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
  for (size_t k = 0; k < data.size(); ++k) {
    Mesh& mesh = pass->meshes[k];
    mesh.vertexBase = static_cast<GLint>(vertices.size() / 3);
    mesh.vertexCount = static_cast<GLint>(data[k].vertices.size());
    mesh.indices = data[k].indices;
    for (const MeshVertex& v : data[k].vertices) {
      const glm::ivec4 paint = glm::ivec4(glm::round(glm::clamp(v.paint, 0.0f, 1.0f) * 255.0f));
      const float packed =
          paint.a == 0 ? 0.0f : static_cast<float>(1 + (paint.r << 16) + (paint.g << 8) + paint.b);
      vertices.insert(vertices.end(), {glm::vec4(v.position, v.uv.x), glm::vec4(v.normal, v.uv.y),
                                       glm::vec4(v.bevel, packed)});
    }
  }
  pass->meshes.back() = pass->meshes[static_cast<size_t>(MeshKind::Plane)];
  pass->meshes.back().copies = 0;
  pass->vertexData = GlDataTexture(vertices.data(), vertices.size());
  pass->instanceData = GlDataTexture(nullptr, 0);
  glGenVertexArrays(1, &pass->emptyVao);

  glGenTextures(1, &pass->stripeTexture);
  glBindTexture(GL_TEXTURE_2D, pass->stripeTexture);
  const std::vector<uint8_t> stripes = StripePixels();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kStripeTextureSize, kStripeTextureSize, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, stripes.data());
  // Trilinear only: anisotropic filtering stalls Mesa's software rasteriser for seconds on
  // pixels whose texture coordinates do not change.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindVertexArray(0);
  return pass;
}

GlMeshPass::~GlMeshPass() {
  for (Mesh& mesh : meshes)
    if (mesh.copyIndices != 0) glDeleteBuffers(1, &mesh.copyIndices);
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteTextures(1, &stripeTexture);
}

void GlMeshPass::ReserveCopies(Mesh& mesh, GLint count) {
  if (count <= mesh.copies) return;
  GLint copies = std::max<GLint>(mesh.copies, 64);
  while (copies < count) copies *= 2;
  // Copy c numbers its vertices from c × vertexCount: the shader splits that back apart.
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size() * static_cast<size_t>(copies));
  for (GLint c = 0; c < copies; ++c)
    for (uint32_t index : mesh.indices)
      indices.push_back(static_cast<uint32_t>(c * mesh.vertexCount) + index);
  if (mesh.copyIndices == 0) glGenBuffers(1, &mesh.copyIndices);
  glBindVertexArray(emptyVao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.copyIndices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  mesh.copies = copies;
}

void GlMeshPass::DrawSky(RenderStats& stats) {
  // At the far plane behind a depth test: only what nothing else covers gets shaded.
  glEnable(GL_DEPTH_TEST);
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
    const float size =
        std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    const float distance = glm::length(glm::vec3(m[3]) - camera) + (order > 0 ? radius * size : 0.0f);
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
  Stage(MeshBuckets::kSlots, buckets.shadows, cameraPosition, 0, shadows);
  for (size_t kind = 0; kind < MeshBuckets::kKinds; ++kind)
    Stage(kind, buckets.outlines[kind], cameraPosition, 0, outlines);
  for (size_t slot = 0; slot < MeshBuckets::kSlots; ++slot)
    for (size_t look = 0; look < MeshBuckets::kLooks; ++look)
      Stage(slot, buckets.transparent[slot][look], cameraPosition, -1, sides[1][look]);
  static_assert(sizeof(MeshInstance) == 6 * sizeof(glm::vec4), "the shader reads 6 texels an instance");
  instanceData.Replace(reinterpret_cast<const glm::vec4*>(staging.data()), staging.size() * 6);

  meshProgram.Use();
  glUniformMatrix4fv(viewProjectionAt, 1, GL_FALSE, &viewProjection[0][0]);
  glUniform3fv(cameraAt, 1, &cameraPosition.x);
  glUniform1i(shadowAt, 0);
  glUniform1i(backdropAt, 0);
  glUniform1i(outlineAt, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, stripeTexture);
  vertexData.Bind(1);
  instanceData.Bind(3);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(emptyVao);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);

  auto drawSpan = [&](const Span& span) {
    Mesh& mesh = meshes[span.kind];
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
  glUniform1f(bevelAt, 0.0f);
  glUniform1f(rotationNormalsAt, 0.0f);
  glUniform1i(texturedAt, 0);
  glCullFace(GL_FRONT);
  for (const Span& span : backdrop) drawSpan(span);
  glCullFace(GL_BACK);
  glUniform1i(backdropAt, 0);
  DrawSky(stats);

  meshProgram.Use();
  glBindVertexArray(emptyVao);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Shadows sit just above what they fall on and darken it.
  if (!shadows.empty()) {
    glUniform1i(shadowAt, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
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
