#include "boot/WorldBuilder.h"

#include <string>

#include "actions/BombThrower.h"
#include "actions/CoinEffectsManager.h"
#include "actions/ParticleControl.h"
#include "boot/Sky.h"
#include "core/GameEventListener.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"
#include "ui/CameraController.h"
#include "world/CarSpawner.h"
#include "world/CarsEarningsManager.h"
#include "world/ConveyorScript.h"
#include "world/EarningsLabelThinning.h"
#include "world/SaveManager.h"

namespace bd {
namespace {

constexpr float kBeltThickness = 1.0f;
constexpr float kRailHeight = 1.2f;
constexpr float kBumperHeight = 2.6f;
constexpr const char* kDeathVolumeTag = "DeathVolume";
// Seconds of one camera slide between neighbouring treadmills.
constexpr float kCameraMoveSeconds = 0.6f;
constexpr float kSkyDomeDiameter = 1600.0f;
// Units per second a spawned car starts with towards the drop: about the ride speed of an
// unbought belt, so a car leaves its spawn point at once.
constexpr float kSpawnSpeed = 1.3f;

GameObject& StaticBox(Scene& scene, GameObject* parent, const std::string& name, glm::vec3 position,
                      glm::vec3 size, glm::vec4 color, bool visible = true) {
  GameObject& object = scene.CreateObject(name, parent);
  object.GetTransform().localPosition = position;
  object.AddComponent<BoxCollider>().size = size;
  if (visible) {
    GameObject& look = scene.CreateObject("Look", &object);
    look.GetTransform().localScale = size;
    look.AddComponent<MeshRenderer>().SetColor(color);
  }
  return object;
}

// One belt: the solid surface cars drive on, the trigger the belt pushes through, rails,
// a bumper at the far end and the spawn points across it.
GameObject& BuildBelt(Scene& scene, GameObject& root, const WorldTuning& world, int index, float x,
                      GameObject*& spawnPointsOut) {
  const float halfLength = world.beltLength * 0.5f;
  GameObject& belt = scene.CreateObject("Treadmill" + std::to_string(index), &root);
  belt.GetTransform().localPosition = glm::vec3(x, 0.0f, 0.0f);
  auto& trigger = belt.AddComponent<BoxCollider>();
  trigger.isTrigger = true;
  trigger.size = glm::vec3(world.beltWidth, 3.0f, world.beltLength);
  trigger.center = glm::vec3(0.0f, 1.5f, 0.0f);
  // The striped surface the belt scrolls: a unit plane scaled to the belt, just above the
  // solid surface. It is the belt's first child, so the conveyor finds it first.
  GameObject& stripes = scene.CreateObject("Stripes", &belt);
  stripes.GetTransform().localPosition = glm::vec3(0.0f, 0.01f, 0.0f);
  stripes.GetTransform().localScale = glm::vec3(world.beltWidth, 1.0f, world.beltLength);
  auto& look = stripes.AddComponent<MeshRenderer>();
  look.mesh = MeshKind::Plane;
  look.SetColor(glm::vec4(0.22f, 0.24f, 0.28f, 1.0f));
  look.GetMaterial().texture = "belt_stripes";
  look.GetMaterial().textureScale = glm::vec2(1.0f, world.beltLength / world.beltWidth);
  auto& conveyor = belt.AddComponent<ConveyorScript>();
  conveyor.conveyorDriveSpeed = world.beltStartSpeed;
  conveyor.conveyorBeltMaterialOffsetConstant = world.beltTextureScroll;

  const glm::vec4 railColor(0.85f, 0.55f, 0.15f, 1.0f);
  StaticBox(scene, &belt, "Surface", {0.0f, -kBeltThickness * 0.5f, 0.0f},
            {world.beltWidth, kBeltThickness, world.beltLength}, glm::vec4(0.18f, 0.19f, 0.22f, 1.0f));
  for (int side = -1; side <= 1; side += 2)
    StaticBox(scene, &belt, side < 0 ? "RailLeft" : "RailRight",
              {side * (world.beltWidth * 0.5f + 0.25f), kRailHeight * 0.5f - 0.2f, 0.0f},
              {0.5f, kRailHeight, world.beltLength}, railColor);
  // Tall enough that cars crowding at the far end cannot climb over it.
  StaticBox(scene, &belt, "Bumper", {0.0f, kBumperHeight * 0.5f, -halfLength - 0.25f},
            {world.beltWidth + 1.0f, kBumperHeight, 0.5f}, railColor);

  GameObject& points = scene.CreateObject("SpawnPoints", &belt);
  for (int p = 0; p < world.spawnPoints; ++p) {
    float across = world.spawnPoints == 1
                       ? 0.0f
                       : (static_cast<float>(p) / static_cast<float>(world.spawnPoints - 1) - 0.5f) *
                             (world.beltWidth - 2.5f);
    GameObject& point = scene.CreateObject("SpawnPoint" + std::to_string(p), &points);
    point.GetTransform().localPosition = glm::vec3(across, 1.0f, -halfLength + 3.0f);
  }
  spawnPointsOut = &points;
  return belt;
}

void BuildCoinEffects(Scene& scene, const WorldTuning& world, RectTransform& coinCounter, Assets& assets) {
  GameObject& manager = scene.CreateObject("CoinEffects");
  auto& effects = manager.AddComponent<CoinEffectsManager>();
  effects.targetUIElement = &coinCounter;
  GameObject& parent = scene.CreateObject("CoinEffectPool", &manager);
  effects.particlesParent = &parent;
  const AudioClip* release = assets.Find<AudioClip>("coin_fly");
  const AudioClip* land = assets.Find<AudioClip>("coin_land");
  for (int i = 0; i < world.coinEffects; ++i) {
    GameObject& effect = scene.CreateObject("CoinEffect" + std::to_string(i), &parent);
    auto& particles = effect.AddComponent<ParticleSystem>();
    // A coin at rest where the car fell: the steering alone flies it to the counter, so it
    // lands exactly and counts as arrived.
    particles.screenSpace = true;
    particles.simulationSpace = ParticleSimulationSpace::World;
    particles.startLifetime = 2.4f;
    particles.startSpeed = 0.0f;
    particles.startSize = 70.0f;
    particles.startColor = glm::vec4(1.0f, 0.82f, 0.2f, 1.0f);
    particles.gravityModifier = 0.0f;
    auto& control = effect.AddComponent<ParticleControl>();
    control.pTime = world.coinFlightSeconds;
    control.coinCanvasSize = particles.startSize.max;  // as big beside the counter on every screen
    auto& releaseSound = scene.CreateObject("Release", &effect).AddComponent<AudioSource>();
    releaseSound.clip = release;
    auto& coinSound = scene.CreateObject("Land", &effect).AddComponent<AudioSource>();
    coinSound.clip = land;
    control.releaseCoinsSound = &releaseSound;
    control.coinSound = &coinSound;
  }
}

}  // namespace

float TreadmillX(const WorldTuning& world, int index) {
  // The camera looks along -Z, so the screen's right is world -X: the treadmills follow one
  // another that way, and the next one slides in from the right, the side its arrow points to.
  return -world.treadmillSpacing * static_cast<float>(index);
}

World BuildWorld(Scene& scene, const Tuning& tuning, const std::vector<CarData*>& catalogue,
                 const GameEvents& events, RectTransform& coinCounter, GameObject& /*canvas*/) {
  const WorldTuning& world = tuning.world;
  World built;
  const float halfLength = world.beltLength * 0.5f;

  GameObject& belts = scene.CreateObject("Treadmills");
  GameObject& spawners = scene.CreateObject("CarsParents");
  for (int t = 0; t < kTreadmillCount; ++t) {
    float x = TreadmillX(world, t);
    GameObject* spawnPoints = nullptr;
    GameObject& belt = BuildBelt(scene, belts, world, t, x, spawnPoints);
    built.belts.push_back(&belt);

    // Spawners are siblings in treadmill order: their index opens them level by level.
    GameObject& parent = scene.CreateObject("CarsParent" + std::to_string(t), &spawners);
    auto& spawner = parent.AddComponent<CarSpawner>();
    spawner.spawningPositionsParent = spawnPoints;
    // A spawn point stays occupied until the last car has moved a body length and a bit on.
    spawner.spawnClearance = glm::vec2(world.car.bodySize.x + 0.1f, world.car.bodySize.z + 0.2f);
    spawner.spawnSpeed = kSpawnSpeed;
    for (const std::string& name : tuning.treadmills[static_cast<size_t>(t)].cars)
      spawner.carDatas.push_back(scene.GetEngine().GetAssets().Find<CarData>("Car/" + name));
    auto& labels = parent.AddComponent<EarningsLabelThinning>();
    labels.dropZ = halfLength;
    labels.beltLength = world.beltLength;
    built.carsParents.push_back(&parent);
  }

  // One catch volume under every belt and far past the drop, since blasted cars fly; the
  // floor lies below it so nothing falls for ever.
  const float span = world.treadmillSpacing * (kTreadmillCount - 1);
  const float middleX = (TreadmillX(world, 0) + TreadmillX(world, kTreadmillCount - 1)) * 0.5f;
  float catchLength = world.beltLength + 120.0f;
  GameObject& catchVolume = scene.CreateObject("DeathVolume");
  catchVolume.tag = kDeathVolumeTag;
  catchVolume.GetTransform().localPosition =
      glm::vec3(middleX, -6.0f, catchLength * 0.5f - halfLength - 10.0f);
  auto& catchBox = catchVolume.AddComponent<BoxCollider>();
  catchBox.isTrigger = true;
  catchBox.size = glm::vec3(span + world.treadmillSpacing * 4.0f, 6.0f, catchLength);
  StaticBox(scene, nullptr, "Floor", {middleX, -9.5f, catchLength * 0.5f - halfLength - 10.0f},
            {span + world.treadmillSpacing * 6.0f, 1.0f, catchLength + 20.0f},
            glm::vec4(0.36f, 0.55f, 0.38f, 1.0f));

  // Behind the drop of treadmill 0, looking up the belt as a phone held upright would.
  GameObject& camera = scene.CreateObject("MainCamera");
  camera.tag = "MainCamera";
  // Low behind the drop and looking along the belt: the whole belt, from its far end under
  // the level bar to the drop, fits between the top bar and the shop panel below, and its
  // near end spans most of the screen's width.
  camera.GetTransform().localPosition = glm::vec3(TreadmillX(world, 0), 13.0f, halfLength + 25.0f);
  camera.GetTransform().SetLocalEulerAngles(glm::vec3(23.0f, 180.0f, 0.0f));
  camera.AddComponent<Camera>().fieldOfView = 40.0f;
  auto& cameraMoves = camera.AddComponent<CameraController>();
  cameraMoves.spacingBetweenTreadmills = TreadmillX(world, 1) - TreadmillX(world, 0);
  cameraMoves.movementDuration = kCameraMoveSeconds;
  built.camera = &camera;

  // A sky dome around the camera, wide enough to stay behind everything the camera sees
  // and inside its far plane.
  GameObject& sky = scene.CreateObject("Sky");
  sky.GetTransform().localPosition = camera.GetTransform().localPosition;
  sky.AddComponent<Sky>().target = &camera;
  GameObject& dome = scene.CreateObject("SkyDome", &sky);
  dome.GetTransform().localScale = glm::vec3(kSkyDomeDiameter);
  auto& domeLook = dome.AddComponent<MeshRenderer>();
  domeLook.mesh = MeshKind::Sphere;
  domeLook.SetColor(glm::vec4(0.55f, 0.78f, 0.98f, 1.0f));

  GameObject& managers = scene.CreateObject("WorldManagers");
  auto& earnings = managers.AddComponent<CarsEarningsManager>();
  earnings.earningsFrequency = world.earningsFrequency;
  auto& saving = managers.AddComponent<SaveManager>();
  for (GameObject* parent : built.carsParents) {
    earnings.carsParents.emplace_back(parent);
    saving.carsParents.emplace_back(parent);
  }
  for (CarData* car : catalogue) saving.carsData.push_back(car);

  GameObject& tap = scene.CreateObject("BombThrower");
  auto& thrower = tap.AddComponent<BombThrower>();
  thrower.pushForce = world.pushForce;
  GameObject& tapEffect = scene.CreateObject("TapEffect");
  auto& tapParticles = tapEffect.AddComponent<ParticleSystem>();
  tapParticles.startLifetime = FloatRange(0.25f, 0.45f);
  tapParticles.startSpeed = FloatRange(3.0f, 7.0f);
  tapParticles.startSize = 0.25f;
  tapParticles.startColor = glm::vec4(1.0f, 0.95f, 0.7f, 1.0f);
  tapParticles.shape = ParticleShape::Sphere;
  tapParticles.gravityModifier = 0.6f;
  tapParticles.bursts = {ParticleBurst{0.0f, 16}};
  thrower.tapParticles = &tapParticles;

  BuildCoinEffects(scene, world, coinCounter, scene.GetEngine().GetAssets());

  // Size purchases re-size the cars of that model on every belt; the coins powerup
  // doubles payouts between its start and end.
  GameObject& wiring = scene.CreateObject("WorldEventListeners");
  std::vector<EventResponse> resize;
  for (GameObject* parent : built.carsParents)
    resize.push_back(
        Respond<CarSpawner>(parent->GetComponent<CarSpawner>(), &CarSpawner::CarSizePurchasedCallback));
  wiring.AddComponent<GameEventListener>(events.carSizePurchasedEvent, std::move(resize));
  wiring.AddComponent<GameEventListener>(events.coinsPowerupClickedEvent,
                                         std::vector<EventResponse>{Respond<CarsEarningsManager>(
                                             &earnings, &CarsEarningsManager::ActivateCoinsPowerup)});
  wiring.AddComponent<GameEventListener>(events.coinsPowerupEndedEvent,
                                         std::vector<EventResponse>{Respond<CarsEarningsManager>(
                                             &earnings, &CarsEarningsManager::EndCoinsPowerup)});
  return built;
}

}  // namespace bd
