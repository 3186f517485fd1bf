#pragma once

#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

namespace bd {

class Collider;
class Rigidbody;

/// How a force or torque added to a body acts. Everything added between two physics steps
/// acts on the next step only and is then cleared.
enum class ForceMode {
  Force,          ///< Newtons (newton metres): Δv = F / m · dt over the next step.
  Acceleration,   ///< Units per second²: Δv = a · dt, whatever the mass.
  Impulse,        ///< Newton seconds: Δv = J / m, at the next step.
  VelocityChange  ///< Units per second: Δv as given, at the next step.
};

/// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

/// A local axis of a collider (a capsule's length runs along it).
enum class Axis { X, Y, Z };

/// Objects carry a layer in 0..31; queries take a mask with one bit per layer.
inline constexpr int kLayerCount = 32;
/// Objects on this layer are skipped by rays cast with the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
/// A mask with every layer.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// Every layer but `kIgnoreRaycastLayer`.
inline constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);
/// A ray with no length limit.
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

/// The mask bit of `layer` (0..31); layers outside the range give no bit.
constexpr uint32_t LayerBit(int layer) {
  return layer >= 0 && layer < kLayerCount ? 1u << static_cast<uint32_t>(layer) : 0u;
}

/// The closest surface a ray met. Pointers are valid until the object is destroyed; keep a
/// `Ref` to hold on to them past the current frame.
struct RaycastHit {
  Collider* collider = nullptr;    ///< The collider hit (a single child of a compound body).
  Rigidbody* rigidbody = nullptr;  ///< Its attached body; null for a static collider.
  glm::vec3 point{0.0f};           ///< World position of the hit.
  glm::vec3 normal{0.0f};          ///< Unit surface normal at the hit, facing the ray.
  float distance = 0.0f;           ///< From the ray origin to `point`, world units.
};

}  // namespace bd
