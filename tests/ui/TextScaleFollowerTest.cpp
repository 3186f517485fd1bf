/*
 * Checks how a text's font size follows scale and available width. Each case builds its own scene
 * with a follower beside a Text, runs one frame with Step and reads fontSize back. The first test
 * varies the scales of the label and the objects above it; the second fixes the label's width and
 * varies the content and the shrinkToFit switch.
 */
#include "ui/TextScaleFollower.h"

#include <gtest/gtest.h>

#include "engine/uikit/Canvas.h"
#include "engine/uikit/RectTransform.h"
#include "support/TestEngine.h"

namespace bd {

TEST(TextScaleFollower, GlyphsFollowTheScalesUpToTheCanvasAndVanishAtZero) {
  struct Case {
    const char* name;
    float canvasScale;  // not counted: the canvas fits the screen by itself
    float panelScale;
    float ownScale;
    float fontSize;
  };
  // The expected size is 60 times the panel's and the label's own scale: both halfway gives 60 ×
  // 0.5 × 0.5 = 15, and the canvas scale of 3 does not enter.
  const Case cases[] = {
      {"full size", 1.0f, 1.0f, 1.0f, 60.0f},    {"hidden panel", 1.0f, 0.0f, 1.0f, 0.0f},
      {"hidden label", 1.0f, 1.0f, 0.0f, 0.0f},  {"overshoot of a grow tween", 1.0f, 1.1f, 1.0f, 66.0f},
      {"both halfway", 3.0f, 0.5f, 0.5f, 15.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    Text* text = nullptr;
    test.Build([&](Scene& scene) {
      GameObject& canvas = scene.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      canvas.GetTransform().localScale = glm::vec3(c.canvasScale);
      GameObject& panel = scene.CreateObject("Panel", &canvas);
      panel.AddComponent<RectTransform>();
      panel.GetTransform().localScale = glm::vec3(c.panelScale);
      GameObject& label = scene.CreateObject("Label", &panel);
      label.AddComponent<RectTransform>();
      label.GetTransform().localScale = glm::vec3(c.ownScale);
      text = &label.AddComponent<Text>();
      text->fontSize = 60.0f;
      label.AddComponent<TextScaleFollower>();  // finds the label on its own object
    });
    test.Step();
    EXPECT_FLOAT_EQ(text->fontSize, c.fontSize);
  }
}

TEST(TextScaleFollower, ShrinksOnlyTextsTooLongForTheirWidthWhenAskedTo) {
  struct Case {
    const char* name;
    const char* content;
    bool shrinkToFit;
    bool smaller;
  };
  // The six multiplication signs take twelve bytes in UTF-8. Counted as bytes they would be longer
  // than the nine-character amount that already needs shrinking, so they must count as six.
  const Case cases[] = {
      {"short amount", "$1.00k", true, false},
      {"long amount", "$999.99aa", true, true},
      {"long amount, not asked", "$999.99aa", false, false},
      {"multi-byte characters count once", "\u00D7\u00D7\u00D7\u00D7\u00D7\u00D7", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine test;
    Text* text = nullptr;
    TextScaleFollower* follower = nullptr;
    test.Build([&](Scene& scene) {
      GameObject& label = scene.CreateObject("Label");
      label.AddComponent<RectTransform>().sizeDelta = glm::vec2(280.0f, 100.0f);
      text = &label.AddComponent<Text>();
      text->fontSize = 66.0f;
      text->SetText(c.content);
      follower = &label.AddComponent<TextScaleFollower>();
      follower->shrinkToFit = c.shrinkToFit;
    });
    test.Step();
    EXPECT_EQ(text->fontSize < 66.0f, c.smaller) << text->fontSize;
    // Nine is the length of the long amount, so its estimated width must fit the 280 units, with
    // 0.01 for rounding; cases that keep their size get a bound too large to matter.
    EXPECT_LE(text->fontSize * TextScaleFollower::kAdvanceShare * 9.0f, c.smaller ? 280.01f : 1e9f);
  }
}

}  // namespace bd
