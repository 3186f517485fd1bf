/*
 * Drives a pointer router through a headless engine: a test builds canvases, buttons and
 * colliders, feeds presses, moves and releases in screen pixels, then reads click counts, button
 * state and the router's own view of the press. The UI half covers which widget catches a press
 * and when a release still counts as a click. The world half adds a tagged camera and boxes, and
 * shows that the same press also travels along the camera's ray. Expected positions rest on a 1080
 * x 1920 canvas, where a centred widget sits around (540, 960).
 */
#include "engine/uikit/PointerRouter.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/CanvasGroup.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/Text.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// Inside the centred 200 x 100 widgets (440..640 x 910..1010) on a canvas at the reference
// resolution, a little off their centre.
constexpr glm::vec2 kOnWidget(560.0f, 970.0f);
// Also the centre of the second button in the drag-off test, which sits 660 below the canvas
// centre: 960 - 660 = 300.
constexpr glm::vec2 kOffWidget(540.0f, 300.0f);

// Ties a button to its click count. The click listener keeps a reference to this object, so it
// must stay alive and in place for as long as input is being fed.
struct ClickCounter {
  Button* button = nullptr;
  int clicks = 0;
};

// A headless engine with the router installed and a canvas to build widgets on.
class UiWorld {
 public:
  // The router is a reference and must be bound here, while the canvas needs a working scene and
  // so is made in the body.
  UiWorld() : router(PointerRouter::Install(t.engine())) { canvas = &MakeCanvas("Canvas", 0); }

  Canvas& MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject& object = t.scene().CreateObject(name);
    Canvas& made = object.AddComponent<Canvas>();
    made.sortingOrder = sortingOrder;
    object.AddComponent<RectTransform>();
    return made;
  }
  // A centred 200 x 100 widget with an image, under `parent` (the first canvas by default).
  GameObject& MakeWidget(const std::string& name, GameObject* parent = nullptr) {
    // The fallback parent is read through `canvas`, so the first canvas has to exist before a
    // widget is made without a parent. Siblings stack in creation order, the later one on top.
    GameObject& object = t.scene().CreateObject(name, parent != nullptr ? parent : &canvas->GetGameObject());
    object.AddComponent<RectTransform>().sizeDelta = glm::vec2(200.0f, 100.0f);
    object.AddComponent<Image>();
    return object;
  }
  GameObject& MakeButton(ClickCounter& counter, const std::string& name, GameObject* parent = nullptr) {
    GameObject& object = MakeWidget(name, parent);
    counter.button = &object.AddComponent<Button>();
    // Captures the counter by reference, so the count shows up in the test's own variable.
    counter.button->onClick.Add([&counter] { ++counter.clicks; });
    return object;
  }

  // Must stay declared above `router`: members are initialised in declaration order, and the
  // router is installed into this engine.
  test::TestEngine t;
  PointerRouter& router;
  Canvas* canvas = nullptr;
};

// Inheriting the world lets test bodies use its members directly. The table test below builds its
// own UiWorld for each case instead, which is why it is a plain TEST under another suite name.
class PointerRouterTest : public ::testing::Test, protected UiWorld {};

TEST_F(PointerRouterTest, ShowsTheButtonPressedWhileHeldAndClicksOnReleaseOverIt) {
  ClickCounter ok;
  MakeButton(ok, "Ok");
  EXPECT_EQ(&PointerRouter::Install(t.engine()), &router) << "one router per engine";

  t.Press(kOnWidget);
  EXPECT_EQ(ok.button->State(), ButtonState::Pressed);
  EXPECT_EQ(router.PressedButton(), ok.button);
  EXPECT_TRUE(router.IsOverUi());
  t.Step(3);  // holding does nothing more
  EXPECT_EQ(ok.clicks, 0);

  // Five units inside the right and top edges of 440..640 x 910..1010, and 75 across and 35 up
  // from the press: without a scroll view, travel within the button does not cancel the click.
  t.Release({635.0f, 1005.0f});  // anywhere on the button
  EXPECT_EQ(ok.clicks, 1);
  EXPECT_EQ(ok.button->State(), ButtonState::Normal);
  EXPECT_EQ(router.PressedButton(), nullptr);
  t.Step(3);
  EXPECT_EQ(ok.clicks, 1);

  // Down and up fed within one frame still make a click; a press beside it is not on the UI.
  t->GetInput().FeedPointerDown(kOnWidget);
  t->GetInput().FeedPointerUp(kOnWidget);
  // A single step has to handle both events, so the press must not be lost because the pointer is
  // already up when the frame runs.
  t.Step();
  EXPECT_EQ(ok.clicks, 2);
  t.Tap(kOffWidget);
  EXPECT_FALSE(router.IsOverUi());
  EXPECT_EQ(ok.clicks, 2);
}

TEST_F(PointerRouterTest, CancelsTheClickWhenThePointerDragsOff) {
  ClickCounter ok;
  MakeButton(ok, "Ok");
  t.Press(kOnWidget);
  t.MoveTo(kOffWidget);
  // Checked before any release: leaving the button ends the press at once, in its look as well as
  // in the router.
  EXPECT_EQ(ok.button->State(), ButtonState::Normal);
  EXPECT_EQ(router.PressedButton(), nullptr);
  t.MoveTo(kOnWidget);  // coming back does not revive the press
  t.Release(kOnWidget);
  EXPECT_EQ(ok.clicks, 0);

  // Nor does a release over a different button click either of them.
  ClickCounter other;
  // Centred at (540, 300), it covers 440..640 x 250..350 and so lies right under kOffWidget.
  MakeButton(other, "Other").GetComponent<RectTransform>()->anchoredPosition = glm::vec2(0.0f, -660.0f);
  t.Press(kOnWidget);
  // No move is fed between press and release, so the release position itself has to be compared
  // with the pressed button.
  t.Release(kOffWidget);
  EXPECT_EQ(ok.clicks, 0);
  EXPECT_EQ(other.clicks, 0);
}

// One way to alter the upper of two overlapping buttons, with the clicks expected from a single
// tap. Counts of 0 and 0 mean the press was swallowed on top; 0 and 1 mean it fell through to the
// button below.
struct StackCase {
  const char* name;
  std::function<void(UiWorld& ui, GameObject& above)> change;
  int aboveClicks;
  int belowClicks;
};

// Both buttons fill the same rect, so only the change decides who gets the tap. The scaling case
// relies on kOnWidget being off centre: at 0.05 the upper button shrinks to 10 x 5 around (540,
// 960), which leaves (560, 970) uncovered although its unscaled rect still holds it.
TEST(PointerRouter, GivesThePressToTheTopMostWidgetThatCatchesTouches) {
  const StackCase cases[] = {
      {"the later sibling is on top", [](UiWorld&, GameObject&) {}, 1, 0},
      {"a button that cannot be used swallows it",
       [](UiWorld&, GameObject& above) { above.GetComponent<Button>()->SetInteractable(false); }, 0, 0},
      {"a closed group swallows it",
       [](UiWorld&, GameObject& above) { above.AddComponent<CanvasGroup>().interactable = false; }, 0, 0},
      {"a group that lets touches through",
       [](UiWorld&, GameObject& above) { above.AddComponent<CanvasGroup>().blocksRaycasts = false; }, 0, 1},
      {"a group above the parent lets touches through",
       [](UiWorld& ui, GameObject& above) {
         // The stretched panel takes the canvas's own rect, so the button keeps its place after
         // moving under it. Only the group's setting, now two levels above the image, can let the
         // tap through.
         GameObject& panel = ui.t.scene().CreateObject("Panel", &ui.canvas->GetGameObject());
         panel.AddComponent<RectTransform>().StretchToParent();
         panel.AddComponent<CanvasGroup>().blocksRaycasts = false;
         above.GetTransform().SetParent(&panel.GetTransform(), false);
       },
       0, 1},
      {"an image that is no raycast target",
       [](UiWorld&, GameObject& above) { above.GetComponent<Image>()->raycastTarget = false; }, 0, 1},
      {"a disabled image",
       [](UiWorld&, GameObject& above) { above.GetComponent<Image>()->SetEnabled(false); }, 0, 1},
      {"a disabled button lets its image swallow it",
       [](UiWorld&, GameObject& above) { above.GetComponent<Button>()->SetEnabled(false); }, 0, 0},
      {"an inactive button", [](UiWorld&, GameObject& above) { above.SetActive(false); }, 0, 1},
      {"a button scaled away from the press",
       [](UiWorld&, GameObject& above) { above.GetTransform().localScale = glm::vec3(0.05f); }, 0, 1},
      {"a catching label on the button presses the button",
       [](UiWorld& ui, GameObject& above) {
         // The label is a child of the button and lies over it, so it is what the press hits. The
         // click then has to be found by going up from the label to the button.
         GameObject& label = ui.t.scene().CreateObject("Label", &above);
         label.AddComponent<RectTransform>().StretchToParent();
         label.AddComponent<Text>().raycastTarget = true;
       },
       1, 0},
      {"a panel on top without a button swallows it",
       [](UiWorld& ui, GameObject&) { ui.MakeWidget("Panel"); }, 0, 0},
      {"a plain image on top lets it through",
       [](UiWorld& ui, GameObject&) { ui.MakeWidget("Decor").GetComponent<Image>()->raycastTarget = false; },
       1, 0},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world per case keeps one change, such as an added group or panel, from reaching the
    // next.
    UiWorld ui;
    ClickCounter below;
    ClickCounter above;
    ui.MakeButton(below, "Below");
    // The upper button is made after the lower one, which puts it on top, and is complete before
    // the change runs on it.
    c.change(ui, ui.MakeButton(above, "Above"));
    ui.t.Tap(kOnWidget);
    EXPECT_EQ(above.clicks, c.aboveClicks);
    EXPECT_EQ(below.clicks, c.belowClicks);
    // Holds in every case: if the upper button lets the press through, the lower one catches it.
    EXPECT_TRUE(ui.router.IsOverUi());
  }
}

// The buttons overlap exactly, so order alone picks the winner. Orders run 0, 5, 0 for main,
// overlay and HUD, then 0, -1, 0, then 0, -1, -2, and the winner goes from overlay to HUD to main.
TEST_F(PointerRouterTest, WalksCanvasesFromTheHighestSortingOrder) {
  Canvas& overlay = MakeCanvas("Overlay", 5);
  Canvas& hud = MakeCanvas("Hud", 0);
  ClickCounter onMain;
  ClickCounter onOverlay;
  ClickCounter onHud;
  MakeButton(onMain, "Main");
  MakeButton(onOverlay, "OverlayButton", &overlay.GetGameObject());
  MakeButton(onHud, "HudButton", &hud.GetGameObject());

  t.Tap(kOnWidget);
  EXPECT_EQ(onOverlay.clicks, 1) << "the highest order is on top";
  // Changed between taps with nothing rebuilt, so the order must be looked up when a press
  // arrives.
  overlay.sortingOrder = -1;
  t.Tap(kOnWidget);
  EXPECT_EQ(onHud.clicks, 1) << "at equal order the canvas made later is on top";
  hud.sortingOrder = -2;
  t.Tap(kOnWidget);
  EXPECT_EQ(onMain.clicks, 1);
  // One click each from the first two taps; the third reached neither.
  EXPECT_EQ(onOverlay.clicks + onHud.clicks, 2);
}

TEST_F(PointerRouterTest, ConvertsScreenPixelsToCanvasUnits) {
  ClickCounter ok;
  MakeButton(ok, "Ok");                     // canvas 440..640 x 910..1010
  canvas->SetScreenSize({540.0f, 960.0f});  // half size: screen 220..320 x 455..505
  // Doubled into canvas units this is (460, 1000), inside the button. Taken as canvas units
  // without conversion, x 230 would miss its left edge at 440.
  t.Tap({230.0f, 500.0f});
  EXPECT_EQ(ok.clicks, 1);
  t.Tap(kOnWidget);  // canvas (1080, 1920): off the button now
  EXPECT_EQ(ok.clicks, 1);
}

// Counts the presses that reach its object.
class PressProbe : public Component {
 public:
  void OnPointerDown() override { ++presses; }
  int presses = 0;
};

// A main camera at the origin looking along +Z (portrait 1080 x 1920) and boxes ahead of it.
class PointerRouterWorldTest : public PointerRouterTest {
 protected:
  PointerRouterWorldTest() {
    GameObject& eye = t.scene().CreateObject("Camera");
    // The tag is what makes this the camera for world presses; the last test removes it to switch
    // them off.
    eye.tag = Camera::kMainCameraTag;
    camera = &eye.AddComponent<Camera>();
  }
  // The collider is 2 units wide on each axis, so it reaches 1 unit either side of `at`: a box at
  // depth 20 has its front face at 19.
  PressProbe& MakeBox(const std::string& name, const glm::vec3& at, int layer = 0) {
    GameObject& box = t.scene().CreateObject(name);
    box.layer = layer;
    box.GetTransform().localPosition = at;
    box.AddComponent<BoxCollider>().size = glm::vec3(2.0f);
    return box.AddComponent<PressProbe>();
  }

  Camera* camera = nullptr;
  // The middle of the 1080 x 1920 screen, where the camera ray runs straight down +Z.
  static constexpr glm::vec2 kCentre{540.0f, 960.0f};
};

// Near and Far both lie on the centre ray, with front faces at 19 and 29, so the nearer must win.
// Aside spans x 7..9 and is missed by it.
TEST_F(PointerRouterWorldTest, PressesTheFirstColliderOnTheCameraRay) {
  PressProbe& near = MakeBox("Near", {0.0f, 0.0f, 20.0f});
  PressProbe& far = MakeBox("Far", {0.0f, 0.0f, 30.0f});
  PressProbe& aside = MakeBox("Aside", {8.0f, 0.0f, 20.0f});
  PressProbe& second = near.GetGameObject().AddComponent<PressProbe>();

  t.Tap(kCentre);
  EXPECT_EQ(near.presses, 1);
  EXPECT_EQ(second.presses, 1) << "every component of the object hears the press";
  EXPECT_EQ(far.presses, 0);
  EXPECT_EQ(aside.presses, 0);
  t.Step(3);  // holding or not, a press counts once
  EXPECT_EQ(near.presses, 1);

  // Aim at the box off to the side: screen x for world x 8 at depth 20.
  const glm::vec3 onAside = camera->WorldToScreenPoint({8.0f, 0.0f, 19.0f});
  // The projected point lies on Aside's front face, 20 - 1 = 19, so the ray back through that
  // pixel meets the box.
  t.Tap({onAside.x, onAside.y});
  EXPECT_EQ(aside.presses, 1);

  second.SetEnabled(false);
  t->GetTime().SetTimeScale(0.0f);  // no physics step runs from now on
  // Lifts Near off the centre ray, leaving Far as the first hit. With time stopped, the ray test
  // has to pick up the new transform itself.
  near.GetGameObject().GetTransform().localPosition.y = 100.0f;
  t.Tap(kCentre);
  EXPECT_EQ(far.presses, 1) << "a collider moved since the last physics step is seen where it is now";
  EXPECT_EQ(second.presses, 1);
}

TEST_F(PointerRouterWorldTest, SkipsRayIgnoringLayersAndReachesTheWorldUnderTheUi) {
  // Its front face at 9 is closer than Belt's at 19, so it would take the press if its layer were
  // not skipped.
  PressProbe& ghost = MakeBox("Ghost", {0.0f, 0.0f, 10.0f}, kIgnoreRaycastLayer);
  PressProbe& belt = MakeBox("Belt", {0.0f, 0.0f, 20.0f});
  ClickCounter ok;
  MakeButton(ok, "Ok").GetComponent<RectTransform>()->sizeDelta = glm::vec2(400.0f);

  t.Tap(kCentre);
  EXPECT_EQ(ok.clicks, 1);
  EXPECT_TRUE(router.IsOverUi());
  EXPECT_EQ(belt.presses, 1) << "the world hears a press whether or not the UI took it";
  EXPECT_EQ(ghost.presses, 0);

  // The ray ends at the far plane: Belt starts at 19, beyond 15, while Ghost is within reach but
  // still ignored.
  camera->farClipPlane = 15.0f;  // the belt is out of reach
  t.Tap(kCentre);
  EXPECT_EQ(belt.presses, 1);
  camera->farClipPlane = 1000.0f;
  camera->GetGameObject().tag = "Untagged";  // no main camera, no world press
  t.Tap(kCentre);
  EXPECT_EQ(belt.presses, 1);
  // One click for each of the three taps: the UI depends on neither the far plane nor the camera
  // tag.
  EXPECT_EQ(ok.clicks, 3);
}

}  // namespace
}  // namespace bd
