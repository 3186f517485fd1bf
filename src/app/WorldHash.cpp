/*
 * Reduces the scene's rigid bodies to one 64-bit number by feeding each one's position, then its
 * velocity, into a running hash in which order counts.
 */
#include "app/WorldHash.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"

namespace bd {
namespace {

// FNV-1a over 64-bit words.
struct Hasher {
  uint64_t value = 1469598103934665603ull;
  void Add(int64_t word) {
    auto bits = static_cast<uint64_t>(word);
    // Shifting takes the lowest byte first whatever the machine's byte order.
    for (int i = 0; i < 8; ++i) {
      value ^= (bits >> (8 * i)) & 0xFFu;
      value *= 1099511628211ull;
    }
  }
  void Add(const glm::vec3& v) {
    // Both 1.2336 and 1.2344 become 1234, so such small differences vanish.
    for (int i = 0; i < 3; ++i) Add(static_cast<int64_t>(std::llround(static_cast<double>(v[i]) * 1000.0)));
  }
};

}  // namespace

uint64_t WorldStateHash(const Scene& scene) {
  Hasher hash;
  for (const Rigidbody* body : scene.FindAll<Rigidbody>()) {
    hash.Add(body->Position());
    hash.Add(body->Velocity());
  }
  return hash.value;
}

std::string WorldStateHashText(const Scene& scene) { return fmt::format("{:016x}", WorldStateHash(scene)); }

}  // namespace bd
