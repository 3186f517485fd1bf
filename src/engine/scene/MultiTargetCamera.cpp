/*
 * Works out where a camera must stand for a set of objects to fit its picture, and moves it there.
 * WantedFraming does the geometry from the live targets and the camera's current rotation;
 * SnapToTargets applies the result at once, while LateUpdate eases towards it. Without a framing
 * neither moves anything.
 */
#include "engine/scene/MultiTargetCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

int MultiTargetCamera::LiveTargetCount() const {
  return static_cast<int>(std::count_if(targets.begin(), targets.end(), [](const Ref<GameObject>& target) {
    return target && target->ActiveInHierarchy();
  }));
}

std::optional<MultiTargetCamera::Framing> MultiTargetCamera::WantedFraming() const {
  const Camera* camera = GetGameObject().GetComponent<Camera>();
  if (camera == nullptr) return std::nullopt;
  glm::vec3 min(std::numeric_limits<float>::max());
  glm::vec3 max(std::numeric_limits<float>::lowest());
  std::vector<glm::vec3> points;
  for (const Ref<GameObject>& target : targets) {
    if (!target || !target->ActiveInHierarchy()) continue;
    const glm::vec3 p = target->GetTransform().Position();
    min = glm::min(min, p);
    max = glm::max(max, p);
    points.push_back(p);
  }
  if (points.empty()) return std::nullopt;

  const Transform& view = camera->GetTransform();
  const glm::vec3 right = view.Right(), up = view.Up(), forward = view.Forward();
  // The clamp keeps the half-angle tangent positive and finite, as the distances below divide by
  // it.
  const float tanVertical = std::tan(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)) * 0.5f);
  const float tanHorizontal = tanVertical * camera->Aspect();
  const float pad = std::max(padding, 0.0f);
  Framing framing;
  framing.center = (min + max) * 0.5f + centerOffset;
  // Each point, `z` in front of the centre, must lie inside the view cone at depth distance + z.
  float distance = 0.0f;
  for (const glm::vec3& p : points) {
    const glm::vec3 offset = p - framing.center;
    const float z = glm::dot(offset, forward);
    // A point 10 to the side at the centre's depth, with pad 1.5 and tangent 1, needs 11.5 - 0 +
    // 1.5 = 13. A point nearer the camera has negative z, which adds to the distance.
    distance = std::max(distance, (std::abs(glm::dot(offset, right)) + pad) / tanHorizontal - z + pad);
    distance = std::max(distance, (std::abs(glm::dot(offset, up)) + pad) / tanVertical - z + pad);
  }
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  framing.distance = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
  return framing;
}

void MultiTargetCamera::SnapToTargets() {
  if (const auto framing = WantedFraming()) {
    Transform& transform = GetTransform();
    transform.SetPosition(framing->Position(transform.Forward()));
  }
}

void MultiTargetCamera::LateUpdate() {
  const auto framing = WantedFraming();
  if (!framing) return;
  Transform& transform = GetTransform();
  const glm::vec3 wanted = framing->Position(transform.Forward());
  const float dt = GetEngine().GetTime().DeltaTime();
  // Exponential easing does not depend on the frame rate: 0.45 s at smoothTime 0.45 covers 1 -
  // 1/e, about 63%, in one step or many. A zero dt gives 0, so nothing moves.
  const float follow = smoothTime > 0.0f ? 1.0f - std::exp(-dt / smoothTime) : 1.0f;
  transform.SetPosition(glm::mix(transform.Position(), wanted, follow));
}

}  // namespace bd
