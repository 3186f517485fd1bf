#pragma once

#include "engine/render/GlMeshBuckets.h"

namespace bd {

class Scene;

/// The outlines of highlighted objects: each drawn mesh at or below a drawn
/// `OutlineHighlight` grown into a shell that the mesh pass draws inside out, so only the rim
/// standing out past the meshes in front of it shows.
class GlOutlineShells {
 public:
  /// Adds an outline shell for every drawn mesh at or below each drawn `OutlineHighlight` of
  /// `scene` to `buckets.outlines` (planes have no outline).
  static void Collect(const Scene& scene, MeshBuckets& buckets);
};

}  // namespace bd
