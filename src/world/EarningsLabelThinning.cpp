#include "world/EarningsLabelThinning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/WorldText.h"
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
  std::vector<const Spot*> kept;  // shown labels, nearest the drop first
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
      // The kept cars are in order of Z, so the walk back stops at the first one too far ahead.
      for (size_t k = kept.size(); k-- > 0;) {
        const Spot& ahead = *kept[k];
        if (ahead.position.z - at.z >= gap) break;
        if (std::abs(ahead.position.x - at.x) < (ahead.width + spot.width) * 0.5f * share) {
          show = false;
          break;
        }
      }
    }
    spot.shown = show;
    if (show) kept.push_back(&spot);
  }
}

void EarningsLabelThinning::LateUpdate() {
  const float seconds = GetEngine().GetTime().DeltaTime();
  // A car gone back to the pool or onto another belt is no longer this belt's to fade.
  std::erase_if(fading, [&](const Ref<CarEarnings>& car) {
    CarEarnings* earnings = car.Get();
    if (earnings == nullptr || !earnings->GetGameObject().ActiveInHierarchy() ||
        earnings->GetTransform().Parent() != &GetTransform())
      return true;
    earnings->FadeLabel(seconds);
    return !earnings->LabelFading();
  });
  untilLook -= seconds;
  if (untilLook > 0.0f) return;
  untilLook = kLookSeconds;
  Look();
}

void EarningsLabelThinning::Look() {
  Transform& parent = GetTransform();
  const auto count = static_cast<size_t>(parent.ChildCount());
  cars.resize(count);
  spots.clear();
  looked.clear();
  for (size_t i = 0; i < count; ++i) {
    GameObject& car = parent.GetChild(static_cast<int>(i)).Owner();
    Ref<CarEarnings>& earnings = cars[i];
    if (!earnings || &earnings->GetGameObject() != &car) earnings = car.GetComponent<CarEarnings>();
    if (!earnings || !car.ActiveInHierarchy()) continue;
    // The width at full size: labels are compared as they would be drawn unshrunk.
    const WorldText* text = earnings->coinsAccumulatedText.Get();
    const float width = text == nullptr ? 0.0f : LabelWidth(text->GetText().size(), earnings->LabelSize());
    spots.push_back({car.GetTransform().Position(), width, earnings->labelShown, 1.0f});
    looked.push_back(earnings.Get());
  }
  Thin(spots, dropZ, beltLength);
  fading.clear();
  for (size_t i = 0; i < looked.size(); ++i) {
    looked[i]->SetLabelLook(spots[i].shown, spots[i].scale);
    if (looked[i]->LabelFading()) fading.emplace_back(looked[i]);
  }
  looked.clear();  // no car is held past this look
}

}  // namespace bd
