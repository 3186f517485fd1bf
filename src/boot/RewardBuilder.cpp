#include "boot/RewardBuilder.h"

#include "boot/MeshBuild.h"

#include <cassert>
#include <string>
#include <vector>

#include "actions/ExplosionEffect.h"
#include "actions/FloatingBombBubble.h"
#include "actions/NUKE.h"
#include "actions/PowerupManager.h"
#include "actions/PowerupTimer.h"
#include "actions/TheNuke.h"
#include "boot/MeshBuild.h"
#include "boot/UiBuild.h"
#include "core/GameEventListener.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"

namespace bd {
namespace {

using namespace ui_look;

constexpr const char* kNukeTemplate = "Nuke";

// The bubble drifts in the camera's own space, right to left, far enough out (more than 10
// units) that a press on it also sets off a tap blast. Its path runs above the belts' far end,
// where the cars heap: between the coin counter and the level bar, clear of the settings gear
// at its left end and of the level-up button at its right (a press reaches the world through
// a button too, so a bubble behind one would open a video).
constexpr float kBubbleDepth = 18.0f;
constexpr float kBubbleStartX = 1.75f;
constexpr float kBubbleEndX = -1.85f;
constexpr float kBubbleLowest = 4.88f;
constexpr float kBubbleHighest = 4.92f;
constexpr float kBubbleSpeed = 0.7f;
constexpr float kBubbleDiameter = 0.9f;
constexpr glm::vec3 kBombTurn(25.0f, 70.0f, 15.0f);
// Where the nukes hang: above the near half of the belt in view.
constexpr glm::vec3 kDropOffset(0.0f, 5.5f, 13.0f);
constexpr float kNukeForce = 2600.0f;
constexpr float kNukeMass = 20.0f;

void AddLook(Scene& scene, GameObject& parent, const char* name, MeshKind mesh, glm::vec3 position,
             glm::vec3 scale, glm::vec4 color, glm::vec3 euler = glm::vec3(0.0f)) {
  AddMeshChild(scene, parent, name, mesh, position, scale, color).GetTransform().SetLocalEulerAngles(euler);
}

// A round black bomb with a fuse and its spark, about one unit across.
GameObject& BuildBomb(Scene& scene, GameObject& parent) {
  GameObject& bomb = scene.CreateObject("Bomb", &parent);
  AddLook(scene, bomb, "Shell", MeshKind::Sphere, glm::vec3(0.0f), glm::vec3(1.0f),
          glm::vec4(0.10f, 0.10f, 0.12f, 1.0f));
  AddLook(scene, bomb, "Shine", MeshKind::Sphere, {-0.2f, 0.22f, -0.3f}, glm::vec3(0.22f),
          glm::vec4(0.75f, 0.78f, 0.85f, 1.0f));
  AddLook(scene, bomb, "Cap", MeshKind::Cylinder, {0.0f, 0.52f, 0.0f}, {0.34f, 0.16f, 0.34f},
          glm::vec4(0.55f, 0.57f, 0.62f, 1.0f));
  AddLook(scene, bomb, "Fuse", MeshKind::Cylinder, {0.08f, 0.7f, 0.0f}, {0.07f, 0.28f, 0.07f},
          glm::vec4(0.78f, 0.62f, 0.38f, 1.0f), {0.0f, 0.0f, -25.0f});
  AddLook(scene, bomb, "Spark", MeshKind::Sphere, {0.16f, 0.86f, 0.0f}, glm::vec3(0.2f),
          glm::vec4(1.0f, 0.78f, 0.15f, 1.0f));
  return bomb;
}

void BuildBubble(Scene& scene, GameObject& camera, NUKE& dropper) {
  GameObject& bubble = scene.CreateObject("FloatingBombBubble", &camera);
  bubble.GetTransform().localPosition = glm::vec3(kBubbleStartX, kBubbleLowest, kBubbleDepth);
  bubble.AddComponent<SphereCollider>().radius = kBubbleDiameter * 0.5f;
  GameObject& bomb = BuildBomb(scene, bubble);
  bomb.GetTransform().localScale = glm::vec3(kBubbleDiameter * 0.5f);
  // The see-through glass and a soft highlight, drawn over the bomb.
  AddLook(scene, bubble, "Glass", MeshKind::Sphere, glm::vec3(0.0f), glm::vec3(kBubbleDiameter),
          glm::vec4(0.62f, 0.86f, 1.0f, 0.32f));
  AddLook(scene, bubble, "Highlight", MeshKind::Sphere, glm::vec3(-0.27f, 0.32f, -0.43f) * kBubbleDiameter,
          glm::vec3(0.26f * kBubbleDiameter), glm::vec4(1.0f, 1.0f, 1.0f, 0.55f));

  auto& floating = bubble.AddComponent<FloatingBombBubble>();
  floating.bombRenderer = &bomb;
  floating.bubbleHorizontalSpeed = kBubbleSpeed;
  floating.minBubbleInitialPosition = glm::vec2(kBubbleStartX, kBubbleLowest);
  floating.maxBubbleInitialPosition = glm::vec2(kBubbleStartX, kBubbleHighest);
  floating.bubbleMaxX = kBubbleEndX;
  floating.bombRotateSpeed = kBombTurn;
  floating.nukeObject = &dropper;
}

ParticleSystem& AddBurst(GameObject& object, int count, FloatRange lifetime, FloatRange speed,
                         FloatRange size, glm::vec4 color, float gravity) {
  auto& particles = object.AddComponent<ParticleSystem>();
  particles.simulationSpace = ParticleSimulationSpace::World;
  particles.shape = ParticleShape::Sphere;
  particles.shapeRadius = 0.6f;
  particles.duration = 0.5f;
  particles.startLifetime = lifetime;
  particles.startSpeed = speed;
  particles.startSize = size;
  particles.startColor = color;
  particles.gravityModifier = gravity;
  particles.bursts = {ParticleBurst{0.0f, count}};
  particles.maxParticles = count;
  return particles;
}

// The explosion: a fireball of particles, sparks, smoke and a bright flash that swells and
// fades; it removes itself once it has died down.
ParticleSystem& BuildExplosion(Scene& scene, GameObject& nuke) {
  GameObject& effect = scene.CreateObject("Explosion", &nuke);
  ParticleSystem& fire = AddBurst(effect, 140, FloatRange(0.5f, 1.2f), FloatRange(5.0f, 15.0f),
                                  FloatRange(0.9f, 2.0f), glm::vec4(1.0f, 0.36f, 0.08f, 1.0f), 0.25f);
  GameObject& sparks = scene.CreateObject("Sparks", &effect);
  ParticleSystem& sparkParticles =
      AddBurst(sparks, 90, FloatRange(0.4f, 0.9f), FloatRange(14.0f, 28.0f), FloatRange(0.25f, 0.45f),
               glm::vec4(1.0f, 0.95f, 0.6f, 1.0f), 1.0f);
  GameObject& smoke = scene.CreateObject("Smoke", &effect);
  ParticleSystem& smokeParticles =
      AddBurst(smoke, 28, FloatRange(1.4f, 2.4f), FloatRange(2.0f, 5.0f), FloatRange(2.0f, 3.6f),
               glm::vec4(0.42f, 0.40f, 0.40f, 0.7f), -0.04f);
  smokeParticles.bursts = {ParticleBurst{0.2f, 28}};  // rises once the fireball has burst
  GameObject& flash = scene.CreateObject("Flash", &effect);
  auto& flashLook = flash.AddComponent<MeshRenderer>();
  flashLook.mesh = MeshKind::Sphere;
  flashLook.SetColor(glm::vec4(1.0f, 0.95f, 0.70f, 0.95f));
  auto& explosion = effect.AddComponent<ExplosionEffect>();
  explosion.flash = &flashLook;
  explosion.flashDiameter = 14.0f;
  explosion.flashSeconds = 0.55f;
  explosion.extra = {&sparkParticles, &smokeParticles};
  return fire;
}

// The nuke: a finned bomb on a kinematic body, its countdown above it and the explosion
// inside it until the blast.
GameObject& BuildNuke(Scene& scene) {
  GameObject& nuke = scene.CreateObject("Nuke");
  auto& body = nuke.AddComponent<Rigidbody>();
  body.mass = kNukeMass;
  body.isKinematic = true;  // hangs at the drop point until the countdown ends
  body.sleepingAllowed = false;
  auto& shape = nuke.AddComponent<CapsuleCollider>();
  shape.radius = 0.65f;
  shape.height = 2.4f;

  const glm::vec4 shell(0.20f, 0.24f, 0.20f, 1.0f);
  const glm::vec4 hazard(1.0f, 0.80f, 0.10f, 1.0f);
  const glm::vec4 fin(0.80f, 0.16f, 0.14f, 1.0f);
  AddLook(scene, nuke, "Shell", MeshKind::Capsule, glm::vec3(0.0f), {1.3f, 2.4f, 1.3f}, shell);
  AddLook(scene, nuke, "Band", MeshKind::Cylinder, {0.0f, 0.25f, 0.0f}, {1.34f, 0.32f, 1.34f}, hazard);
  AddLook(scene, nuke, "Tail", MeshKind::Cylinder, {0.0f, 1.15f, 0.0f}, {0.6f, 0.5f, 0.6f}, shell);
  AddLook(scene, nuke, "FinA", MeshKind::Box, {0.0f, 1.3f, 0.0f}, {1.5f, 0.55f, 0.08f}, fin,
          {0.0f, 45.0f, 0.0f});
  AddLook(scene, nuke, "FinB", MeshKind::Box, {0.0f, 1.3f, 0.0f}, {1.5f, 0.55f, 0.08f}, fin,
          {0.0f, -45.0f, 0.0f});
  AddLook(scene, nuke, "Nose", MeshKind::Sphere, {0.0f, -0.95f, 0.0f}, glm::vec3(0.5f), fin);

  GameObject& label = scene.CreateObject("Countdown", &nuke);
  label.GetTransform().localPosition = glm::vec3(0.0f, 1.9f, 0.0f);
  auto& countdown = label.AddComponent<WorldText>();
  countdown.size = 2.4f;
  countdown.color = glm::vec4(1.0f, 0.92f, 0.25f, 1.0f);

  auto& theNuke = nuke.AddComponent<TheNuke>();
  theNuke.nukeForce = kNukeForce;
  theNuke.countdownText = &countdown;
  theNuke.nukeParticles = &BuildExplosion(scene, nuke);
  return nuke;
}

NUKE& BuildDropper(Scene& scene, GameObject& camera) {
  ObjectTemplates::Of(scene.GetEngine()).Register(kNukeTemplate, [](Scene& target) -> GameObject& {
    return BuildNuke(target);
  });
  // The drop point rides with the camera, so nukes fall on the treadmill in view; the nukes
  // themselves belong to the dropper, which stays put.
  GameObject& dropPoint = scene.CreateObject("NukeDropPoint", &camera);
  const glm::vec3 cameraAt = camera.GetTransform().Position();
  dropPoint.GetTransform().SetPosition(glm::vec3(cameraAt.x, 0.0f, 0.0f) + kDropOffset);

  GameObject& object = scene.CreateObject("NUKE");
  auto& dropper = object.AddComponent<NUKE>();
  dropper.nukeDropPosition = &dropPoint;
  dropper.nuke = kNukeTemplate;
  return dropper;
}

// The coins x2 button at the right edge of the screen: a white circle with "x2" over its
// left edge, the coin and the duration or the countdown on the button.
void BuildPowerup(MainSceneParts& parts) {
  Scene& scene = parts.scene;
  const glm::vec4 buttonColor(0.52f, 0.28f, 0.92f, 1.0f);
  const glm::vec2 size(360.0f, 150.0f);
  const float circle = 170.0f;

  GameObject& buttonObject = scene.CreateObject("CoinsPowerupButton", &parts.canvas);
  auto& rect = AddRect(buttonObject, {1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 330.0f}, size);
  rect.pivot = glm::vec2(1.0f, 0.5f);
  AddImage(buttonObject, buttonColor, kRoundedSprite);
  auto& button = buttonObject.AddComponent<Button>();
  button.SetInteractable(false);  // until its first slide-in completes

  GameObject& circleObject = scene.CreateObject("WhiteCircle", &buttonObject);
  auto& circleRect = AddRect(circleObject, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {circle, circle});
  AddImage(circleObject, kWhite, "circle");
  AddLabel(scene, circleObject, "Times", "x2", 86.0f, glm::vec4(0.95f, 0.45f, 0.10f, 1.0f));

  GameObject& coin = scene.CreateObject("Coin", &buttonObject);
  AddRect(coin, {0.0f, 0.5f}, {0.0f, 0.5f}, {140.0f, 28.0f}, {64.0f, 64.0f});
  AddImage(coin, kCoinColor, kCoinSprite, false);
  GameObject& caption = scene.CreateObject("Caption", &buttonObject);
  AddRect(caption, {0.0f, 0.5f}, {1.0f, 0.5f}, {70.0f, 28.0f}, {-180.0f, 60.0f});
  auto& captionText = caption.AddComponent<Text>();
  captionText.SetText("COINS");
  captionText.fontSize = 46.0f;
  captionText.color = kWhite;
  GameObject& timer = scene.CreateObject("Duration", &buttonObject);
  AddRect(timer, {0.0f, 0.5f}, {1.0f, 0.5f}, {45.0f, -36.0f}, {-110.0f, 56.0f});
  auto& timerText = timer.AddComponent<Text>();
  timerText.fontSize = 40.0f;
  timerText.color = kCoinColor;

  GameObject& managers = scene.CreateObject("CoinsPowerup");
  auto& manager = managers.AddComponent<PowerupManager>();
  auto& countdown = managers.AddComponent<PowerupTimer>();
  manager.powerupTimer = &countdown;
  manager.coinsPowerupRect = &rect;
  manager.coinsPowerupWhiteCircleRect = &circleRect;
  manager.coinsPowerupClickedEvent = parts.events.coinsPowerupClickedEvent;
  countdown.powerupManager = &manager;
  countdown.coinsPowerupDurationText = &timerText;
  countdown.coinsPowerupDuration = kPowerupSeconds;
  countdown.coinsPowerupEndedEvent = parts.events.coinsPowerupEndedEvent;

  Ref<PowerupManager> pressed(manager);
  button.onClick.Add([pressed] {
    if (PowerupManager* target = pressed.Get()) target->CoinsTimesTwoPowerupButtonPressedCallback();
  });
  GameObject& wiring = scene.CreateObject("PowerupEventListeners");
  wiring.AddComponent<GameEventListener>(
      parts.events.coinsPowerupClickedEvent,
      std::vector<EventResponse>{Respond<PowerupTimer>(&countdown, &PowerupTimer::StartCoinsPowerupTimer)});
  wiring.AddComponent<GameEventListener>(
      parts.events.coinsPowerupEndedEvent,
      std::vector<EventResponse>{Respond<PowerupManager>(&manager, &PowerupManager::EndCoinsPowerup)});
}

}  // namespace

void BuildRewards(MainSceneParts& parts) {
  GameObject* camera = parts.world.camera;
  assert(camera != nullptr && "BuildRewards: the world has no camera");
  if (camera != nullptr) {
    NUKE& dropper = BuildDropper(parts.scene, *camera);
    BuildBubble(parts.scene, *camera, dropper);
  }
  BuildPowerup(parts);
}

}  // namespace bd
