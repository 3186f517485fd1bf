#include "world/EarningsLabelThinning.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/WorldText.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"
#include "world/CarEarnings.h"

namespace bd {
namespace {

using Spot = EarningsLabelThinning::Spot;

// A belt 36 long whose drop is at Z = 18, as the game's: the kept zone ends at Z = 9.
constexpr float kDropZ = 18.0f;
constexpr float kLength = 36.0f;
// A label of four characters ("1.2k") at the game's glyph size.
constexpr float kWidth = EarningsLabelThinning::LabelWidth(4, 0.9f);

struct Placed {
  const char* name;
  glm::vec3 position;
  bool shown;  // expected
};

// A full belt seen from the drop: three files 2.25 apart, as the spawn points are.
const Placed kBelt[] = {
    {"first at the drop", {0.0f, 0.5f, 16.0f}, true},
    {"close behind it, still near the drop", {0.0f, 0.5f, 14.0f}, true},
    {"mid belt", {0.0f, 0.5f, 0.0f}, true},
    {"close behind mid belt, same file", {0.0f, 0.5f, -1.5f}, false},
    {"close behind mid belt, next file", {2.25f, 0.5f, -1.0f}, false},
    {"level with that, two files over", {4.5f, 0.5f, -1.0f}, true},
    {"further behind, in the wider far gap", {0.0f, 0.5f, -4.0f}, false},
    {"well behind mid belt", {0.0f, 0.5f, -9.0f}, true},
    {"at the far end", {0.0f, 0.5f, -16.0f}, true},
    {"beside it, next file", {-2.25f, 0.5f, -16.5f}, false},
};

std::vector<Spot> Spots(const std::vector<size_t>& order) {
  std::vector<Spot> spots;
  for (size_t i : order) spots.push_back({.position = kBelt[i].position, .width = kWidth, .shown = false});
  return spots;
}

TEST(EarningsLabelThinning, ShowsTheLabelNearestTheDropOfEachCrowdAndKeepsThoseNearTheDrop) {
  std::vector<size_t> order(std::size(kBelt));
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The cars' order under their parent is the order they came in, not their place.
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "listed far end first" : "listed drop first");
    if (reversed) std::reverse(order.begin(), order.end());
    std::vector<Spot> spots = Spots(order);
    EarningsLabelThinning::Thin(spots, kDropZ, kLength);
    for (size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE(kBelt[order[i]].name);
      EXPECT_EQ(spots[i].shown, kBelt[order[i]].shown);
    }
  }
}

TEST(EarningsLabelThinning, ShortAmountsInNeighbouringFilesBothShowAndLongOnesMeet) {
  struct Case {
    const char* name;
    size_t characters;
    bool bothShown;
  };
  const Case cases[] = {{"two digits", 2, true}, {"three digits", 3, false}, {"1.25m", 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float width = EarningsLabelThinning::LabelWidth(c.characters, 0.9f);
    // Mid belt, the second a little behind the first in the next file.
    std::vector<Spot> spots = {{.position = {0.0f, 0.5f, 0.0f}, .width = width},
                               {.position = {2.25f, 0.5f, -1.0f}, .width = width, .shown = false}};
    EarningsLabelThinning::Thin(spots, kDropZ, kLength);
    EXPECT_TRUE(spots[0].shown);
    EXPECT_EQ(spots[1].shown, c.bothShown);
  }
}

TEST(EarningsLabelThinning, FarLabelsAreDrawnSmaller) {
  std::vector<Spot> spots = {{.position = {0.0f, 0.5f, 17.0f}},
                             {.position = {0.0f, 0.5f, 9.0f}},
                             {.position = {0.0f, 0.5f, 0.0f}},
                             {.position = {4.5f, 0.5f, -18.0f}}};
  EarningsLabelThinning::Thin(spots, kDropZ, kLength);
  EXPECT_FLOAT_EQ(spots[0].scale, 1.0f);  // the kept zone: full size
  EXPECT_FLOAT_EQ(spots[1].scale, 1.0f);
  EXPECT_GT(spots[2].scale, EarningsLabelThinning::kFarScale);
  EXPECT_LT(spots[2].scale, 1.0f);
  EXPECT_FLOAT_EQ(spots[3].scale, EarningsLabelThinning::kFarScale);
}

TEST(EarningsLabelThinning, ALabelThatShowsNeedsACloserCarToGoThanOneThatIsHiddenToCome) {
  // 4 behind a car at mid belt (Z = 0): nearer than the gap there (about 4.6), farther than
  // the share of it that makes a shown label go (about 3.7).
  struct Case {
    bool shownBefore;
    bool shownAfter;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.shownBefore ? "was shown" : "was hidden");
    std::vector<Spot> spots = {{.position = {0.0f, 0.5f, 0.0f}, .width = kWidth, .shown = true},
                               {.position = {0.0f, 0.5f, -4.0f}, .width = kWidth, .shown = c.shownBefore}};
    EarningsLabelThinning::Thin(spots, kDropZ, kLength);
    EXPECT_TRUE(spots[0].shown);
    EXPECT_EQ(spots[1].shown, c.shownAfter);
  }
}

// One belt's cars parent with the thinning and three labelled cars (no bodies: they stay put).
struct LabelledBelt {
  LabelledBelt() {
    test.Build([&](Scene& scene) {
      GameObject& parent = scene.CreateObject("CarsParent");
      auto& thinning = parent.AddComponent<EarningsLabelThinning>();
      thinning.dropZ = kDropZ;
      thinning.beltLength = kLength;
      const std::array<glm::vec3, 3> at = {glm::vec3{0.0f, 0.5f, 0.0f}, glm::vec3{0.0f, 0.5f, -1.5f},
                                           glm::vec3{0.0f, 0.5f, 15.0f}};
      for (size_t i = 0; i < at.size(); ++i) {
        GameObject& car = scene.CreateObject("Car" + std::to_string(i), &parent);
        car.GetTransform().localPosition = at[i];
        GameObject& label = scene.CreateObject("Label", &car);
        auto& earnings = car.AddComponent<CarEarnings>();
        earnings.earningsRenderingParent = &label;
        earnings.coinsAccumulatedText = &label.AddComponent<WorldText>();
        earnings.coinsAccumulatedText->size = 0.9f;
        cars[i] = &earnings;
      }
    });
  }
  float Alpha(size_t i) const { return cars[i]->coinsAccumulatedText->color.a; }

  test::TestEngine test;
  std::array<CarEarnings*, 3> cars{};
};

TEST(EarningsLabelThinning, FadesTheCrowdedLabelAndShowsItAgainWhenTheCarGetsClear) {
  LabelledBelt belt;
  for (CarEarnings* car : belt.cars) {
    car->accumulatedCoins = 250;
    car->UpdateAccumulatedCoins();  // no car model: adds nothing, writes the label
  }
  belt.test.Step(1);
  // Cars first looked at take their look at once.
  EXPECT_FLOAT_EQ(belt.Alpha(0), 1.0f);
  EXPECT_FLOAT_EQ(belt.Alpha(1), 0.0f);
  EXPECT_FLOAT_EQ(belt.Alpha(2), 1.0f);
  EXPECT_LT(belt.cars[1]->coinsAccumulatedText->size, 0.9f);  // past the kept zone: smaller
  EXPECT_FLOAT_EQ(belt.cars[2]->coinsAccumulatedText->size, 0.9f);

  // The crowded car drops back clear of the one ahead: within a tenth of a second the belt
  // sees it, and its label fades in over a quarter second instead of popping up.
  belt.cars[1]->GetTransform().localPosition.z = -9.0f;
  belt.test.Step(9);  // 0.15 s
  EXPECT_GT(belt.Alpha(1), 0.0f);
  EXPECT_LT(belt.Alpha(1), 1.0f);
  belt.test.Step(15);
  EXPECT_FLOAT_EQ(belt.Alpha(1), 1.0f);
  EXPECT_FLOAT_EQ(belt.Alpha(0), 1.0f);
  EXPECT_FLOAT_EQ(belt.Alpha(2), 1.0f);

  // Only the look changed: every counter and its text are as they were.
  for (CarEarnings* car : belt.cars) {
    EXPECT_EQ(car->GetAccumulatedEarnings(), 250);
    EXPECT_EQ(car->coinsAccumulatedText->GetText(), "250");
  }
}

TEST(EarningsLabelThinning, ACarBackFromThePoolFadesItsLabelInRatherThanFlashingItUp) {
  LabelledBelt belt;
  belt.test.Step(1);
  ASSERT_FLOAT_EQ(belt.Alpha(2), 1.0f);
  belt.cars[2]->OnSpawned();  // what the pool does when it hands the car out again
  EXPECT_FLOAT_EQ(belt.Alpha(2), 0.0f);
  belt.test.Step(30);
  EXPECT_FLOAT_EQ(belt.Alpha(2), 1.0f);
}

}  // namespace
}  // namespace bd
