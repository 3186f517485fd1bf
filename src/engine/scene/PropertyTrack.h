#pragma once

#include <memory>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Tween.h"

namespace bd {

/// The value a tween of a property holds at progress `k` (0..1) from `a` to `b`.
inline float TweenMix(float a, float b, float k) { return a + (b - a) * k; }
inline glm::vec2 TweenMix(glm::vec2 a, glm::vec2 b, float k) { return a + (b - a) * k; }
inline glm::vec3 TweenMix(glm::vec3 a, glm::vec3 b, float k) { return a + (b - a) * k; }
inline glm::quat TweenMix(glm::quat a, glm::quat b, float k) {
  if (glm::dot(a, b) < 0.0f) b = -b;  // the short way round
  return glm::normalize(glm::slerp(a, b, k));
}

/// A tween track over one property of a target: reads the start value from the target when
/// the tween starts, writes mixed values after. The tween checks that its target is alive
/// before every call, so handles captured by `read` and `write` hold.
template <class V, class Read, class Write>
class PropertyTrack final : public TweenTrack {
 public:
  PropertyTrack(V to, Read read, Write write) : to(to), read(std::move(read)), write(std::move(write)) {}
  void Begin() override { from = read(); }
  void Apply(float k) override { write(TweenMix(from, to, k)); }

 private:
  V from{};
  V to;
  Read read;
  Write write;
};

/// A `PropertyTrack` towards `to`, for `TweenManager::Add`.
template <class V, class Read, class Write>
std::unique_ptr<TweenTrack> MakePropertyTrack(V to, Read read, Write write) {
  return std::make_unique<PropertyTrack<V, Read, Write>>(to, std::move(read), std::move(write));
}

}  // namespace bd
