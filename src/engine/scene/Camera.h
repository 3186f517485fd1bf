#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

/// A half-line in world space: every point origin + t * direction with t >= 0.
struct Ray {
  glm::vec3 origin{0.0f};
  /// Unit length.
  glm::vec3 direction{0.0f, 0.0f, 1.0f};

  /// The point `distance` units along the ray.
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A perspective camera. It looks along its Transform's forward (+Z) with the Transform's
/// +Y up and +X to the right of the picture; scale is ignored. Screen points are pixels of
/// the viewport with the origin at the bottom-left, Y up; the depth of a point is its
/// distance in front of the camera along the view direction (negative behind it).
class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";
  static constexpr float kDefaultWidth = 1080.0f;
  static constexpr float kDefaultHeight = 1920.0f;

  /// Vertical field of view in degrees; used clamped to [1, 179].
  float fieldOfView = 60.0f;
  /// Distance of the near clip plane, > 0.
  float nearClipPlane = 0.3f;
  /// Distance of the far clip plane, > near; also the reach of pointer rays.
  float farClipPlane = 1000.0f;

  /// The scene's main camera: the first active and enabled camera on an object tagged
  /// "MainCamera", or null when there is none.
  static Camera* Main(Scene& scene);

  /// Viewport size in pixels (1080 x 1920 until the window sets it).
  glm::vec2 ViewportSize() const { return viewport; }
  /// Non-positive or non-finite sizes are logged ("CAMERA: ...") and ignored.
  void SetViewportSize(glm::vec2 pixels);
  /// Width over height.
  float Aspect() const { return viewport.x / viewport.y; }

  /// A world point as (screen x, screen y, depth). Points behind the camera come out
  /// mirrored with a negative depth; a point in the camera's own plane gives a zero depth.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  /// The world point seen at `screen` (pixels) at `depth` units in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec2& screen, float depth) const;
  /// The ray from the camera's position through the screen point (pixels).
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  /// World to camera space (camera at the origin, looking along +Z, +Y up); for the renderer.
  glm::mat4 ViewMatrix() const;
  /// Camera space to OpenGL clip space (depth -1 at the near plane, +1 at the far plane).
  glm::mat4 ProjectionMatrix() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // tan(fov / 2) from the clamped field of view.
  float TanHalfFov() const;

  glm::vec2 viewport{kDefaultWidth, kDefaultHeight};

  // Enabled cameras of every scene, in the order they were enabled (engine bookkeeping).
  inline static std::vector<Camera*> enabledCameras;
};

}  // namespace bd
