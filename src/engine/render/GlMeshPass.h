#pragma once

#include <array>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlApi.h"
#include "engine/render/GlBeltTexture.h"
#include "engine/render/GlDataTexture.h"
#include "engine/render/GlMeshBuckets.h"
#include "engine/render/GlProgram.h"
#include "engine/render/MeshRenderer.h"

namespace bd {

struct RenderStats;

/// The 3D pass: sky backdrop, then lit instanced procedural meshes, contact shadows and
/// see-through meshes. Needs a current GL 3.3 core or ES 3.0 context.
class GlMeshPass {
 public:
  /// Builds shaders, meshes and textures; the error names what failed to build.
  static std::expected<std::unique_ptr<GlMeshPass>, std::string> Create();
  ~GlMeshPass();
  GlMeshPass(const GlMeshPass&) = delete;
  GlMeshPass& operator=(const GlMeshPass&) = delete;

  /// The colours of the sky backdrop at the top and bottom of the picture (RGB 0..1).
  static constexpr glm::vec3 kSkyTop{0.33f, 0.67f, 0.97f};
  static constexpr glm::vec3 kSkyBottom{0.74f, 0.89f, 1.0f};

  /// Fills whatever nothing has been drawn on yet (depth still at the far plane) with the sky
  /// gradient.
  void DrawSky(RenderStats& stats);
  /// Draws the buckets with the camera's view-projection and position, the sky behind them.
  void Draw(const MeshBuckets& buckets, const glm::mat4& viewProjection, const glm::vec3& cameraPosition,
            RenderStats& stats);

 private:
  GlMeshPass() = default;
  struct Mesh {
    GLint vertexBase = 0;  // first vertex in the vertex data
    GLint vertexCount = 0;
    std::vector<uint32_t> indices;  // the mesh's own triangles
    GLuint copyIndices = 0;         // `copies` copies of the triangles, each on its own vertices
    GLint copies = 0;
  };
  // Grows the mesh's copied index buffer to hold at least `count` instances.
  void ReserveCopies(Mesh& mesh, GLint count);
  // A run of instances of one mesh in the instance buffer.
  struct Span {
    size_t kind;  // mesh slot
    GLint first;  // first instance in the instance data
    GLint count;
  };
  // Appends `batch` to the staging buffer: as it is (order 0), near to far (1) or far to near (-1).
  void Stage(size_t kind, const std::vector<MeshInstance>& batch, const glm::vec3& camera, int order,
             std::vector<Span>& spans);

  GlProgram meshProgram;
  GlProgram skyProgram;
  std::array<Mesh, MeshBuckets::kSlots + 1> meshes{};  // by slot; the last is the shadow quad
  GlDataTexture vertexData;                            // every mesh's vertices
  // This frame's instances, refilled each frame: two, taken in turn, so the frame before can
  // still be drawn from its own while this one is filled (a software rasteriser would wait).
  std::array<GlDataTexture, 2> instanceData;
  size_t instanceTurn = 0;
  GLuint emptyVao = 0;
  std::unique_ptr<GlBeltTexture> belt;
  std::vector<MeshInstance> staging;
  std::vector<std::pair<float, uint32_t>> keys;
  // Uniform locations of the mesh program.
  GLint viewProjectionAt = -1, cameraAt = -1, bevelAt = -1, rotationNormalsAt = -1, texturedAt = -1,
        shadowAt = -1, backdropAt = -1, outlineAt = -1, vertexBaseAt = -1, vertexCountAt = -1,
        instanceBaseAt = -1;
  GLint skyTopAt = -1, skyBottomAt = -1;
};

}  // namespace bd
