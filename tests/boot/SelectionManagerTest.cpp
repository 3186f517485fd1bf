/*
 * Checks that a tap on the screen picks a tagged object and hands it to the match controller. The
 * tap goes through the engine's input at the object's projected screen position, and the result is
 * read from the controller's selectedVehicle. A successful pick disables the component, while a
 * miss leaves it enabled for the next tap.
 */
#include "boot/SelectionManager.h"

#include <gtest/gtest.h>

#include "MatchTestScene.h"
#include "engine/render/OutlineHighlight.h"

namespace bd {
namespace {

using test::MatchTestScene;

SelectionManager& Selection(MatchTestScene& match) {
  return *match.Object("GameManager").GetComponent<SelectionManager>();
}

TEST(SelectionManager, ATapOnAVehicleSelectsItOnReleaseAndOnlyOnce) {
  MatchTestScene match;
  GameObject& vehicle = match.Vehicle(1).GetGameObject();
  match.t.Press(match.ScreenOf(vehicle));
  EXPECT_EQ(match.Manager().selectedVehicle.Get(), nullptr);  // not on the press
  match.t.Release(match.ScreenOf(vehicle));
  EXPECT_EQ(match.Manager().selectedVehicle.Get(), &vehicle);
  ASSERT_NE(OutlineHighlight::Find(vehicle), nullptr);
  // Disabling itself is how the component keeps to a single selection.
  EXPECT_FALSE(Selection(match).IsEnabled());

  // The player selects once: a later tap on another vehicle selects nothing.
  GameObject& other = match.Vehicle(3).GetGameObject();
  match.TapObject(other);
  EXPECT_EQ(match.Manager().selectedVehicle.Get(), &vehicle);
  EXPECT_EQ(OutlineHighlight::Find(other), nullptr);
}

TEST(SelectionManager, ATapOnNothingOrOnAnUntaggedObjectSelectsNothingAndKeepsSelecting) {
  MatchTestScene match;
  struct Case {
    const char* name;
    glm::vec2 at;
  };
  const Case cases[] = {
      {"empty sky", glm::vec2(540.0f, 1900.0f)},
      {"untagged crate", match.ScreenOf(match.Object("Crate"))},
      {"untagged floor", glm::vec2(540.0f, 200.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    match.t.Tap(c.at);
    EXPECT_EQ(match.Manager().selectedVehicle.Get(), nullptr);
    EXPECT_TRUE(Selection(match).IsEnabled());
    EXPECT_TRUE(match.Shown("Instructions"));
    EXPECT_FALSE(match.Manager().MatchStarted());
  }
  // After three misses a proper tap must still work.
  match.TapObject(match.Vehicle(0).GetGameObject());
  EXPECT_EQ(match.Manager().selectedVehicle.Get(), &match.Vehicle(0).GetGameObject());
}

TEST(SelectionManager, PicksTheBodysObjectWhenTheTappedColliderSitsBelowIt) {
  MatchTestScene match;
  GameObject& vehicle = match.scene().CreateObject("Tall");
  vehicle.tag = "Vehicle";
  vehicle.GetTransform().localPosition = glm::vec3(0.0f, 6.0f, 10.0f);
  // Kinematic, so gravity does not pull it away from its place above the crate before the tap.
  vehicle.AddComponent<Rigidbody>().isKinematic = true;
  // The collider is on this child, the body and the tag on its parent. Comparing the tag of the
  // collider's own object would select nothing.
  GameObject& part = match.scene().CreateObject("Part", &vehicle);  // untagged
  part.AddComponent<BoxCollider>();
  match.t.Step();
  match.TapObject(part);
  EXPECT_EQ(match.Manager().selectedVehicle.Get(), &vehicle);
}

TEST(SelectionManager, SelectsObjectsOfItsOwnTag) {
  MatchTestScene match;
  Selection(match).selectableTag = "Crate";
  match.Object("Crate").tag = "Crate";
  // The vehicle has to be tapped first: a successful pick of the crate would end selecting, and
  // this tap would then prove nothing.
  match.TapObject(match.Vehicle(0).GetGameObject());
  EXPECT_EQ(match.Manager().selectedVehicle.Get(), nullptr);
  match.TapObject(match.Object("Crate"));
  EXPECT_EQ(match.Manager().selectedVehicle.Get(), &match.Object("Crate"));
}

}  // namespace
}  // namespace bd
