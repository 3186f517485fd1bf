#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshRenderer.h"

namespace bd {

/// One drawn mesh: its world matrix, straight RGBA colour and texture transform.
struct MeshInstance {
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  /// Texture repeats (xy) and offset (zw).
  glm::vec4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};
};

/// How a batch of meshes is drawn; one draw call per non-empty batch.
enum class MeshLook { Plain, Striped, kCount };

/// This frame's meshes, grouped so each group is one instanced draw.
struct MeshBuckets {
  static constexpr size_t kKinds = 6;
  /// Each kind has a detailed mesh, a simpler one for when it covers few pixels and a
  /// rough one for a handful of pixels.
  static constexpr size_t kDetails = 3;
  static constexpr size_t kSlots = kKinds * kDetails;
  static constexpr size_t kLooks = static_cast<size_t>(MeshLook::kCount);
  /// [slot][look]: opaque meshes, then the see-through ones (colour alpha below 1).
  std::array<std::array<std::vector<MeshInstance>, kLooks>, kSlots> opaque, transparent;
  /// [kind]: meshes the camera is inside of (a sky dome), drawn first, unlit, as the backdrop.
  std::array<std::vector<MeshInstance>, kKinds> backdrop;
  /// Soft contact shadows: unit quads in XZ (a plane's model matrix), alpha in colour.a.
  std::vector<MeshInstance> shadows;
  /// [kind]: outline shells, each a highlighted mesh grown by its outline width, in the
  /// outline colour; empty in scenes without highlights, so they cost no draw call.
  std::array<std::vector<MeshInstance>, kKinds> outlines;

  void Clear();
  /// The batch for `kind` at `detail` (0 most detailed .. kDetails - 1).
  std::vector<MeshInstance>& For(MeshKind kind, size_t detail, MeshLook look, bool seeThrough) {
    auto& side = seeThrough ? transparent : opaque;
    return side[static_cast<size_t>(kind) + detail * kKinds][static_cast<size_t>(look)];
  }
};

}  // namespace bd
