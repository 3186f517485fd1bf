/*
 * Takes a look at the active scene at most once per game second and folds it into running maxima,
 * which the getters hand to the report. Cars below the belts are left out of the counts. Time
 * spent on end is measured across looks through the map of start times, so it grows in steps of
 * the look interval.
 */
#include "app/BeltWatch.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/RectTransform.h"
#include "world/Car.h"

namespace bd {
namespace {

// The screen height (pixels from the bottom) below which the top bar begins: the bottom of
// the level bar, the lowest widget of the bar.
float TopBarBottom(Scene& scene, const Camera& camera) {
  GameObject* bar = scene.Find("LevelBar");
  const RectTransform* rect = bar != nullptr ? bar->GetComponent<RectTransform>() : nullptr;
  const Canvas* canvas = bar != nullptr ? bar->GetComponentInParent<Canvas>() : nullptr;
  // Without the bar the limit is the viewport's top edge, so a car drawn on screen does not count
  // as inside it.
  if (rect == nullptr || canvas == nullptr) return camera.ViewportSize().y;
  return canvas->CanvasToScreen(rect->GetDrawnRect().min).y;
}

}  // namespace

void BeltWatch::Observe(Engine& engine) {
  const double now = engine.GetTime().Now();
  if (now < nextLook) return;
  // Set before the scene and camera checks, so a failed look also waits a full second.
  nextLook = now + 1.0;
  Scene* scene = engine.ActiveScene();
  Camera* camera = scene != nullptr ? Camera::Main(*scene) : nullptr;
  if (camera == nullptr) return;
  const float topBar = TopBarBottom(*scene, *camera);
  int cars = 0;
  int aboveRails = 0;
  int inTopBar = 0;
  std::unordered_set<uint64_t> onEnd;
  for (const Car* car : scene->FindAll<Car>()) {
    const Transform& transform = car->GetTransform();
    const glm::vec3 position = transform.Position();
    if (position.y < -1.0f) continue;  // falling into the drop
    ++cars;
    highest = std::max(highest, position.y);
    if (position.y > kRailsTop + kAboveRails) ++aboveRails;
    const glm::vec3 screen = camera->WorldToScreenPoint(position);
    if (screen.z > 0.0f && screen.y > topBar) ++inTopBar;
    // Rounding can push an upside-down car's cosine just below -1, where acos gives NaN and the
    // comparison would miss the car.
    const float cosine = std::clamp(glm::normalize(transform.Up()).y, -1.0f, 1.0f);
    if (std::acos(cosine) * 57.29578f >= kOnEndDegrees) {
      const uint64_t id = car->GetGameObject().InstanceId();
      onEnd.insert(id);
      // An existing entry keeps its time: first seen on end at 10, still so at 14, gives 4
      // seconds.
      const double since = onEndSince.try_emplace(id, now).first->second;
      longestOnEnd = std::max(longestOnEnd, now - since);
    }
  }
  // A car that righted itself, fell or vanished loses its start, so a later tilt counts from zero.
  std::erase_if(onEndSince, [&onEnd](const auto& entry) { return !onEnd.contains(entry.first); });
  mostCars = std::max(mostCars, cars);
  mostAboveRails = std::max(mostAboveRails, aboveRails);
  mostInTopBar = std::max(mostInTopBar, inTopBar);
}

}  // namespace bd
