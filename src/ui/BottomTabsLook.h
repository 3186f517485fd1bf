#pragma once

#include <glm/glm.hpp>

#include "core/EventArgs.h"
#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/Text.h"

namespace bd {

/// Shows which tab of the bottom panel is chosen: the chosen tab's face in `chosenColor`
/// with bright text, the other in `otherColor` with soft text. Follows the tab event.
class BottomTabsLook : public Component {
 public:
  Ref<Image> carsTab;
  Ref<Image> upgradesTab;
  Ref<Text> carsLabel;
  Ref<Text> upgradesLabel;
  glm::vec4 chosenColor{1.0f, 0.60f, 0.12f, 1.0f};
  glm::vec4 otherColor{0.22f, 0.26f, 0.36f, 1.0f};
  glm::vec4 chosenTextColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 otherTextColor{0.70f, 0.74f, 0.84f, 1.0f};

  /// Answers the tab event: true when the cars tab is chosen.
  void OnBottomViewStateChangeCallback(const TypeArgs<bool>& args);
  /// Looks as if the cars tab (`showCars`) or the upgrades tab is chosen.
  void Show(bool showCars);
};

}  // namespace bd
