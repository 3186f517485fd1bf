#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace bd {

/// The nuke dropper, one in the game scene: creates nukes from the `nuke` template at the
/// world position of `nukeDropPosition`, unturned, as children of its own object. Nukes are
/// independent; several can hang, count and fall at once. A second `NUKE` destroys its own
/// object at creation, so `instance` keeps the first.
class NUKE : public Component {
 public:
  /// The first `NUKE` created; empty once its object is destroyed.
  inline static Ref<NUKE> instance;

  /// Where each nuke is created (its world position, read at each drop).
  Ref<GameObject> nukeDropPosition;
  /// Name of the nuke template (see `ObjectTemplates`): a `TheNuke` beside a kinematic body,
  /// so a new nuke hangs at the drop point until its countdown ends.
  std::string nuke;

  // Run statistics for reports, kept by the dropper and its nukes.
  int64_t nukesDropped = 0;
  int64_t nukesExploded = 0;
  /// Distinct car bodies the nukes' blasts shoved.
  int64_t carsShoved = 0;
  /// Car colliders the nukes' blasts shoved (a car counts once per collider).
  int64_t carCollidersShoved = 0;

  /// Publishes the first dropper; any later one destroys its own object.
  void Awake() override;
  void OnDestroy() override;

  /// Drops one nuke at once, with no video and no sound.
  void DropNuke();
  /// Creates one nuke at the drop point; returns it, or null (logged) when the template is
  /// unknown or the drop point is not set.
  GameObject* DoDrop();
};

}  // namespace bd
