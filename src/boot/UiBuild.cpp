/*
 * Small helpers that assemble UI objects from components, each returning the component it added so
 * the caller can adjust it further. The rect and image helpers extend an object the caller already
 * has, while the label and button helpers create a child object and build on the other helpers.
 */
#include "boot/UiBuild.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

RectTransform& AddRect(GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax,
                       glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
  auto& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.anchoredPosition = anchoredPosition;
  rect.sizeDelta = sizeDelta;
  return rect;
}

RectTransform& AddStretchedRect(GameObject& object) {
  auto& rect = object.AddComponent<RectTransform>();
  rect.StretchToParent();
  return rect;
}

// Adds no rect transform itself; `AddButton` gives the object one first.
Image& AddImage(GameObject& object, glm::vec4 color, const char* sprite, bool catchesTouches) {
  auto& image = object.AddComponent<Image>();
  image.color = color;
  image.sprite = sprite;
  image.raycastTarget = catchesTouches;
  return image;
}

Text& AddLabel(Scene& scene, GameObject& parent, const std::string& name, const std::string& content,
               float fontSize, glm::vec4 color, TextAlignment alignment) {
  GameObject& object = scene.CreateObject(name, &parent);
  AddStretchedRect(object);
  auto& text = object.AddComponent<Text>();
  text.SetText(content);
  text.fontSize = fontSize;
  text.color = color;
  text.alignment = alignment;
  return text;
}

Button& AddButton(Scene& scene, GameObject& parent, const std::string& name, const std::string& label,
                  glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec4 color, float fontSize) {
  GameObject& object = scene.CreateObject(name, &parent);
  // Passing one anchor as both minimum and maximum pins the button to a point, so `size` is its
  // full size: 300 x 120 stays that in a parent of any width.
  AddRect(object, anchor, anchor, position, size);
  // Leaves `catchesTouches` at its default of true, so the image receives the button's touches.
  AddImage(object, color, ui_look::kRoundedSprite);
  auto& button = object.AddComponent<Button>();
  AddLabel(scene, object, "Label", label, fontSize, ui_look::kWhite);
  return button;
}

}  // namespace bd
