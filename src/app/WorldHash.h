#pragma once

#include <cstdint>
#include <string>

namespace bd {

class Scene;

/// A fingerprint of the physical world: the positions and velocities of every live body,
/// rounded to a thousandth, in scene order. Two runs with the same seed and input agree.
uint64_t WorldStateHash(const Scene& scene);
/// The hash as 16 hex digits.
std::string WorldStateHashText(const Scene& scene);

}  // namespace bd
