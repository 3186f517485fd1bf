#include "world/CarEarnings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/AmountNotation.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "world/Car.h"

namespace bd {

namespace {

// A car riding long enough would pass the int32 range; the counter stops at its ends
// instead of wrapping into a negative payout.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void CarEarnings::Awake() { car = GetGameObject().GetComponent<Car>(); }

void CarEarnings::Start() {
  // Only a car built new gets here: it begins with one tick and a fresh label, while a car
  // reused from the pool begins at 0.
  UpdateAccumulatedCoins();
}

void CarEarnings::OnSpawned() {
  if (auto* body = GetGameObject().GetComponent<Rigidbody>()) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
  }
  accumulatedCoins = 0;
  // A car back from the pool on a thinned belt starts faded out: its label fades in once the
  // thinning shows it, instead of flashing up in a crowd first.
  if (labelAlpha >= 0.0f) {
    labelAlpha = 0.0f;
    labelShown = false;
    FadeLabel(0.0f);
  }
  // A reused car would otherwise show its last ride's coins until the next tick.
  if (WorldText* text = coinsAccumulatedText.Get()) text->SetText(FormatAmount(accumulatedCoins));
}

void CarEarnings::UpdateAccumulatedCoins() {
  const int32_t earnings = car ? car->GetEarnings() : 0;
  accumulatedCoins = SaturatingAdd(accumulatedCoins, earnings);
  RefreshLabel();
}

void CarEarnings::SetLabelLook(bool shown, float scale) {
  labelShown = shown;
  labelScale = scale;
  if (labelAlpha < 0.0f) {
    if (const WorldText* text = coinsAccumulatedText.Get()) labelSize = text->size;
    labelAlpha = shown ? 1.0f : 0.0f;
  }
  FadeLabel(0.0f);
}

void CarEarnings::FadeLabel(float seconds) {
  WorldText* text = coinsAccumulatedText.Get();
  if (labelAlpha < 0.0f || text == nullptr) return;
  const float step = kLabelFadePerSecond * seconds;
  labelAlpha =
      std::clamp(labelAlpha + std::clamp((labelShown ? 1.0f : 0.0f) - labelAlpha, -step, step), 0.0f, 1.0f);
  text->color.a = labelAlpha;
  text->size = labelSize * labelScale;
}

bool CarEarnings::LabelFading() const {
  return labelAlpha >= 0.0f && labelAlpha != (labelShown ? 1.0f : 0.0f);
}

float CarEarnings::LabelSize() const {
  if (labelSize > 0.0f) return labelSize;
  const WorldText* text = coinsAccumulatedText.Get();
  return text == nullptr ? 0.0f : text->size;
}

void CarEarnings::RefreshLabel() {
  if (WorldText* text = coinsAccumulatedText.Get()) text->SetText(FormatAmount(accumulatedCoins));
  GameObject* root = earningsRenderingParent.Get();
  const float carScale = GetTransform().localScale.x;
  if (root == nullptr || carScale == 0.0f || !std::isfinite(carScale)) return;
  root->GetTransform().localScale = glm::vec3(1.0f / carScale);
}

}  // namespace bd
