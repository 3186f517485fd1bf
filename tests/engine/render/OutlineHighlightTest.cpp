/*
 * Checks the outline effect from being added to a vehicle until it is taken off or destroyed with
 * it. A look is set in two steps: SetProfile stores it, and LoadProfile checks it and makes it the
 * one that is drawn. Whether an outline shows then depends on its switch, on the object being
 * active and on the colour's alpha, and DrawnIn gathers the effects of one scene that pass. Most
 * tests therefore load a profile and switch the highlight on before they look at what is drawn.
 */
#include "engine/render/OutlineHighlight.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// The vehicle is made in the engine's scene by a member initializer, so the engine must stay
// declared before it.
class OutlineHighlightTest : public ::testing::Test {
 protected:
  test::TestEngine t;
  GameObject& vehicle = t.scene().CreateObject("Vehicle");
};

TEST_F(OutlineHighlightTest, SetProfileChangesTheDrawnLookOnlyOnceLoaded) {
  OutlineHighlight& outline = OutlineHighlight::AddTo(vehicle);
  // A copy, so the comparison below still has the old look whatever the effect does with its own
  // profile.
  const HighlightProfile before = outline.LoadedProfile();
  outline.SetProfile({glm::vec4(0.1f, 0.9f, 0.3f, 1.0f), 0.2f});
  EXPECT_EQ(outline.LoadedProfile().color, before.color);
  EXPECT_FLOAT_EQ(outline.LoadedProfile().width, before.width);
  outline.LoadProfile();
  EXPECT_EQ(outline.LoadedProfile().color, glm::vec4(0.1f, 0.9f, 0.3f, 1.0f));
  EXPECT_FLOAT_EQ(outline.LoadedProfile().width, 0.2f);
}

TEST_F(OutlineHighlightTest, LoadProfileClampsOutOfRangeValuesAndKeepsTheLookOnNonFiniteOnes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    HighlightProfile set;
    glm::vec4 color;
    float width;
    bool warns;
  };
  // Every value here is in range, so a refused profile can be told apart from one that was
  // clamped.
  const HighlightProfile start{glm::vec4(1.0f, 0.5f, 0.0f, 1.0f), 0.1f};
  // Colour channels are limited to 0..1, so (2, -1, 0.5, 3) becomes (1, 0, 0.5, 1), and a width of
  // -0.5 becomes 0. One non-finite value refuses the whole profile: in the nan case the good width
  // 0.2 is dropped too and 0.1 stays.
  const Case cases[] = {
      {"in range", {glm::vec4(0.2f, 0.4f, 0.6f, 0.8f), 0.3f}, glm::vec4(0.2f, 0.4f, 0.6f, 0.8f), 0.3f, false},
      {"colour clamped",
       {glm::vec4(2.0f, -1.0f, 0.5f, 3.0f), 0.1f},
       glm::vec4(1.0f, 0.0f, 0.5f, 1.0f),
       0.1f,
       false},
      {"negative width", {glm::vec4(1.0f), -0.5f}, glm::vec4(1.0f), 0.0f, false},
      {"nan colour", {glm::vec4(nan, 0.0f, 0.0f, 1.0f), 0.2f}, start.color, start.width, true},
      {"infinite width",
       {glm::vec4(1.0f), std::numeric_limits<float>::infinity()},
       start.color,
       start.width,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutlineHighlight& outline = OutlineHighlight::AddTo(vehicle);
    // Loading the start look again keeps one case's result from leaking into the next.
    outline.SetProfile(start);
    outline.LoadProfile();
    // Capturing begins after the start look is loaded, so a warning found below comes from the
    // case itself.
    LogCapture log;
    outline.SetProfile(c.set);
    outline.LoadProfile();
    EXPECT_EQ(outline.LoadedProfile().color, c.color);
    EXPECT_FLOAT_EQ(outline.LoadedProfile().width, c.width);
    EXPECT_EQ(log.Contains(LogLevel::Warning, "OUTLINE:"), c.warns);
  }
}

TEST_F(OutlineHighlightTest, IsDrawnOnlyWhileSwitchedOnEnabledActiveAndVisible) {
  OutlineHighlight& outline = OutlineHighlight::AddTo(vehicle);
  outline.LoadProfile();
  EXPECT_FALSE(outline.IsDrawn());  // added switched off
  outline.SetHighlighted(true);
  EXPECT_TRUE(outline.IsDrawn());
  EXPECT_EQ(OutlineHighlight::DrawnIn(t.scene()).size(), 1u);

  vehicle.SetActive(false);
  EXPECT_FALSE(outline.IsDrawn());
  EXPECT_TRUE(OutlineHighlight::DrawnIn(t.scene()).empty());
  // Active again and still switched on, so that alpha 0 is what the last check is about.
  vehicle.SetActive(true);
  outline.SetProfile({glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), 0.1f});
  outline.LoadProfile();
  EXPECT_FALSE(outline.IsDrawn());  // fully see-through
}

TEST_F(OutlineHighlightTest, RemoveSwitchesOffAndAddBringsTheSameEffectBack) {
  EXPECT_FALSE(OutlineHighlight::RemoveFrom(vehicle));  // nothing to remove
  OutlineHighlight& outline = OutlineHighlight::AddTo(vehicle);
  outline.LoadProfile();
  outline.SetHighlighted(true);
  ASSERT_EQ(OutlineHighlight::Find(vehicle), &outline);

  EXPECT_TRUE(OutlineHighlight::RemoveFrom(vehicle));
  EXPECT_EQ(OutlineHighlight::Find(vehicle), nullptr);
  EXPECT_FALSE(outline.IsHighlighted());
  EXPECT_TRUE(OutlineHighlight::DrawnIn(t.scene()).empty());
  EXPECT_FALSE(OutlineHighlight::RemoveFrom(vehicle));  // already removed

  OutlineHighlight& again = OutlineHighlight::AddTo(vehicle);
  // The same object comes back, so references held from before the removal still work, but the
  // switch does not return to on by itself.
  EXPECT_EQ(&again, &outline);
  EXPECT_FALSE(again.IsHighlighted());
  EXPECT_EQ(vehicle.GetComponents<OutlineHighlight>().size(), 1u);
}

TEST_F(OutlineHighlightTest, DrawnInListsOnlyTheEffectsOfThatScene) {
  // A second engine with a scene of its own, alive at the same time as the fixture's.
  test::TestEngine other;
  GameObject& elsewhere = other.scene().CreateObject("Elsewhere");
  for (GameObject* object : {&vehicle, &elsewhere}) {
    OutlineHighlight& outline = OutlineHighlight::AddTo(*object);
    outline.LoadProfile();
    outline.SetHighlighted(true);
  }
  const auto here = OutlineHighlight::DrawnIn(t.scene());
  ASSERT_EQ(here.size(), 1u);
  EXPECT_EQ(&here[0]->GetGameObject(), &vehicle);
  // Destroying the vehicle takes its outline off the list without a frame being stepped, and the
  // other scene's list is untouched.
  t.scene().Destroy(vehicle);
  EXPECT_TRUE(OutlineHighlight::DrawnIn(t.scene()).empty());
  EXPECT_EQ(OutlineHighlight::DrawnIn(other.scene()).size(), 1u);
}

}  // namespace
}  // namespace bd
