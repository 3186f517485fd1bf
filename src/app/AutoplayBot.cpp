#include "app/AutoplayBot.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "world/Car.h"

namespace bd {

void AutoplayBot::Feed(Engine& engine) {
  Input& input = engine.GetInput();
  if (releasePending) {
    input.FeedPointerUp(input.PointerPosition());
    releasePending = false;
    return;
  }
  Scene* scene = engine.ActiveScene();
  double now = engine.GetTime().Now();
  if (scene == nullptr || now < nextTap) return;
  nextTap = now + random.Range(0.35f, 0.9f);

  Camera* camera = Camera::Main(*scene);
  if (camera == nullptr) return;
  const glm::vec2 viewport = camera->ViewportSize();
  const Car* best = nullptr;
  glm::vec2 target{0.0f};
  int visible = 0;
  for (const Car* car : scene->FindAll<Car>()) {
    glm::vec3 position = car->GetTransform().Position();
    if (position.y < -1.0f) continue;  // already falling
    glm::vec3 screen = camera->WorldToScreenPoint(position + glm::vec3(0.0f, 0.3f, 0.0f));
    if (screen.z <= 0.0f || screen.x < 0.0f || screen.y < 0.0f || screen.x > viewport.x ||
        screen.y > viewport.y)
      continue;
    ++visible;
    if (best == nullptr || position.z > best->GetTransform().Position().z) {
      best = car;
      target = glm::vec2(screen);
    }
  }
  // Like a player, let the belt fill up and earn before tapping the car nearest the drop.
  if (best == nullptr || visible < kCarsBeforeTapping) return;
  input.FeedPointerDown(target);
  releasePending = true;
  ++taps;
}

}  // namespace bd
