/*
 * Keeps a shared list of enabled highlights, filled and emptied by the enable and disable hooks,
 * so that finding what to draw in a scene needs no walk over its objects. Profiles pass from
 * pending to loaded only through LoadProfile, which checks them.
 */
#include "engine/render/OutlineHighlight.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace bd {

OutlineHighlight& OutlineHighlight::AddTo(GameObject& object) {
  if (auto* existing = object.GetComponent<OutlineHighlight>()) {
    // The component keeps its profiles from before.
    existing->SetEnabled(true);
    return *existing;
  }
  return object.AddComponent<OutlineHighlight>();
}

bool OutlineHighlight::RemoveFrom(GameObject& object) {
  OutlineHighlight* effect = Find(object);
  if (effect == nullptr) return false;
  // Cleared so that a later AddTo, which only enables the component again, does not bring the
  // outline back by itself.
  effect->highlighted = false;
  effect->SetEnabled(false);
  return true;
}

OutlineHighlight* OutlineHighlight::Find(const GameObject& object) {
  auto* effect = object.GetComponent<OutlineHighlight>();
  return effect != nullptr && effect->IsEnabled() ? effect : nullptr;
}

void OutlineHighlight::LoadProfile() {
  const glm::vec4& c = pending.color;
  const bool finite = std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a) &&
                      std::isfinite(pending.width);
  if (!finite) {
    Log::Warning("OUTLINE: profile of \"{}\" has a non-finite colour or width; keeping the loaded one",
                 GetGameObject().name);
    return;
  }
  // For example, (1.4, -0.2, 0.5, 1) loads as (1, 0, 0.5, 1).
  loaded.color = glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f));
  loaded.width = std::max(pending.width, 0.0f);
}

bool OutlineHighlight::IsDrawn() const {
  return highlighted && IsActiveAndEnabled() && loaded.color.a > 0.0f && loaded.width > 0.0f;
}

std::vector<const OutlineHighlight*> OutlineHighlight::DrawnIn(const Scene& scene) {
  std::vector<const OutlineHighlight*> drawn;
  for (const OutlineHighlight* effect : enabledHighlights)
    if (&effect->GetScene() == &scene && effect->IsDrawn()) drawn.push_back(effect);
  return drawn;
}

// The list holds raw pointers, so a dying component must leave it; erasing one already gone does
// nothing.
OutlineHighlight::~OutlineHighlight() { std::erase(enabledHighlights, this); }

void OutlineHighlight::OnEnable() { enabledHighlights.push_back(this); }

void OutlineHighlight::OnDisable() { std::erase(enabledHighlights, this); }

}  // namespace bd
