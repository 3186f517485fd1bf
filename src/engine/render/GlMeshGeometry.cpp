/*
 * Builds indexed triangle meshes about one unit across and centred on the origin: boxes,
 * cylinders, spheres, wheels and a flat plane. The builders append to a local MeshData through
 * Add, Triangle and Quad, and the round shapes are made of vertex rings joined by strips.
 * Triangles are appended without regard to winding, so Orient has to run once a mesh's positions
 * and normals are final. BoundingRadius returns fixed numbers that have to follow any change to
 * the shapes.
 */
#include "engine/render/GlMeshGeometry.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/render/MeshRenderer.h"

namespace bd {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

glm::vec3 Axis(int index, float sign) {
  glm::vec3 axis(0.0f);
  axis[index] = sign;
  return axis;
}

uint32_t Add(MeshData& mesh, const MeshVertex& vertex) {
  mesh.vertices.push_back(vertex);
  return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

void Triangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

void Quad(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Triangle(mesh, a, b, c);
  Triangle(mesh, a, c, d);
}

// Turns every triangle so it is counter-clockwise on screen seen from the side its normals
// point to. The engine's axes are left-handed (X right, Y up, Z forward), where that means
// the geometric cross product points away from the normal. Bevelled corners are tested with
// their bevel applied, since chamfer faces are flat without it.
void Orient(MeshData& mesh) {
  auto at = [&](uint32_t i) { return mesh.vertices[i].position + mesh.vertices[i].bevel * 0.1f; };
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    // For Plane's first triangle the edges (1, 0, 0) and (1, 0, 1) give (0, -1, 0), against the
    // upward normals, so its order is kept.
    const glm::vec3 face = glm::cross(at(b) - at(a), at(c) - at(a));
    const glm::vec3 normal = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
    // Swapping the last two indices reverses the winding. A zero cross product gives zero here and
    // leaves the triangle as it is.
    if (glm::dot(face, normal) > 0.0f) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
  }
}

// A ring of `segments` + 1 vertices (the seam doubled for the texture) about the Y axis.
void CylinderRing(MeshData& mesh, int segments, float y, float radius, glm::vec2 normalYR, float v) {
  // The loop includes i == segments, so the last vertex repeats the first position with u = 1
  // instead of 0. segments must be above zero, as it divides the angle.
  for (int i = 0; i <= segments; ++i) {
    const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec3 radial(std::cos(angle), 0.0f, std::sin(angle));
    MeshVertex vertex;
    vertex.position = radial * radius + glm::vec3(0.0f, y, 0.0f);
    // normalYR holds the Y part first and the radial part second: {0, 1} points straight outwards,
    // as on Cylinder's side, and {-1, 0} straight down, as at Sphere's lower pole.
    vertex.normal = glm::normalize(radial * normalYR.y + glm::vec3(0.0f, normalYR.x, 0.0f));
    vertex.uv = glm::vec2(static_cast<float>(i) / static_cast<float>(segments), v);
    Add(mesh, vertex);
  }
}

void ConnectRings(MeshData& mesh, uint32_t first, uint32_t second, int segments) {
  // Both rings need segments + 1 consecutive vertices. No index wraps round: the last quad ends on
  // the doubled seam vertex, so the texture doesn't run backwards across it.
  for (int i = 0; i < segments; ++i) {
    const auto k = static_cast<uint32_t>(i);
    Quad(mesh, first + k, first + k + 1, second + k + 1, second + k);
  }
}

// A flat disc facing `normal` (±Y), as a fan.
void Cap(MeshData& mesh, int segments, float y, float radius, float normalY) {
  MeshVertex centre;
  centre.position = glm::vec3(0.0f, y, 0.0f);
  centre.normal = glm::vec3(0.0f, normalY, 0.0f);
  centre.uv = glm::vec2(0.5f);
  const uint32_t c = Add(mesh, centre);
  for (int i = 0; i <= segments; ++i) {
    const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    MeshVertex rim = centre;
    rim.position = glm::vec3(std::cos(angle) * radius, y, std::sin(angle) * radius);
    rim.uv = glm::vec2(0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle));
    Add(mesh, rim);
  }
  for (int i = 0; i < segments; ++i)
    Triangle(mesh, c, c + 1 + static_cast<uint32_t>(i), c + 2 + static_cast<uint32_t>(i));
}

// The six faces of the unit box; with `bevelled`, each vertex also knows the way inwards
// from its face's edges, so the shader can inset the face by the bevel.
void BoxFaces(MeshData& mesh, bool bevelled) {
  const std::array<glm::vec2, 4> corners = {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1),
                                            glm::vec2(-1, 1)};
  for (int a = 0; a < 3; ++a) {
    for (float sign : {1.0f, -1.0f}) {
      const int u = (a + 1) % 3, v = (a + 2) % 3;
      std::array<uint32_t, 4> ids{};
      for (size_t k = 0; k < 4; ++k) {
        MeshVertex vertex;
        const glm::vec3 across = Axis(u, corners[k].x) + Axis(v, corners[k].y);
        vertex.position = 0.5f * (Axis(a, sign) + across);
        vertex.normal = Axis(a, sign);
        // across points from the face's centre to the corner, so its negative moves the vertex
        // inwards from both edges while it stays in the face's plane: with a bevel of 0.1, (0.5,
        // 0.5, 0.5) on the +X face becomes (0.5, 0.4, 0.4).
        if (bevelled) vertex.bevel = -across;
        vertex.uv = (corners[k] + 1.0f) * 0.5f;
        ids[k] = Add(mesh, vertex);
      }
      Quad(mesh, ids[0], ids[1], ids[2], ids[3]);
    }
  }
}

}  // namespace

MeshData GlMeshGeometry::Box() {
  MeshData mesh;
  // Faces, inset from every edge by the bevel.
  BoxFaces(mesh, true);
  // Chamfers along the twelve edges.
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      // The three axis numbers add up to 3, so this is the axis the edge runs along: a = 0 and b =
      // 2 leave 1.
      const int c = 3 - a - b;
      for (float sa : {1.0f, -1.0f}) {
        for (float sb : {1.0f, -1.0f}) {
          std::array<uint32_t, 4> ids{};
          size_t k = 0;
          // The first pair belongs to face a and the second to face b, with sc running back the
          // other way, so the four vertices go round the strip. Running it the same way twice
          // would cross the quad over itself.
          for (float sc : {-1.0f, 1.0f}) {
            MeshVertex vertex;
            vertex.position = 0.5f * (Axis(a, sa) + Axis(b, sb) + Axis(c, sc));
            vertex.normal = glm::normalize(Axis(a, sa) + Axis(b, sb));
            vertex.bevel = -(Axis(b, sb) + Axis(c, sc));  // the vertex of face a
            ids[k++] = Add(mesh, vertex);
          }
          for (float sc : {1.0f, -1.0f}) {
            MeshVertex vertex;
            vertex.position = 0.5f * (Axis(a, sa) + Axis(b, sb) + Axis(c, sc));
            vertex.normal = glm::normalize(Axis(a, sa) + Axis(b, sb));
            vertex.bevel = -(Axis(a, sa) + Axis(c, sc));  // the vertex of face b
            ids[k++] = Add(mesh, vertex);
          }
          Quad(mesh, ids[0], ids[1], ids[2], ids[3]);
        }
      }
    }
  }
  // Corner triangles.
  for (float sx : {1.0f, -1.0f}) {
    for (float sy : {1.0f, -1.0f}) {
      for (float sz : {1.0f, -1.0f}) {
        const glm::vec3 s(sx, sy, sz);
        std::array<uint32_t, 3> ids{};
        for (int a = 0; a < 3; ++a) {
          MeshVertex vertex;
          vertex.position = 0.5f * s;
          vertex.normal = glm::normalize(s);
          // The three vertices start on the same corner of the cube. Each bevel leaves out axis a,
          // so the vertex lands on the inset corner of the face on that axis: at (0.5, 0.5, 0.5),
          // a = 0 gets (0, -1, -1).
          vertex.bevel = -(s - Axis(a, s[a]));
          ids[static_cast<size_t>(a)] = Add(mesh, vertex);
        }
        Triangle(mesh, ids[0], ids[1], ids[2]);
      }
    }
  }
  Orient(mesh);
  return mesh;
}

MeshData GlMeshGeometry::PlainBox() {
  MeshData mesh;
  BoxFaces(mesh, false);
  Orient(mesh);
  return mesh;
}

MeshData GlMeshGeometry::Cylinder(int segments) {
  MeshData mesh;
  const auto bottom = static_cast<uint32_t>(mesh.vertices.size());
  CylinderRing(mesh, segments, -0.5f, 0.5f, {0.0f, 1.0f}, 0.0f);
  const auto top = static_cast<uint32_t>(mesh.vertices.size());
  CylinderRing(mesh, segments, 0.5f, 0.5f, {0.0f, 1.0f}, 1.0f);
  ConnectRings(mesh, bottom, top, segments);
  Cap(mesh, segments, 0.5f, 0.5f, 1.0f);
  Cap(mesh, segments, -0.5f, 0.5f, -1.0f);
  Orient(mesh);
  return mesh;
}

MeshData GlMeshGeometry::Sphere(int segments, int rings) {
  MeshData mesh;
  // Rings go from the lower pole to the upper one; with rings = 2 the middle one has polar = pi /
  // 2, so y = 0 and the full radius of 0.5. rings must be above zero.
  for (int r = 0; r <= rings; ++r) {
    const float polar = std::numbers::pi_v<float> * static_cast<float>(r) / static_cast<float>(rings);
    const float y = -std::cos(polar), radius = std::sin(polar);
    CylinderRing(mesh, segments, 0.5f * y, 0.5f * radius, {y, radius},
                 static_cast<float>(r) / static_cast<float>(rings));
  }
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    ConnectRings(mesh, stride * static_cast<uint32_t>(r), stride * static_cast<uint32_t>(r + 1), segments);
  Orient(mesh);
  // Drop the triangles that collapsed onto the poles.
  MeshData kept{mesh.vertices, {}};
  // In the strips at the poles each quad has two corners on one point, so one of its triangles has
  // no area. The sine of pi in float isn't exactly zero, hence a small threshold. Only indices are
  // filtered; the vertex list stays whole, so the kept indices remain valid.
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const glm::vec3 a = mesh.vertices[mesh.indices[t]].position,
                    b = mesh.vertices[mesh.indices[t + 1]].position,
                    c = mesh.vertices[mesh.indices[t + 2]].position;
    if (glm::length(glm::cross(b - a, c - a)) > 1e-7f)
      kept.indices.insert(kept.indices.end(), mesh.indices.begin() + static_cast<long>(t),
                          mesh.indices.begin() + static_cast<long>(t + 3));
  }
  return kept;
}

MeshData GlMeshGeometry::Capsule(int segments, int rings) {
  // At diameter 1 and height 1 the straight part has no length: the caps meet.
  return Sphere(segments, rings);
}

MeshData GlMeshGeometry::Plane() {
  MeshData mesh;
  const std::array<glm::vec2, 4> corners = {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f),
                                            glm::vec2(0.5f, 0.5f), glm::vec2(-0.5f, 0.5f)};
  std::array<uint32_t, 4> ids{};
  for (size_t k = 0; k < 4; ++k) {
    MeshVertex vertex;
    vertex.position = glm::vec3(corners[k].x, 0.0f, corners[k].y);
    vertex.normal = glm::vec3(0.0f, 1.0f, 0.0f);
    // v falls as z grows: z = -0.5 gets v = 1 and z = 0.5 gets v = 0.
    vertex.uv = glm::vec2(corners[k].x + 0.5f, 0.5f - corners[k].y);
    ids[k] = Add(mesh, vertex);
  }
  Quad(mesh, ids[0], ids[1], ids[2], ids[3]);
  Orient(mesh);
  return mesh;
}

MeshData GlMeshGeometry::Wheel(int segments) {
  MeshData mesh;
  // The tyre's cross-section from the left sidewall over the tread to the right one: x,
  // radius, and the normal's x and radial parts.
  struct ProfilePoint {
    float x, radius, nx, nr;
  };
  constexpr std::array<ProfilePoint, 8> kProfile = {{{-0.20f, 0.30f, -1.0f, 0.0f},
                                                     {-0.20f, 0.42f, -1.0f, 0.0f},
                                                     {-0.175f, 0.485f, -0.6f, 0.8f},
                                                     {-0.12f, 0.50f, 0.0f, 1.0f},
                                                     {0.12f, 0.50f, 0.0f, 1.0f},
                                                     {0.175f, 0.485f, 0.6f, 0.8f},
                                                     {0.20f, 0.42f, 1.0f, 0.0f},
                                                     {0.20f, 0.30f, 1.0f, 0.0f}}};
  auto ringPoint = [](float angle, float x, float radius) {
    return glm::vec3(x, std::cos(angle) * radius, std::sin(angle) * radius);
  };
  std::vector<uint32_t> ringStart;
  for (const ProfilePoint& p : kProfile) {
    ringStart.push_back(static_cast<uint32_t>(mesh.vertices.size()));
    for (int i = 0; i <= segments; ++i) {
      const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
      MeshVertex vertex;
      vertex.position = ringPoint(angle, p.x, p.radius);
      const glm::vec3 radial(0.0f, std::cos(angle), std::sin(angle));
      vertex.normal = glm::normalize(glm::vec3(p.nx, 0.0f, 0.0f) + radial * p.nr);
      vertex.uv = glm::vec2(static_cast<float>(i) / static_cast<float>(segments), p.x + 0.5f);
      Add(mesh, vertex);
    }
  }
  for (size_t r = 0; r + 1 < ringStart.size(); ++r)
    ConnectRings(mesh, ringStart[r], ringStart[r + 1], segments);

  // Each side: a dark disc closing the tyre, and a light five-spoke hub just proud of it.
  const glm::vec4 hubPaint(0.86f, 0.87f, 0.90f, 1.0f);
  const glm::vec4 capPaint(0.45f, 0.47f, 0.52f, 1.0f);
  constexpr int kSpokes = 5;
  for (float side : {-1.0f, 1.0f}) {
    auto fan = [&](float x, int points, auto radiusAt, glm::vec4 paint) {
      MeshVertex centre;
      centre.position = glm::vec3(x, 0.0f, 0.0f);
      centre.normal = glm::vec3(side, 0.0f, 0.0f);
      centre.paint = paint;
      const uint32_t c = Add(mesh, centre);
      for (int i = 0; i <= points; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(points);
        MeshVertex rim = centre;
        rim.position = ringPoint(angle, x, radiusAt(i));
        Add(mesh, rim);
      }
      for (int i = 0; i < points; ++i)
        Triangle(mesh, c, c + 1 + static_cast<uint32_t>(i), c + 2 + static_cast<uint32_t>(i));
    };
    fan(
        side * 0.20f, segments, [](int) { return 0.30f; }, glm::vec4(0.0f));
    // Ten points alternate between radius 0.27 and 0.17, which makes a five-pointed star; point 10
    // is even like point 0, so the outline closes. x steps from 0.20 to 0.205 and 0.21 because
    // layers sharing one plane would flicker through each other.
    fan(
        side * 0.205f, kSpokes * 2, [](int i) { return i % 2 == 0 ? 0.27f : 0.17f; }, hubPaint);
    fan(
        side * 0.21f, 8, [](int) { return 0.07f; }, capPaint);
  }
  Orient(mesh);
  return mesh;
}

MeshData GlMeshGeometry::SimpleWheel(int segments) {
  // The cylinder along Y, turned onto X, with its caps painted as hubs.
  MeshData mesh = Cylinder(segments);
  for (MeshVertex& vertex : mesh.vertices) {
    const glm::vec3 p = vertex.position, n = vertex.normal;
    // The cylinder's height of 1 shrinks to 0.4, the same width as Wheel's -0.20 to 0.20. Swapping
    // x and y is a mirroring, which reverses the winding, so Orient has to run again afterwards.
    vertex.position = glm::vec3(p.y * 0.4f, p.x, p.z);
    vertex.normal = glm::normalize(glm::vec3(n.y, n.x, n.z));
    // n is the copy from before the turn, so n.y is 1 or -1 on the caps and 0 on the side.
    if (std::abs(n.y) > 0.5f) vertex.paint = glm::vec4(0.62f, 0.64f, 0.68f, 1.0f);
  }
  Orient(mesh);
  return mesh;
}

// The distance from the origin to the farthest vertex, before any model matrix, rounded up so no
// vertex sticks out: the box corner lies at sqrt(0.75) = 0.86603. An unknown number gets the box's
// radius, the largest here.
float GlMeshGeometry::BoundingRadius(int meshKind) {
  switch (static_cast<MeshKind>(meshKind)) {
    case MeshKind::Box:
      return 0.8661f;
    case MeshKind::Cylinder:
    case MeshKind::Plane:
      return 0.7072f;
    case MeshKind::Sphere:
    case MeshKind::Capsule:
      return 0.5001f;
    // Set by SimpleWheel's edge at x = 0.2 and radius 0.5: sqrt(0.04 + 0.25) = 0.5385. Wheel's
    // rounded shoulder reaches only about 0.516, so it fits too.
    case MeshKind::Wheel:
      return 0.5386f;
  }
  return 0.8661f;
}

}  // namespace bd
