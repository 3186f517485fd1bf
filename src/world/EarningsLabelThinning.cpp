#include "world/EarningsLabelThinning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "world/CarEarnings.h"

namespace bd {

void EarningsLabelThinning::Thin(std::span<Spot> spots, float dropZ, float beltLength) {
  std::vector<size_t> order(spots.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // From the drop backwards: the car nearer the drop keeps its label, the one behind gives way.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return spots[a].position.z > spots[b].position.z; });
  const float length = beltLength > 0.0f ? beltLength : 1.0f;
  std::vector<glm::vec3> kept;  // shown labels' cars, nearest the drop first
  kept.reserve(spots.size());
  for (size_t index : order) {
    Spot& spot = spots[index];
    const glm::vec3 at = spot.position;
    const float fromDrop = std::clamp((dropZ - at.z) / length, 0.0f, 1.0f);
    // 0 up to the end of the kept zone, 1 at the far end.
    const float far = std::clamp((fromDrop - kKeepNearDrop) / (1.0f - kKeepNearDrop), 0.0f, 1.0f);
    spot.scale = 1.0f + (kFarScale - 1.0f) * far;
    bool show = true;
    if (fromDrop > kKeepNearDrop) {
      const float share = spot.shown ? kStayShare : 1.0f;
      const float gap = (kNearGap + (kFarGap - kNearGap) * far) * share;
      const float file = kFile * share;
      // The kept cars are in order of Z, so the walk back stops at the first one too far ahead.
      for (size_t k = kept.size(); k-- > 0;) {
        if (kept[k].z - at.z >= gap) break;
        if (std::abs(kept[k].x - at.x) < file) {
          show = false;
          break;
        }
      }
    }
    spot.shown = show;
    if (show) kept.push_back(at);
  }
}

void EarningsLabelThinning::LateUpdate() {
  Transform& parent = GetTransform();
  cars.clear();
  spots.clear();
  for (int i = 0; i < parent.ChildCount(); ++i) {
    GameObject& car = parent.GetChild(i).Owner();
    auto* earnings = car.GetComponent<CarEarnings>();
    if (earnings == nullptr || !car.ActiveInHierarchy()) continue;
    cars.push_back(earnings);
    spots.push_back({car.GetTransform().Position(), earnings->labelShown, 1.0f});
  }
  Thin(spots, dropZ, beltLength);

  const float fade = kFadePerSecond * GetEngine().GetTime().DeltaTime();
  for (size_t i = 0; i < cars.size(); ++i) {
    CarEarnings& earnings = *cars[i];
    const float target = spots[i].shown ? 1.0f : 0.0f;
    // A car just taken from the pool starts at its look; a riding one fades towards it.
    float alpha = earnings.labelAlpha < 0.0f
                      ? target
                      : earnings.labelAlpha + std::clamp(target - earnings.labelAlpha, -fade, fade);
    earnings.labelShown = spots[i].shown;
    earnings.SetLabelLook(alpha, spots[i].scale);
  }
  cars.clear();  // no car is held past this frame
}

}  // namespace bd
