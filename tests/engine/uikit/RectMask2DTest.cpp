/*
 * Checks whether a point on a canvas survives the clipping masks above an object. Two overlapping
 * masks are nested, a leaf is placed under both, and points inside both, one or neither are
 * tested. The inner mask is then disabled to show that only enabled ones count.
 */
#include "engine/uikit/RectMask2D.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

TEST(RectMask2D, LetsThroughOnlyPointsInsideEveryEnabledMaskAbove) {
  test::TestEngine t;
  GameObject* outerMask = nullptr;
  GameObject* innerMask = nullptr;
  GameObject* leaf = nullptr;
  t.Build([&](Scene& scene) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    // Outer mask: x 0..600, y 0..600; inner mask: x 300..900, y 0..600 (it overhangs the outer).
    outerMask = &scene.CreateObject("Outer", &canvas);
    auto& outer = outerMask->AddComponent<RectTransform>();
    // With anchors and pivot at zero, the lower left corner is placed from the parent's lower left
    // corner and sizeDelta is the plain size. The inner mask starts at 300, so the two share x
    // 300..600.
    outer.anchorMin = outer.anchorMax = outer.pivot = glm::vec2(0.0f);
    outer.sizeDelta = glm::vec2(600.0f);
    outerMask->AddComponent<RectMask2D>();
    innerMask = &scene.CreateObject("Inner", outerMask);
    auto& inner = innerMask->AddComponent<RectTransform>();
    inner.anchorMin = inner.anchorMax = inner.pivot = glm::vec2(0.0f);
    inner.anchoredPosition = glm::vec2(300.0f, 0.0f);
    inner.sizeDelta = glm::vec2(600.0f);
    innerMask->AddComponent<RectMask2D>();
    leaf = &scene.CreateObject("Leaf", innerMask);
    leaf->AddComponent<RectTransform>().StretchToParent();
  });

  struct Case {
    glm::vec2 point;
    bool visible;
  };
  const Case cases[] = {
      {{450.0f, 300.0f}, true},   // inside both
      {{100.0f, 300.0f}, false},  // inside the outer mask only
      {{750.0f, 300.0f}, false},  // inside the inner mask only
      {{450.0f, 650.0f}, false},  // above both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(RectMask2D::IsVisibleAt(*leaf, c.point), c.visible);
  }
  // A disabled mask clips nothing.
  innerMask->GetComponent<RectMask2D>()->SetEnabled(false);
  // The point is outside the leaf's own rect, x 300..900, yet passes: only the masks are
  // consulted, not the leaf's bounds.
  EXPECT_TRUE(RectMask2D::IsVisibleAt(*leaf, {100.0f, 300.0f}));
  EXPECT_FALSE(RectMask2D::IsVisibleAt(*leaf, {750.0f, 300.0f}));
}

}  // namespace
}  // namespace bd
