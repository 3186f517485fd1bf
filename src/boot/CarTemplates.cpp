#include "boot/CarTemplates.h"

#include <string>

#include "boot/Tuning.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshGroup.h"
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

// Seats one wheel at a corner of the body: a wheel collider on the car's own object mounted
// at `position`, drawn by the car's mesh group where the wheel is when the frame is drawn.
// Neither needs an object of its own, which keeps a car's objects few.
WheelCollider& AddWheel(GameObject& car, MeshGroup& meshes, glm::vec3 position, const CarBuild& build) {
  auto& wheel = car.AddComponent<WheelCollider>();
  wheel.center = position;
  wheel.radius = build.wheelRadius;
  wheel.suspensionDistance = 0.2f;
  float diameter = build.wheelRadius * 2.0f;
  meshes.AddWheel(wheel, glm::vec3(0.3f, diameter, diameter), glm::vec4(0.12f, 0.12f, 0.14f, 1.0f));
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

    // The body, the cabin and the wheels: one component on the car draws them all.
    const glm::vec3 size = build.bodySize;
    auto& meshes = car.AddComponent<MeshGroup>();
    meshes.Add(MeshKind::Box, glm::vec3(0.0f, size.y * 0.5f, 0.0f), size, paint);
    meshes.Add(MeshKind::Box, glm::vec3(0.0f, size.y * 1.25f, size.z * 0.08f),
               glm::vec3(size.x * 0.8f, size.y * 0.8f, size.z * 0.45f), glass);

    const float x = size.x * 0.5f;
    const float z = size.z * 0.34f;
    const float y = 0.05f;
    auto& controller = car.AddComponent<SimpleCarController>();
    // Cars face +Z locally; the spawner turns them to face world -Z.
    AxleInfo front;
    front.steering = true;
    front.leftWheel = &AddWheel(car, meshes, {-x, y, z}, build);
    front.rightWheel = &AddWheel(car, meshes, {x, y, z}, build);
    AxleInfo rear;
    rear.motor = true;
    rear.leftWheel = &AddWheel(car, meshes, {-x, y, -z}, build);
    rear.rightWheel = &AddWheel(car, meshes, {x, y, -z}, build);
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

    // The label is one object: the text sits on the root that turns to the camera.
    GameObject& label = scene.CreateObject("EarningsLabel", &car);
    label.GetTransform().localPosition = glm::vec3(0.0f, size.y * 2.4f, 0.0f);
    auto& text = label.AddComponent<WorldText>();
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
