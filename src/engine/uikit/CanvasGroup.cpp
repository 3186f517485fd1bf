#include "engine/uikit/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace bd {

namespace {

// Calls `visit` on every enabled group that reaches `object`, nearest first; stops after
// the visit returns false or a group ignores its parents.
template <class Visit>
void ForEachGroup(const GameObject& object, Visit&& visit) {
  for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
    bool stop = false;
    for (const CanvasGroup* group : t->Owner().GetComponents<CanvasGroup>()) {
      if (!group->IsEnabled()) continue;
      if (!visit(*group)) return;
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  float product = 1.0f;
  ForEachGroup(object, [&](const CanvasGroup& group) {
    product *= std::isfinite(group.alpha) ? std::clamp(group.alpha, 0.0f, 1.0f) : 1.0f;
    return true;
  });
  return product;
}

bool CanvasGroup::IsInteractable(const GameObject& object) {
  bool result = true;
  ForEachGroup(object, [&](const CanvasGroup& group) {
    result = group.interactable;
    return result;  // one closed group is enough
  });
  return result;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
  bool result = true;
  ForEachGroup(object, [&](const CanvasGroup& group) {
    result = group.blocksRaycasts;
    return result;
  });
  return result;
}

}  // namespace bd
