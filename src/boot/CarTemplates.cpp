#include "boot/CarTemplates.h"

#include <string>

#include "boot/MeshBuild.h"
#include "boot/Tuning.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "world/Car.h"
#include "world/CarEarnings.h"
#include "world/CarRighting.h"
#include "world/SimpleCarController.h"

namespace bd {
namespace {

// Seats one wheel at a corner of the body; its visual is the wheel's first child.
WheelCollider& AddWheel(Scene& scene, GameObject& car, const char* name, glm::vec3 position,
                        const CarBuild& build) {
  GameObject& object = scene.CreateObject(name, &car);
  object.GetTransform().localPosition = position;
  auto& wheel = object.AddComponent<WheelCollider>();
  wheel.radius = build.wheelRadius;
  wheel.suspensionDistance = 0.2f;
  float diameter = build.wheelRadius * 2.0f;
  AddMeshChild(scene, object, "Visual", MeshKind::Wheel, glm::vec3(0.0f), glm::vec3(0.3f, diameter, diameter),
               glm::vec4(0.12f, 0.12f, 0.14f, 1.0f));
  return wheel;
}

}  // namespace

void RegisterCarTemplate(Engine& engine, const CarModelTuning& model, const CarData& carData,
                         const CarBuild& build) {
  const CarData* data = &carData;  // a catalogue asset: lives as long as the engine
  glm::vec4 paint(model.color, 1.0f);
  glm::vec4 glass(0.75f + 0.25f * model.color, 1.0f);
  ObjectTemplates::Of(engine).Register(model.carTemplate, [=](Scene& scene) -> GameObject& {
    GameObject& car = scene.CreateObject(model.carTemplate);
    auto& body = car.AddComponent<Rigidbody>();
    body.mass = build.mass;
    body.drag = build.drag;
    body.sleepingAllowed = false;  // cars ride on belts: never asleep
    auto& shape = car.AddComponent<BoxCollider>();
    shape.size = build.bodySize;
    shape.center = glm::vec3(0.0f, build.bodySize.y * 0.5f, 0.0f);
    car.AddComponent<Car>().carData = data;

    const glm::vec3 size = build.bodySize;
    AddMeshChild(scene, car, "Body", MeshKind::Box, glm::vec3(0.0f, size.y * 0.5f, 0.0f), size, paint);
    AddMeshChild(scene, car, "Cabin", MeshKind::Box, glm::vec3(0.0f, size.y * 1.25f, size.z * 0.08f),
                 glm::vec3(size.x * 0.8f, size.y * 0.8f, size.z * 0.45f), glass);

    const float x = size.x * 0.5f;
    const float z = size.z * 0.34f;
    const float y = 0.05f;
    auto& controller = car.AddComponent<SimpleCarController>();
    // Cars face +Z locally; the spawner turns them to face world -Z.
    AxleInfo front{&AddWheel(scene, car, "WheelFrontLeft", {-x, y, z}, build),
                   &AddWheel(scene, car, "WheelFrontRight", {x, y, z}, build), false, true};
    AxleInfo rear{&AddWheel(scene, car, "WheelRearLeft", {-x, y, -z}, build),
                  &AddWheel(scene, car, "WheelRearRight", {x, y, -z}, build), true, false};
    controller.axleInfos = {front, rear};
    controller.maxMotorTorque = build.maxMotorTorque;
    controller.maxSteeringAngle = build.maxSteeringAngle;
    controller.useVelocityBasedSteering = build.useVelocityBasedSteering;
    controller.minMaxPerlinFrequency = build.minMaxPerlinFrequency;
    controller.minMaxPerlinOffset = build.minMaxPerlinOffset;
    controller.steerHelpForce = build.steerHelpForce;
    controller.bumpForce = build.bumpForce;
    auto& righting = car.AddComponent<CarRighting>();
    righting.rightingDelay = build.rightingDelay;
    righting.rightingSpeed = build.rightingSpeed;
    righting.hopSpeed = build.hopSpeed;
    righting.headingTurnSpeed = build.headingTurnSpeed;

    GameObject& label = scene.CreateObject("EarningsLabel", &car);
    label.GetTransform().localPosition = glm::vec3(0.0f, size.y * 2.4f, 0.0f);
    auto& text = scene.CreateObject("Coins", &label).AddComponent<WorldText>();
    text.color = glm::vec4(1.0f, 0.92f, 0.3f, 1.0f);
    // About 18 pixels tall over a car near the drop at 540 x 960, a flat coin before the amount.
    text.size = 0.9f;
    text.icon = WorldTextIcon::Coin;
    auto& earnings = car.AddComponent<CarEarnings>();
    earnings.earningsRenderingParent = &label;
    earnings.coinsAccumulatedText = &text;
    return car;
  });
}

}  // namespace bd
