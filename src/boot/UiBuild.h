#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/uikit/Text.h"

namespace bd {

class Button;
class GameObject;
class Image;
class RectTransform;
class Scene;

/// The game screen's look: sprite names the renderer knows, and the palette every screen
/// builder shares.
namespace ui_look {
inline constexpr const char* kRoundedSprite = "rounded";
inline constexpr const char* kCoinSprite = "coin";
inline constexpr const char* kLockSprite = "lock";
inline constexpr glm::vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
inline constexpr glm::vec4 kPanelColor(0.08f, 0.10f, 0.16f, 0.78f);
inline constexpr glm::vec4 kArrowColor(1.0f, 0.60f, 0.12f, 1.0f);
inline constexpr glm::vec4 kCoinColor(1.0f, 0.82f, 0.20f, 1.0f);
inline constexpr glm::vec4 kSoftText(0.80f, 0.84f, 0.93f, 1.0f);
inline constexpr glm::vec4 kLevelFillColor(0.30f, 0.80f, 0.35f, 1.0f);
inline constexpr glm::vec4 kDeveloperButtonColor(0.25f, 0.55f, 0.95f, 1.0f);
}  // namespace ui_look

/// Adds a rect transform with the given anchors, anchored position and size delta
/// (reference pixels of the 1080 x 1920 canvas).
RectTransform& AddRect(GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax,
                       glm::vec2 anchoredPosition, glm::vec2 sizeDelta);
/// Adds a rect transform that fills its parent.
RectTransform& AddStretchedRect(GameObject& object);
/// Adds an image; `sprite` empty draws a plain rectangle.
Image& AddImage(GameObject& object, glm::vec4 color, const char* sprite = "", bool catchesTouches = true);
/// Adds a child label filling `parent` (labels never catch touches).
Text& AddLabel(Scene& scene, GameObject& parent, const std::string& name, const std::string& content,
               float fontSize, glm::vec4 color, TextAlignment alignment = TextAlignment::Center);
/// Adds a child button: a rounded image of `color` with a centred white label, anchored at
/// `anchor` of its parent.
Button& AddButton(Scene& scene, GameObject& parent, const std::string& name, const std::string& label,
                  glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec4 color, float fontSize);

}  // namespace bd
