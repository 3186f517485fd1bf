#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace bd {

/// A car-like body used to measure the physics: a chassis box and a cabin box (none when
/// `cabinSize` is zero) and four wheels, all in the body's local frame (X right, Y up, Z forward).
struct ReferenceCar {
  glm::vec3 chassisCenter{0.0f, 0.7f, 0.0f};
  glm::vec3 chassisSize{1.6f, 0.5f, 3.0f};
  glm::vec3 cabinCenter{0.0f, 1.2f, -0.3f};
  glm::vec3 cabinSize{1.4f, 0.5f, 1.6f};
  std::array<glm::vec3, 4> wheelMounts{glm::vec3{-0.8f, 0.4f, 1.1f}, glm::vec3{0.8f, 0.4f, 1.1f},
                                       glm::vec3{-0.8f, 0.4f, -1.1f}, glm::vec3{0.8f, 0.4f, -1.1f}};
  float wheelRadius = 0.35f;
  float suspensionDistance = 0.3f;
  float suspensionStiffness = 20.0f;
  float suspensionDamping = 2.3f;
  float friction = 1.5f;
  float mass = 100.0f;
};

/// A static box: centre and full edge lengths, world units.
struct ReferenceBox {
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
};

/// The yardstick for the engine's physics: the same bodies built directly on Bullet, the
/// way a program without our objects and components would (Bullet's own ray-cast vehicle, its
/// wheel rays leaving out their own car; its contact test for overlaps). Only measurements
/// use it.
class BulletReferenceScene {
 public:
  /// One car at each of `positions`, facing +Z, with `statics` as fixed boxes.
  BulletReferenceScene(const ReferenceCar& car, const std::vector<glm::vec3>& positions,
                       const std::vector<ReferenceBox>& statics);
  ~BulletReferenceScene();
  BulletReferenceScene(const BulletReferenceScene&) = delete;
  BulletReferenceScene& operator=(const BulletReferenceScene&) = delete;

  /// Drive force on every wheel, newtons.
  void SetWheelForce(float force);
  /// One Bullet step of `seconds`.
  void Step(float seconds);
  /// The number of car shapes (boxes, one per compound child) Bullet's contact test finds
  /// touching a sphere.
  int ContactTestSphere(const glm::vec3& center, float radius);
  /// World position of car `index`.
  glm::vec3 CarPosition(size_t index) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace bd
