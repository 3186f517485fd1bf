/*
 * Walks one toggle through a series of picture sprites and checks its look after each frame. The
 * test changes only the Image's sprite; during Step the look reads it, moves the knob, tints the
 * picture and rewrites the label. The scene is kept between cases, so anything left over from the
 * previous sprite shows up as a failure.
 */
#include "ui/ToggleSwitchLook.h"

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace bd {

TEST(ToggleSwitchLook, FollowsThePictureWithKnobSideColourAndLabel) {
  test::TestEngine test;
  ToggleSwitchLook* look = nullptr;
  Image* picture = nullptr;
  test.Build([&](Scene& scene) {
    GameObject& toggle = scene.CreateObject("Toggle");
    toggle.AddComponent<RectTransform>().sizeDelta = glm::vec2(210.0f, 100.0f);
    picture = &toggle.AddComponent<Image>();
    picture->sprite = "toggle_off";
    look = &toggle.AddComponent<ToggleSwitchLook>();
    look->picture = picture;
    // The sprite named toggle_off stands for a feature that is on, so it is the one that must give
    // the ON look.
    look->featureOnSprite = "toggle_off";
    GameObject& knob = scene.CreateObject("Knob", &toggle);
    look->knob = &knob.AddComponent<RectTransform>();
    GameObject& label = scene.CreateObject("State", &toggle);
    label.AddComponent<RectTransform>();
    look->label = &label.AddComponent<Text>();
  });
  struct Case {
    const char* sprite;
    bool on;
  };
  const Case cases[] = {{"toggle_off", true}, {"toggle_on", false}, {"", false}, {"toggle_off", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    picture->sprite = c.sprite;
    test.Step();
    EXPECT_EQ(look->ShowsOn(), c.on);
    EXPECT_EQ(picture->color, c.on ? look->onColor : look->offColor);
    EXPECT_EQ(look->label->GetText(), c.on ? "ON" : "OFF");
    const RectTransform& knob = *look->knob;
    const Rect track = picture->GetGameObject().GetComponent<RectTransform>()->GetRect();
    // The knob sits at the right end when on, the left end when off.
    if (c.on) {
      EXPECT_FLOAT_EQ(knob.GetRect().max.x, track.max.x - look->knobInset);
    } else {
      EXPECT_FLOAT_EQ(knob.GetRect().min.x, track.min.x + look->knobInset);
    }
  }
}

}  // namespace bd
