#pragma once

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace bd {

class Scene;

/// Where a finger would press the game's main targets now, in drawable pixels with the origin
/// at the bottom-left (what `Input` takes): for the page's tests, which press them by touch.
struct ScreenTargets {
  glm::vec2 screen{0.0f};                 // the drawable size
  std::optional<glm::vec2> firstCarBuy;   // the first card's buy button of treadmill 0
  std::optional<glm::vec2> levelUp;       // the UP button, while it can be pressed
  std::optional<glm::vec2> claim;         // the level-up popup's plain reward, while shown
  std::optional<glm::vec2> welcomeClaim;  // the welcome-back popup's plain reward, while shown
  std::optional<glm::vec2> video;         // a shown reward popup's video button
  bool advert = false;                    // the demo kit's overlay shows
  std::optional<glm::vec2> advertClaim;   // its video's claim button, once the countdown is over
  std::vector<glm::vec2> cars;            // cars on the belts, in view and not under a widget
};

ScreenTargets FindScreenTargets(Scene& scene);

}  // namespace bd
