#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace bd {

/// One vertex of a procedural mesh.
struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  /// Direction (in the mesh's own axes) the vertex moves inwards by the bevel width, which the
  /// shader sets in world units so edges stay equally round however the mesh is scaled.
  glm::vec3 bevel{0.0f};
  /// A fixed colour (rgb) and how much it replaces the material colour (a, 0..1): wheel hubs.
  glm::vec4 paint{0.0f};
};

/// Triangles over `vertices`, counter-clockwise seen from outside in the engine's axes.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

/// Builds the unit procedural meshes the renderer draws (see MeshKind for their sizes).
class GlMeshGeometry {
 public:
  /// A 1 x 1 x 1 box with chamfered edges (bevel directions set).
  static MeshData Box();
  /// A 1 x 1 x 1 box with sharp edges, for boxes that cover few pixels.
  static MeshData PlainBox();
  /// Diameter 1, height 1 along Y, flat caps.
  static MeshData Cylinder(int segments);
  /// Diameter 1.
  static MeshData Sphere(int segments, int rings);
  /// Diameter 1 and height 1 along Y, caps included.
  static MeshData Capsule(int segments, int rings);
  /// 1 x 1 in XZ facing +Y; u runs along +X, v along -Z, both 0..1.
  static MeshData Plane();
  /// A tyre of diameter 1 and width 0.4 along X with a light star-shaped hub on both sides.
  static MeshData Wheel(int segments);
  /// The wheel as a plain cylinder along X with light caps, for wheels that cover few pixels.
  static MeshData SimpleWheel(int segments);
  /// The radius of the sphere about the origin that holds the unit mesh of each kind.
  static float BoundingRadius(int meshKind);
};

}  // namespace bd
