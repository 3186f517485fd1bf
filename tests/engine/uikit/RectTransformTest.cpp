#include "engine/uikit/RectTransform.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

void ExpectRect(const Rect& got, glm::vec2 min, glm::vec2 max) {
  EXPECT_FLOAT_EQ(got.min.x, min.x);
  EXPECT_FLOAT_EQ(got.min.y, min.y);
  EXPECT_FLOAT_EQ(got.max.x, max.x);
  EXPECT_FLOAT_EQ(got.max.y, max.y);
}

RectTransform& Stretched(Scene& scene, GameObject& parent, glm::vec2 inset) {
  auto& rect = scene.CreateObject("Rect", &parent).AddComponent<RectTransform>();
  rect.StretchToParent();
  rect.sizeDelta = -2.0f * inset;
  return rect;
}

// A rect lays out in the nearest rect above it (an object without one in between is passed
// over), and is drawn scaled about its own pivot, then about each ancestor rect's, up to the
// canvas, whose children start afresh.
TEST(RectTransform, LaysOutAndScalesThroughEveryAncestorUpToTheCanvas) {
  test::TestEngine t;
  RectTransform* pinned = nullptr;
  RectTransform* underNested = nullptr;
  t.Build([&](Scene& scene) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    RectTransform& panel = Stretched(scene, canvas, glm::vec2(40.0f));  // 40..1040 x 40..1880
    panel.GetTransform().localScale = glm::vec3(2.0f);                  // about (540, 960)
    GameObject& plain = scene.CreateObject("Plain", &panel.GetGameObject());
    pinned = &scene.CreateObject("Pinned", &plain).AddComponent<RectTransform>();
    pinned->anchorMin = pinned->anchorMax = pinned->pivot = glm::vec2(0.0f);
    pinned->anchoredPosition = glm::vec2(100.0f, 200.0f);
    pinned->sizeDelta = glm::vec2(100.0f, 50.0f);
    pinned->GetTransform().localScale = glm::vec3(-1.0f, 1.0f, 1.0f);  // mirrored about its pivot
    GameObject& nested = scene.CreateObject("Nested", &panel.GetGameObject());
    nested.AddComponent<Canvas>();
    nested.AddComponent<RectTransform>();
    underNested = &Stretched(scene, nested, glm::vec2(0.0f));
  });
  ExpectRect(pinned->GetRect(), {140.0f, 240.0f}, {240.0f, 290.0f});
  ExpectRect(pinned->GetDrawnRect(), {-460.0f, -480.0f}, {-260.0f, -380.0f});
  EXPECT_TRUE(pinned->ContainsCanvasPoint({-300.0f, -400.0f}));
  EXPECT_FALSE(pinned->ContainsCanvasPoint({200.0f, 260.0f}));  // where it would be unscaled
  // Under a nested canvas: its canvas's rect, none of the scales above it.
  ExpectRect(underNested->GetRect(), {0.0f, 0.0f}, {1080.0f, 1920.0f});
  ExpectRect(underNested->GetDrawnRect(), {0.0f, 0.0f}, {1080.0f, 1920.0f});
  // A change to a rect above shows at once in the rects below it.
  pinned->GetTransform().Parent()->Parent()->Owner().GetComponent<RectTransform>()->sizeDelta =
      glm::vec2(0.0f);
  ExpectRect(pinned->GetRect(), {100.0f, 200.0f}, {200.0f, 250.0f});
}

// A layout nested deeper than usual comes out the same as a shallow one would.
TEST(RectTransform, DeepNestingLaysOutEveryLevel) {
  test::TestEngine t;
  RectTransform* innermost = nullptr;
  t.Build([&](Scene& scene) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject* parent = &canvas;
    for (int level = 0; level < 40; ++level) {
      RectTransform& rect = Stretched(scene, *parent, glm::vec2(1.0f));
      if (level == 0) rect.GetTransform().localScale = glm::vec3(2.0f);  // about (540, 960)
      parent = &rect.GetGameObject();
      innermost = &rect;
    }
  });
  ExpectRect(innermost->GetRect(), {40.0f, 40.0f}, {1040.0f, 1880.0f});
  ExpectRect(innermost->GetDrawnRect(), {-460.0f, -880.0f}, {1540.0f, 2800.0f});
}

}  // namespace
}  // namespace bd
