#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace bd {

/// Keeps the sky object centred on `target` (usually the camera), so the sky never comes
/// nearer as the view moves. Only the position follows; the sky's rotation is its own.
class Sky : public Component {
 public:
  /// The object whose world position the sky takes; nothing moves while it is empty.
  Ref<GameObject> target;

  /// After the frame's tweens, so the sky sits where the camera ends up this frame.
  void LateUpdate() override;
};

}  // namespace bd
