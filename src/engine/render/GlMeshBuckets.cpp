/*
 * Empties the batches of a frame's meshes; the vectors keep their capacity for the next fill.
 */
#include "engine/render/GlMeshBuckets.h"

namespace bd {

void MeshBuckets::Clear() {
  for (auto* side : {&opaque, &transparent})
    for (auto& kind : *side)
      for (auto& batch : kind) batch.clear();
  for (auto& kind : backdrop) kind.clear();
  shadows.clear();
  for (auto& kind : outlines) kind.clear();
}

}  // namespace bd
