#pragma once

#include "engine/scene/Component.h"

namespace bd {

/// Fades and gates a whole UI subtree. Groups combine down the tree: alphas multiply and
/// the flags are ANDed over this object and every ancestor, up to and including the first
/// group that ignores its parents. Disabled groups take no part.
class CanvasGroup : public Component {
 public:
  /// Opacity of the subtree, 0 (invisible) to 1; values outside are clamped when combined.
  float alpha = 1.0f;
  /// False makes every button and slider below unusable.
  bool interactable = true;
  /// False lets touches pass through the subtree's widgets to what lies behind.
  bool blocksRaycasts = true;
  /// True stops the combination here: groups above this one do not reach below it.
  bool ignoreParentGroups = false;

  /// The product of the alphas of every group that reaches `object` (1 without groups).
  static float EffectiveAlpha(const GameObject& object);
  /// False when any group that reaches `object` is not interactable.
  static bool IsInteractable(const GameObject& object);
  /// False when any group that reaches `object` lets touches through.
  static bool BlocksRaycasts(const GameObject& object);
};

}  // namespace bd
