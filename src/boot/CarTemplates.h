#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bd {

class CarData;
class Engine;
struct CarModelTuning;

/// How every car drives and how big it is; the model only changes colour and proportions.
struct CarBuild {
  float mass = 5.0f;
  glm::vec3 bodySize{1.6f, 0.6f, 3.0f};
  float wheelRadius = 0.35f;
  float maxMotorTorque = 6.0f;
  float maxSteeringAngle = 3.0f;
  bool useVelocityBasedSteering = true;
  glm::vec2 minMaxPerlinFrequency{0.1f, 0.4f};
  glm::vec2 minMaxPerlinOffset{0.0f, 1000.0f};
  float steerHelpForce = 2.0f;
  float bumpForce = 1.5f;
  float drag = 0.3f;
  float rightingDelay = 1.0f;     // seconds a tipped car lies before it rights itself
  float rightingSpeed = 4.0f;     // radians per second of its roll back
  float hopSpeed = 2.0f;          // upward speed when the roll starts
  float headingTurnSpeed = 2.0f;  // radians per second of a knocked car's turn back up the belt
};

/// Registers the object template of `model` (its `carTemplate` name): a wheeled body with a
/// cabin, four wheels that turn and a coin label above it, painted in the model's colour. The
/// wheels are components of the car's own object, so a car is eight objects: the car, its
/// body and cabin, the four wheel visuals and the label.
void RegisterCarTemplate(Engine& engine, const CarModelTuning& model, const CarData& carData,
                         const CarBuild& build);

}  // namespace bd
