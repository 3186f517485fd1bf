/*
 * Builds small widget trees in a test engine and checks the numbers and events the UI components
 * produce: placed rectangles, canvas scale, group alpha, clicks and slider changes. The layout,
 * group, button and slider tests share one fixture, whose canvas measures 1080 x 1920 units, so
 * the expected corners can be worked out by hand. GoogleTest constructs that fixture anew for each
 * test, while the cases looped inside one test add their widgets to the same scene. Two tests do
 * without it: the canvas scaling one makes its own engine, and the signal one needs no engine at
 * all.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Signal.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Slider.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Corners are compared within a thousandth of a unit, since anchors, pivots and scales go through
// float arithmetic.
void ExpectRect(const Rect& actual, glm::vec2 min, glm::vec2 max) {
  EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
  EXPECT_NEAR(actual.max.x, max.x, 1e-3f);
  EXPECT_NEAR(actual.max.y, max.y, 1e-3f);
}

// A canvas at the reference resolution with widgets built under it.
class UiFixture : public ::testing::Test {
 protected:
  // Runs after `engine` is constructed, because members initialise in declaration order;
  // `canvasObject` is a reference into that engine's scene.
  UiFixture() : canvasObject(engine.scene().CreateObject("Canvas")) {
    canvas = &canvasObject.AddComponent<Canvas>();
    canvasObject.AddComponent<RectTransform>();
  }
  // With no parent given, the widget goes directly under the canvas. Names may repeat between loop
  // cases, so the tests hold on to the returned references rather than looking objects up by name.
  GameObject& MakeWidget(const std::string& name, GameObject* parent = nullptr) {
    return engine.scene().CreateObject(name, parent != nullptr ? parent : &canvasObject);
  }

  // Must stay declared above `canvasObject`, whose initialiser calls `engine.scene()`.
  test::TestEngine engine;
  GameObject& canvasObject;
  Canvas* canvas = nullptr;
};

// The first five vectors are copied into the RectTransform; `min` and `max` are the canvas corners
// expected from them. The tables fill the fields by position, so their order matters.
struct RectCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  glm::vec2 min, max;
};

using RectTransformTest = UiFixture;

// The size is the anchor box plus `sizeDelta`, and the pivot point lands at its place in the
// anchor box plus `anchoredPosition`. For the stretched top bar, the anchors give 1080 x 0 at y
// 1920, so the size is 1080 x 200; the pivot is on the top edge, at 1920 - 50 = 1870, which puts
// the bottom at 1670.
TEST_F(RectTransformTest, PlacesTheRectFromAnchorsPivotAndSize) {
  const RectCase cases[] = {
      {"centred point",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {440, 910},
       {640, 1010}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {970, 1810}, {1070, 1910}},
      {"pivot at the bottom edge",
       {0.5f, 0},
       {0.5f, 0},
       {0.5f, 0},
       {0, 100},
       {300, 150},
       {390, 100},
       {690, 250}},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20}, {1060, 1900}},
      {"stretched top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -50}, {0, 200}, {0, 1670}, {1080, 1870}},
      {"off-centre pivot in a stretch", {0, 0}, {1, 0.5f}, {0, 0}, {30, 0}, {-60, 0}, {30, 0}, {1050, 960}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& rect = MakeWidget(c.name).AddComponent<RectTransform>();
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.anchoredPosition = c.anchoredPosition;
    rect.sizeDelta = c.sizeDelta;
    ExpectRect(rect.GetRect(), c.min, c.max);
    EXPECT_NEAR(rect.RectWidth(), c.max.x - c.min.x, 1e-3f);
    EXPECT_NEAR(rect.RectHeight(), c.max.y - c.min.y, 1e-3f);
  }
}

// The panel covers 100..500 by 200..500. Anchors at a quarter and three quarters give the child x
// from 100 + 0.25 * 400 = 200 to 400, and y from 200 + 0.25 * 300 = 275 to 425.
TEST_F(RectTransformTest, LaysOutInsideTheNearestAncestorRect) {
  auto& panel = MakeWidget("panel").AddComponent<RectTransform>();
  panel.anchorMin = panel.anchorMax = panel.pivot = glm::vec2(0.0f);
  panel.anchoredPosition = glm::vec2(100.0f, 200.0f);
  panel.sizeDelta = glm::vec2(400.0f, 300.0f);
  // A plain object between the two rects does not count as a layout level.
  GameObject& group = MakeWidget("group", &panel.GetGameObject());
  auto& child = MakeWidget("child", &group).AddComponent<RectTransform>();
  child.anchorMin = glm::vec2(0.25f);
  child.anchorMax = glm::vec2(0.75f);
  // A zero delta makes the child's rect equal to its anchor box, so the expected corners depend on
  // the panel alone.
  child.sizeDelta = glm::vec2(0.0f);

  ExpectRect(child.GetRect(), {200, 275}, {400, 425});
  panel.anchoredPosition.x = 0.0f;  // children follow their parent at once
  ExpectRect(child.GetRect(), {100, 275}, {300, 425});
}

// Matching by width gives a scale of 540 / 1080 = 0.5, so the canvas becomes 1200 / 0.5 = 2400
// units tall and the stretched backdrop grows with it. The same factor turns screen y 600 into
// canvas y 1200.
TEST_F(RectTransformTest, FollowsTheCanvasWhenTheScreenChanges) {
  auto& full = MakeWidget("backdrop").AddComponent<RectTransform>();
  full.StretchToParent();
  canvas->matchWidthOrHeight = 0.0f;
  canvas->SetScreenSize({540.0f, 1200.0f});  // a taller phone, half the width
  ExpectRect(full.GetRect(), {0, 0}, {1080, 2400});
  EXPECT_NEAR(canvas->ScreenToCanvas({270.0f, 600.0f}).y, 1200.0f, 1e-3f);
}

TEST_F(RectTransformTest, HitsTheScaledRectAsDrawn) {
  // Anchors and pivot are left at their defaults, and the expected corners rely on these centring
  // the button at (540, 960).
  auto& button = MakeWidget("button").AddComponent<RectTransform>();
  button.sizeDelta = glm::vec2(200.0f, 100.0f);  // 440..640 x 910..1010
  const glm::vec2 justOutside(645.0f, 960.0f);
  EXPECT_FALSE(button.ContainsCanvasPoint(justOutside));
  EXPECT_TRUE(button.ContainsCanvasPoint({440.0f, 910.0f}));  // edges count

  // 200 x 100 becomes 220 x 110 about (540, 960), so the right edge moves from 640 to 650 and
  // takes in the point at 645.
  button.GetTransform().localScale = glm::vec3(1.1f);  // a pulse grows it about its pivot
  ExpectRect(button.GetDrawnRect(), {430, 905}, {650, 1015});
  EXPECT_TRUE(button.ContainsCanvasPoint(justOutside));
  ExpectRect(button.GetRect(), {440, 910}, {640, 1010});  // layout is not scaled

  // A scaled parent scales its children about the parent's pivot.
  button.GetTransform().localScale = glm::vec3(1.0f);
  auto& label = MakeWidget("label", &button.GetGameObject()).AddComponent<RectTransform>();
  label.StretchToParent();
  // The label fills the button, so halving the button leaves it 100 x 50 around the same centre:
  // 490..590 by 935..985.
  button.GetTransform().localScale = glm::vec3(0.5f);
  ExpectRect(label.GetDrawnRect(), {490, 935}, {590, 985});
}

// `match` weighs the two ratios: 0 follows the width, 1 the height, and values between blend them.
struct ScaleCase {
  glm::vec2 screen;
  float match;
  float scale;
};

// At 1080 x 2400 the width ratio is 1 and the height ratio 2400 / 1920 = 1.25, so a match of 0
// gives 1, a match of 1 gives 1.25, and 0.5 gives about 1.118.
TEST(Canvas, ScalesTheReferenceResolutionToTheScreen) {
  const ScaleCase cases[] = {
      {{1080, 1920}, 0.5f, 1.0f},
      {{540, 960}, 0.5f, 0.5f},
      {{1080, 2400}, 0.0f, 1.0f},
      {{1080, 2400}, 1.0f, 1.25f},
      {{1080, 2400}, 0.5f, std::sqrt(1.25f)},  // geometric mean of the two ratios
      {{1440, 1920}, 0.5f, std::sqrt(1440.0f / 1080.0f)},
  };
  test::TestEngine engine;
  auto& canvas = engine.scene().CreateObject("Canvas").AddComponent<Canvas>();
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    canvas.SetScreenSize(c.screen);
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
  }

  // The capture has to exist before the call that logs. A size with a zero side is refused and the
  // previous one kept, so the size expected below is that of the last table row; a row added at
  // the end changes it.
  LogCapture log;
  canvas.SetScreenSize({0.0f, 100.0f});
  EXPECT_EQ(canvas.ScreenSize(), glm::vec2(1440, 1920));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "UI: screen size"));
}

// Inputs come first, then the three expected results. There is no input for the inner group's
// `blocksRaycasts`, which keeps its default; the row that ignores parents expects true from it.
struct GroupCase {
  const char* name;
  float outerAlpha;
  bool outerInteractable;
  bool outerBlocks;
  float innerAlpha;
  bool innerInteractable;
  bool innerIgnoresParents;
  bool innerEnabled;
  float alpha;
  bool interactable;
  bool blocks;
};

using CanvasGroupTest = UiFixture;

// The widget has no group of its own, so each result comes from walking up through its ancestors.
// Alphas multiply, as in 0.5 * 0.4 = 0.2, while one closed group is enough to close the widget.
TEST_F(CanvasGroupTest, CombinesEveryGroupAboveAWidget) {
  const GroupCase cases[] = {
      {"both open", 1.0f, true, true, 1.0f, true, false, true, 1.0f, true, true},
      {"alphas multiply", 0.5f, true, true, 0.4f, true, false, true, 0.2f, true, true},
      {"a closed outer group closes the inner", 1.0f, false, true, 1.0f, true, false, true, 1.0f, false,
       true},
      {"a closed inner group", 1.0f, true, true, 1.0f, false, false, true, 1.0f, false, true},
      {"outer lets touches through", 1.0f, true, false, 1.0f, true, false, true, 1.0f, true, false},
      {"ignoring parents cuts them off", 0.5f, false, false, 0.4f, true, true, true, 0.4f, true, true},
      {"a disabled group takes no part", 0.5f, true, true, 0.0f, false, false, false, 0.5f, true, true},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& outer = MakeWidget("outer");
    GameObject& inner = MakeWidget("inner", &outer);
    GameObject& widget = MakeWidget("widget", &inner);
    auto& outerGroup = outer.AddComponent<CanvasGroup>();
    outerGroup.alpha = c.outerAlpha;
    outerGroup.interactable = c.outerInteractable;
    outerGroup.blocksRaycasts = c.outerBlocks;
    auto& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.alpha = c.innerAlpha;
    innerGroup.interactable = c.innerInteractable;
    innerGroup.ignoreParentGroups = c.innerIgnoresParents;
    // In the last row the inner group has alpha 0 and is not interactable, yet the result stays
    // 0.5 and usable, because disabling it removes it from the walk.
    innerGroup.SetEnabled(c.innerEnabled);

    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(widget), c.alpha, 1e-6f);
    EXPECT_EQ(CanvasGroup::IsInteractable(widget), c.interactable);
    EXPECT_EQ(CanvasGroup::BlocksRaycasts(widget), c.blocks);
  }
}

using ButtonTest = UiFixture;

TEST_F(ButtonTest, ClicksOnlyWhileInteractable) {
  struct Case {
    const char* name;
    bool usable;
    // Applied after the listener is added, so each case starts from a working button and changes a
    // single condition.
    std::function<void(Button&, GameObject& parent)> spoil;
  };
  const Case cases[] = {
      {"usable", true, [](Button&, GameObject&) {}},
      {"own flag off", false, [](Button& b, GameObject&) { b.SetInteractable(false); }},
      {"component disabled", false, [](Button& b, GameObject&) { b.SetEnabled(false); }},
      {"object inactive", false, [](Button& b, GameObject&) { b.GetGameObject().SetActive(false); }},
      {"parent inactive", false, [](Button&, GameObject& p) { p.SetActive(false); }},
      {"parent group closed", false,
       [](Button&, GameObject& p) { p.AddComponent<CanvasGroup>().interactable = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = MakeWidget("panel");
    auto& button = MakeWidget("button", &parent).AddComponent<Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    c.spoil(button, parent);

    const bool usable = c.usable;
    EXPECT_EQ(button.IsInteractable(), usable);
    // `Click` returns whether the click went through, and the count confirms that a refused click
    // reaches no listener.
    EXPECT_EQ(button.Click(), usable);
    EXPECT_EQ(clicks, usable ? 1 : 0);
    // Disabled takes precedence over pressed: the press is set in each case, but shows in the
    // state only if the button is usable.
    button.SetPressedInternal(true);
    EXPECT_EQ(button.State(), usable ? ButtonState::Pressed : ButtonState::Disabled);
  }
}

TEST_F(ButtonTest, ForgetsClearedListeners) {
  auto& button = MakeWidget("button").AddComponent<Button>();
  std::vector<std::string> calls;
  button.onClick.Add([&] { calls.push_back("first"); });
  // The token returned by `Add` is what later removes this one listener and leaves the first in
  // place.
  const auto second = button.onClick.Add([&] { calls.push_back("second"); });
  button.Click();
  EXPECT_TRUE(button.onClick.Remove(second));
  button.Click();
  button.onClick.RemoveAll();
  button.onClick.Add([&] { calls.push_back("third"); });
  button.Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first", "third"}));
}

// The first `Invoke` runs a listener that empties the list, itself included, and adds a new one.
// The second original listener is gone before its turn, and the newcomer waits for the next call,
// so the arguments recorded are 1 and then 2.
TEST(Signal, StaysSafeWhenAListenerChangesTheListDuringInvoke) {
  Signal<int> signal;
  std::vector<std::string> calls;
  signal.Add([&](int n) {
    calls.push_back("clear " + std::to_string(n));
    signal.RemoveAll();
    signal.Add([&](int m) { calls.push_back("added " + std::to_string(m)); });
  });
  signal.Add([&](int) { calls.push_back("removed before its turn"); });

  signal.Invoke(1);
  signal.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear 1", "added 2"}));

  // A listener that removes itself runs to its end and is gone the next time.
  Signal<> once;
  int runs = 0;
  // Declared before `Add` so that the lambda can capture it by reference; it is read during
  // `Invoke`, when the assignment has already been made.
  Signal<>::Token token = 0;
  token = once.Add([&] {
    once.Remove(token);
    ++runs;
  });
  once.Invoke();
  once.Invoke();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(once.Empty());
}

using SliderTest = UiFixture;

// The fill's right anchor follows the normalised value, so 0.35 of the default 0..1 range puts it
// at 0.35. Of the four values set first, 1.5 clamps to 1, the repeated 1 is silent and -2 clamps
// to 0, which leaves three events.
TEST_F(SliderTest, ClampsItsValueAndReportsEachChange) {
  GameObject& bar = MakeWidget("bar");
  auto& fill = MakeWidget("fill", &bar).AddComponent<RectTransform>();
  auto& slider = bar.AddComponent<Slider>();
  slider.fillRect = &fill;
  std::vector<float> changes;
  slider.onValueChanged.Add([&](float v) { changes.push_back(v); });

  slider.SetValue(0.35f);
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.35f);
  slider.SetValue(1.5f);
  slider.SetValue(1.0f);  // unchanged: no event
  slider.SetValue(-2.0f);
  EXPECT_EQ(changes, (std::vector<float>{0.35f, 1.0f, 0.0f}));
  EXPECT_EQ(fill.anchorMax.x, 0.0f);

  LogCapture log;
  // Clamping cannot bring NaN into range, since comparisons with it are false. The slider keeps
  // its last value, 0, and logs a warning that names its object.
  slider.SetValue(std::nanf(""));
  EXPECT_EQ(slider.Value(), 0.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "UI: slider 'bar'"));

  // Starts a fresh record: the silent set and the widened range add nothing to it. Rounding 0.5
  // reports 1, setting 3.6 reports 4, and narrowing the range to 0..2 reports 2.
  changes.clear();
  slider.SetValueWithoutNotify(0.5f);
  slider.SetRange(0.0f, 10.0f);  // the value stays 0.5, now a twentieth of the range
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.05f);
  slider.SetWholeNumbers(true);  // 0.5 rounds to the nearest whole number
  slider.SetValue(3.6f);
  slider.SetRange(0.0f, 2.0f);  // shrinking the range pulls the value in
  EXPECT_EQ(changes, (std::vector<float>{1.0f, 4.0f, 2.0f}));
  EXPECT_EQ(slider.NormalizedValue(), 1.0f);
}

}  // namespace
}  // namespace bd
