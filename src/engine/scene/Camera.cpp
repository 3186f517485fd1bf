/*
 * Converts between world space and viewport pixels, and builds matching view and projection
 * matrices for rendering. The conversions and the projection share one clamped field of view and
 * aspect ratio, so picking agrees with the drawn picture. Enabling and disabling maintain a static
 * list across scenes, which the main camera lookup filters by scene and tag.
 */
#include "engine/scene/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {

namespace {

constexpr float kMinFov = 1.0f;
constexpr float kMaxFov = 179.0f;
constexpr float kMinDepth = 1e-6f;  // keeps points in the camera plane finite
constexpr float kMinNear = 1e-4f;

}  // namespace

Camera* Camera::Main(Scene& scene) {
  // The list of enabled cameras is short, so this stays cheap when every spawned car asks.
  for (Camera* camera : enabledCameras)
    if (&camera->GetScene() == &scene && camera->GetGameObject().CompareTag(kMainCameraTag)) return camera;
  return nullptr;
}

void Camera::OnEnable() { enabledCameras.push_back(this); }

// The list holds raw pointers, so an entry must leave it before its camera is destroyed.
void Camera::OnDisable() { std::erase(enabledCameras, this); }

void Camera::SetViewportSize(glm::vec2 pixels) {
  // A zero height would make Aspect divide by zero, and a zero width would do the same in the
  // screen-to-world conversions.
  if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || pixels.x <= 0.0f || pixels.y <= 0.0f) {
    Log::Warning("CAMERA: viewport {} x {} ignored, keeping {} x {}", pixels.x, pixels.y, viewport.x,
                 viewport.y);
    return;
  }
  viewport = pixels;
}

float Camera::TanHalfFov() const {
  // NaN would pass through clamp unchanged, hence the separate finite test.
  const float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, kMinFov, kMaxFov) : 60.0f;
  return std::tan(glm::radians(fov) * 0.5f);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const Transform& transform = GetTransform();
  const glm::vec3 local = glm::conjugate(transform.Rotation()) * (world - transform.Position());
  float depth = local.z;
  // Only the divisor is nudged away from zero, keeping its sign; the returned depth stays the true
  // local.z.
  if (std::abs(depth) < kMinDepth) depth = std::copysign(kMinDepth, depth);
  const float tanHalf = TanHalfFov();
  const glm::vec2 ndc(local.x / (depth * tanHalf * Aspect()), local.y / (depth * tanHalf));
  // Maps -1..1 to pixels: with a 1080 x 1920 viewport, ndc (0, 0) lands on (540, 960).
  const glm::vec2 screen = (ndc * 0.5f + 0.5f) * viewport;
  return {screen, local.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec2& screen, float depth) const {
  const glm::vec2 ndc = screen / viewport * 2.0f - 1.0f;
  const float tanHalf = TanHalfFov();
  const glm::vec3 local(ndc.x * tanHalf * Aspect() * depth, ndc.y * tanHalf * depth, depth);
  const Transform& transform = GetTransform();
  return transform.Position() + transform.Rotation() * local;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const glm::vec2 ndc = screen / viewport * 2.0f - 1.0f;
  const float tanHalf = TanHalfFov();
  const glm::vec3 local(ndc.x * tanHalf * Aspect(), ndc.y * tanHalf, 1.0f);
  const Transform& transform = GetTransform();
  return Ray{transform.Position(), glm::normalize(transform.Rotation() * local)};
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform& transform = GetTransform();
  // Moves the camera to the origin first, then undoes its rotation; for a unit quaternion the
  // conjugate is the inverse.
  return glm::mat4_cast(glm::conjugate(transform.Rotation())) *
         glm::translate(glm::mat4(1.0f), -transform.Position());
}

glm::mat4 Camera::ProjectionMatrix() const {
  const float nearPlane = std::isfinite(nearClipPlane) ? std::max(nearClipPlane, kMinNear) : 0.3f;
  // Keeps far beyond near, since equal planes would divide by zero in the projection.
  const float farPlane = std::isfinite(farClipPlane) ? std::max(farClipPlane, nearPlane * 1.001f) : 1000.0f;
  return glm::perspectiveLH_NO(2.0f * std::atan(TanHalfFov()), Aspect(), nearPlane, farPlane);
}

}  // namespace bd
