/*
 * Flies reusable "+N" labels up from payout points and punches the coin counter. ShowPayout only
 * places a label and resets ages; LateUpdate then moves and fades the flights and scales the
 * counter, a negative age meaning idle for both. Flight i belongs to label i and Start sizes the
 * flights, so the label list must keep its length afterwards.
 */
#include "actions/PayoutPopups.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/AmountNotation.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"

namespace bd {

void PayoutPopups::Start() {
  INSTANCE = this;
  mainCamera = Camera::Main(GetScene());
  flights.assign(labels.size(), Flight{});
  for (const Label& label : labels)
    if (RectTransform* rect = label.rect.Get()) rect->GetGameObject().SetActive(false);
  if (const Text* text = counterText.Get()) counterFontSize = text->fontSize;
}

void PayoutPopups::ShowPayout(const glm::vec3& worldPos, int32_t amount) {
  ++shown;
  // Set before the early return below, so the counter punches even when there is no label, layer
  // or camera to show the amount.
  punchAge = 0.0f;
  RectTransform* area = layer.Get();
  if (labels.empty() || area == nullptr || !mainCamera) return;
  const Canvas* canvas = Canvas::Above(area->GetGameObject());
  const glm::vec3 screen = mainCamera->WorldToScreenPoint(worldPos);
  glm::vec2 at = canvas != nullptr ? canvas->ScreenToCanvas(glm::vec2(screen)) : glm::vec2(screen);
  const glm::vec2 size = canvas != nullptr ? canvas->CanvasSize() : area->GetRect().Size();
  // Keeps the label off the side edges: on a canvas 1000 units wide, x stays within 120 to 880.
  at.x = std::clamp(at.x, size.x * 0.12f, size.x * 0.88f);
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
  // not allow.
  at.y = std::clamp(at.y, lowestStartY, std::max(lowestStartY, highestStartY));

  // The oldest label makes way when every one is in the air.
  const size_t slot = next;
  next = (next + 1) % labels.size();
  flights[slot] = Flight{at, 0.0f};
  const Label& label = labels[slot];
  const std::string text = "+" + FormatAmount(amount);
  if (Text* face = label.face.Get()) face->SetText(text);
  if (Text* shadow = label.shadow.Get()) shadow->SetText(text);
  if (RectTransform* rect = label.rect.Get()) {
    rect->anchoredPosition = at;
    rect->GetGameObject().SetActive(true);
  }
}

const Text* PayoutPopups::LiveFace(size_t i) const {
  // The flights are empty until Start has run, so both lists are checked.
  if (i >= labels.size() || i >= flights.size() || flights[i].age < 0.0f) return nullptr;
  return labels[i].face.Get();
}

void PayoutPopups::LateUpdate() {
  const float frame = GetEngine().GetTime().DeltaTime();
  for (size_t i = 0; i < flights.size(); ++i) {
    Flight& flight = flights[i];
    if (flight.age < 0.0f) continue;
    flight.age += frame;
    RectTransform* rect = labels[i].rect.Get();
    // A label whose rect is gone ends its flight here too, so the slot goes idle.
    if (flight.age >= kRiseSeconds || rect == nullptr) {
      flight.age = -1.0f;
      if (rect != nullptr) rect->GetGameObject().SetActive(false);
      continue;
    }
    const float t = flight.age / kRiseSeconds;
    // Rises fast, then eases; stays opaque for the first half, then fades out.
    const float rise = 1.0f - (1.0f - t) * (1.0f - t);
    // Halfway through, t = 0.5 gives a rise of 0.75: 127.5 of the 170 units are already covered.
    rect->anchoredPosition = flight.start + glm::vec2(0.0f, kRiseUnits * rise);
    // At t = 0.75 the face has alpha 0.5 and the shadow 0.4.
    const float alpha = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) / 0.5f;
    if (Text* face = labels[i].face.Get()) face->color.a = alpha;
    if (Text* shadow = labels[i].shadow.Get()) shadow->color.a = alpha * 0.8f;
  }

  if (punchAge < 0.0f) return;
  punchAge += frame;
  // The cap at 1 makes the last punch frame use sin(pi), practically 0, so scale and font size end
  // at their base; the peak is 1.14 at t = 0.5.
  const float t = std::min(punchAge / kPunchSeconds, 1.0f);
  const float grow = 1.0f + kPunchGrowth * std::sin(std::numbers::pi_v<float> * t);
  if (GameObject* pill = counter.Get()) pill->GetTransform().localScale = glm::vec3(grow);
  if (Text* digits = counterText.Get(); digits != nullptr && counterFontSize > 0.0f)
    digits->fontSize = counterFontSize * grow;
  if (t >= 1.0f) punchAge = -1.0f;
}

}  // namespace bd
