#include "app/AutoplayBot.h"

#include "actions/FloatingBombBubble.h"
#include "actions/ParticleControl.h"
#include "actions/PowerupManager.h"
#include "actions/PowerupTimer.h"
#include "engine/publisher/DemoPublisherKit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectTransform.h"
#include "world/Car.h"

namespace bd {
namespace {

// Where a finger presses a button: the centre of its drawn rect, in screen pixels.
glm::vec2 ScreenPointOf(const Button& button) {
  const RectTransform* rect = button.GetGameObject().GetComponent<RectTransform>();
  return rect != nullptr ? ParticleControl::ScreenPositionOf(*rect) : glm::vec2(0.0f);
}

}  // namespace

void AutoplayBot::Tap(Engine& engine, glm::vec2 screen) {
  engine.GetInput().FeedPointerDown(screen);
  releasePending = true;
  ++taps;
}

void AutoplayBot::Feed(Engine& engine) {
  Input& input = engine.GetInput();
  if (releasePending) {
    input.FeedPointerUp(input.PointerPosition());
    releasePending = false;
    return;
  }
  // A drag or a press of the shop runs to its end before anything else touches the pointer.
  if (shopper.InGesture()) {
    shopper.Feed(engine);
    return;
  }
  if (FeedAdvert(engine)) return;
  Scene* scene = engine.ActiveScene();
  if (scene == nullptr) return;
  // The shop comes first: an open popup would swallow the other presses.
  if (shopper.Feed(engine)) return;
  if (TapPowerup(engine, *scene)) return;
  if (TapBubble(engine, *scene)) return;
  TapCars(engine, *scene);
}

bool AutoplayBot::FeedAdvert(Engine& engine) {
  auto* kit = dynamic_cast<DemoPublisherKit*>(engine.Kit());
  if (kit == nullptr || kit->Showing() == DemoAdvert::None) return false;
  if (kit->CanClaim()) {
    if (const Button* claim = kit->ClaimButton()) {
      Tap(engine, ScreenPointOf(*claim));
      ++claimTaps;
    }
  }
  return true;
}

bool AutoplayBot::TapPowerup(Engine& engine, Scene& scene) {
  PowerupManager* manager = scene.FindFirst<PowerupManager>();
  if (manager == nullptr) return false;
  const Button* button = manager->GetButton();
  const PowerupTimer* timer = manager->powerupTimer.Get();
  if (button == nullptr || !button->IsInteractable() || (timer != nullptr && timer->coinsPowerupActive))
    return false;
  // Without a kit the offer pays nothing, and a press that brought nothing is not repeated at
  // once: the world behind the button would be blasted every other frame.
  const double now = engine.GetTime().Now();
  if (engine.Kit() == nullptr || now < nextPowerupTap) return false;
  nextPowerupTap = now + kPowerupRetrySeconds;
  Tap(engine, ScreenPointOf(*button));
  ++powerupTaps;
  return true;
}

bool AutoplayBot::TapBubble(Engine& engine, Scene& scene) {
  const double now = engine.GetTime().Now();
  if (now < nextBubbleTap) return false;
  FloatingBombBubble* bubble = scene.FindFirst<FloatingBombBubble>();
  Camera* camera = Camera::Main(scene);
  if (bubble == nullptr || camera == nullptr) return false;
  const glm::vec3 screen = camera->WorldToScreenPoint(bubble->GetTransform().Position());
  const glm::vec2 viewport = camera->ViewportSize();
  // Well inside the screen, so the press lands on the bubble and not on its edge.
  const float margin = viewport.x * 0.12f;
  if (screen.z <= 0.0f || screen.x < margin || screen.x > viewport.x - margin || screen.y < 0.0f ||
      screen.y > viewport.y)
    return false;
  nextBubbleTap = now + random.Range(kMinBubbleGap, kMaxBubbleGap);
  Tap(engine, glm::vec2(screen));
  ++bubbleTaps;
  return true;
}

void AutoplayBot::TapCars(Engine& engine, Scene& scene) {
  double now = engine.GetTime().Now();
  if (now < nextTap) return;
  nextTap = now + random.Range(kMinTapGap, kMaxTapGap);

  Camera* camera = Camera::Main(scene);
  if (camera == nullptr) return;
  const glm::vec2 viewport = camera->ViewportSize();
  const Car* best = nullptr;
  glm::vec2 target{0.0f};
  int visible = 0;
  for (const Car* car : scene.FindAll<Car>()) {
    glm::vec3 position = car->GetTransform().Position();
    if (position.y < -1.0f) continue;  // already falling
    glm::vec3 screen = camera->WorldToScreenPoint(position + glm::vec3(0.0f, 0.3f, 0.0f));
    if (screen.z <= 0.0f || screen.x < 0.0f || screen.y < 0.0f || screen.x > viewport.x ||
        screen.y > viewport.y)
      continue;
    ++visible;
    if (best == nullptr || position.z > best->GetTransform().Position().z) {
      if (PointerRouter::FindUiTarget(scene, glm::vec2(screen)) != nullptr) continue;
      best = car;
      target = glm::vec2(screen);
    }
  }
  // Like a player, let the belt fill up and earn before tapping the car nearest the drop.
  if (best == nullptr || visible < kCarsBeforeTapping) return;
  Tap(engine, target);
}

}  // namespace bd
