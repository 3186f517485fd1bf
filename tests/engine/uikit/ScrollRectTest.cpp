/*
 * Exercises a scrolling list by feeding pointer input to a headless engine and stepping its
 * frames. The router decides whether a press on a row stays a click or turns into a drag, and the
 * scroll view then moves its content, stretches past the ends, glides and springs back. Offsets
 * count upward from 0 at the top, so moving the finger up raises them. Rows get their places from
 * a layout pass, which is why the fixture runs one frame before a test starts.
 */
#include "engine/uikit/ScrollRect.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Button.h"
#include "engine/uikit/Canvas.h"
#include "engine/uikit/Image.h"
#include "engine/uikit/PointerRouter.h"
#include "engine/uikit/RectMask2D.h"
#include "engine/uikit/RectTransform.h"
#include "engine/uikit/VerticalLayoutGroup.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// The viewport: 600 x 400 canvas units centred on the reference canvas (screen = canvas
// units here), so it spans y 760..1160. Ten rows of 100 make the content 1000 tall, so the
// list scrolls 600 and row i starts in view at y 1160 - 100 i.
constexpr float kViewTop = 1160.0f;
constexpr float kViewBottom = 760.0f;
constexpr float kRowHeight = 100.0f;
constexpr int kRows = 10;
// 10 * 100 - (1160 - 760) = 600.
constexpr float kMaxOffset = kRows * kRowHeight - (kViewTop - kViewBottom);

// A headless list of ten buttons in a masked scroll view, each counting its clicks.
class ScrollRectTest : public ::testing::Test {
 protected:
  // Builds viewport, content, rows and scroll bar in one go, then steps once. Tests reach the
  // router by calling Install again, which hands back the one already in the engine.
  void SetUp() override {
    PointerRouter::Install(t.engine());
    t.Build([&](Scene& scene) {
      GameObject& canvas = scene.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      GameObject& viewport = scene.CreateObject("Viewport", &canvas);
      viewport.AddComponent<RectTransform>().sizeDelta = glm::vec2(600.0f, 400.0f);
      viewport.AddComponent<Image>().color = glm::vec4(0.0f);  // catches drags between rows
      viewport.AddComponent<RectMask2D>();
      scroll = &viewport.AddComponent<ScrollRect>();

      GameObject& content = scene.CreateObject("Content", &viewport);
      auto& contentRect = content.AddComponent<RectTransform>();
      // Pinned to the viewport's top edge across its full width, with the pivot on that edge, so
      // the content grows downward as the layout sets its height. The zero size means 600 wide
      // and, until then, no height.
      contentRect.anchorMin = glm::vec2(0.0f, 1.0f);
      contentRect.anchorMax = glm::vec2(1.0f, 1.0f);
      contentRect.pivot = glm::vec2(0.5f, 1.0f);
      contentRect.sizeDelta = glm::vec2(0.0f);
      content.AddComponent<VerticalLayoutGroup>();
      scroll->content = &contentRect;
      for (int i = 0; i < kRows; ++i) {
        GameObject& row = scene.CreateObject("Row" + std::to_string(i), &content);
        row.AddComponent<RectTransform>().sizeDelta = glm::vec2(0.0f, kRowHeight);
        row.AddComponent<Image>();
        Button& button = row.AddComponent<Button>();
        // `i` is captured by value, as the loop variable is gone by the time a click arrives.
        button.onClick.Add([this, i] { ++clicks[static_cast<size_t>(i)]; });
      }

      GameObject& track = scene.CreateObject("Track", &viewport);
      auto& trackRect = track.AddComponent<RectTransform>();
      // A strip 10 wide at the viewport's right edge and as tall as the viewport, so the handle
      // has 400 units to move in.
      trackRect.anchorMin = glm::vec2(1.0f, 0.0f);
      trackRect.anchorMax = glm::vec2(1.0f, 1.0f);
      trackRect.sizeDelta = glm::vec2(10.0f, 0.0f);
      GameObject& handle = scene.CreateObject("Handle", &track);
      scroll->scrollbarHandle = &handle.AddComponent<RectTransform>();
    });
    t.Step();  // lays the rows out
  }

  // The screen point of row `i`'s centre while the list is at offset `offset`.
  static glm::vec2 RowCentre(int i, float offset = 0.0f) {
    // Row 1 at offset 0 gives 1160 - 150 = 1010; row 5 at offset 500 gives 1160 - 550 + 500 =
    // 1110.
    return {540.0f, kViewTop - kRowHeight * (static_cast<float>(i) + 0.5f) + offset};
  }
  // Presses at `from` and moves up by `rise` in `steps` frames, then lets go.
  void Drag(glm::vec2 from, float rise, int steps = 5) {
    t.Press(from);
    // Even steps give a steady speed: a rise of 200 in 4 steps moves 50 a frame. The last move
    // already reaches the end point, so the release adds no travel.
    for (int s = 1; s <= steps; ++s) t.MoveTo(from + glm::vec2(0.0f, rise * static_cast<float>(s) / steps));
    t.Release(from + glm::vec2(0.0f, rise));
  }
  int TotalClicks() const {
    int total = 0;
    for (int c : clicks) total += c;
    return total;
  }

  test::TestEngine t;
  ScrollRect* scroll = nullptr;
  // Written with parentheses to get ten zeros; a braced list would hold just the two values.
  std::vector<int> clicks = std::vector<int>(kRows, 0);
};

TEST_F(ScrollRectTest, StacksTheRowsAndScrollsAsFarAsTheContentReaches) {
  EXPECT_FLOAT_EQ(scroll->content->RectHeight(), kRows * kRowHeight);
  EXPECT_FLOAT_EQ(scroll->MaxScrollOffset(), kMaxOffset);
  const Rect row3 = t.scene().Find("Row3")->GetComponent<RectTransform>()->GetRect();
  EXPECT_FLOAT_EQ(row3.max.y, kViewTop - 3 * kRowHeight);
  EXPECT_FLOAT_EQ(row3.Width(), 600.0f);
  // Setting the offset clamps it to 0..600, unlike a finger, which can pull the content past
  // either end.
  scroll->SetScrollOffset(5000.0f);
  EXPECT_FLOAT_EQ(scroll->ScrollOffset(), kMaxOffset);
  scroll->SetScrollOffset(-20.0f);
  EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
}

TEST_F(ScrollRectTest, APressThatTravelsPastTheThresholdScrollsInsteadOfClicking) {
  struct Case {
    float travel;  // canvas units up from the press, all on the pressed row
    bool clicks;
  };
  // Two cases sit just either side of the threshold. Even 45 units up from the centre of a row 100
  // tall stays on that row, so a missing click comes from the travel and not from leaving the
  // button.
  const Case cases[] = {{0.0f, true},
                        {12.0f, true},
                        {ScrollRect::kDragThreshold - 1.0f, true},
                        {ScrollRect::kDragThreshold + 5.0f, false},
                        {45.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.travel);
    // The cases share one list, so offset and counts start again from zero each time.
    scroll->SetScrollOffset(0.0f);
    std::fill(clicks.begin(), clicks.end(), 0);
    const glm::vec2 at = RowCentre(1);
    t.Press(at);
    t.MoveTo(at + glm::vec2(0.0f, c.travel));
    t.Release(at + glm::vec2(0.0f, c.travel));
    EXPECT_EQ(clicks[1], c.clicks ? 1 : 0);
    // No row other than the pressed one was clicked.
    EXPECT_EQ(TotalClicks(), clicks[1]);
    if (c.clicks) {
      EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
    } else {
      EXPECT_GE(scroll->ScrollOffset(), c.travel - 1.0f) << "the content followed the finger";
    }
  }
}

TEST_F(ScrollRectTest, TheContentFollowsTheFingerWhileHeld) {
  const glm::vec2 at = RowCentre(2);
  t.Press(at);
  // One move both passes the threshold and scrolls the full 60: the travel spent on reaching the
  // threshold is not lost.
  t.MoveTo(at + glm::vec2(0.0f, 60.0f));
  EXPECT_NEAR(scroll->ScrollOffset(), 60.0f, 0.01f);
  EXPECT_TRUE(scroll->IsDragging());
  EXPECT_EQ(PointerRouter::Install(t.engine()).DraggedScroll(), scroll);
  EXPECT_EQ(PointerRouter::Install(t.engine()).PressedButton(), nullptr) << "the row's press was cancelled";
  t.MoveTo(at + glm::vec2(0.0f, 20.0f));  // back down, the content with it
  // The offset is measured from the press, so going back to 20 above it gives 20, and the drag
  // goes on.
  EXPECT_NEAR(scroll->ScrollOffset(), 20.0f, 0.01f);
  t.Release(at + glm::vec2(0.0f, 20.0f));
  EXPECT_FALSE(scroll->IsDragging());
  EXPECT_EQ(TotalClicks(), 0);
}

TEST_F(ScrollRectTest, AReleaseFarFromThePressInTheSameFrameIsADragNotAClick) {
  const glm::vec2 at = RowCentre(1);
  t.Press(at);
  // With no move before it, the release has to apply the threshold itself before it may click.
  t.Release(at + glm::vec2(0.0f, 30.0f));  // still over row 1, but moved too far
  EXPECT_EQ(TotalClicks(), 0);
  EXPECT_GT(scroll->ScrollOffset(), 0.0f);
}

TEST_F(ScrollRectTest, ContentPulledPastAnEndStretchesLessAndSpringsBack) {
  struct Case {
    const char* name;
    float start;
    float rise;
    float end;
  };
  // Pulling down at the top takes the offset below 0, and pulling up at the bottom takes it above
  // 600.
  const Case cases[] = {{"past the top", 0.0f, -300.0f, 0.0f},
                        {"past the bottom", kMaxOffset, 300.0f, kMaxOffset}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scroll->SetScrollOffset(c.start);
    const glm::vec2 at(540.0f, 960.0f);  // the viewport's centre
    t.Press(at);
    // The finger ends at y 660 or 1260, outside the viewport's 760..1160, and the drag still
    // holds.
    t.MoveTo(at + glm::vec2(0.0f, c.rise));
    const float pulled = std::abs(scroll->ScrollOffset() - c.end);
    EXPECT_GT(pulled, 20.0f);
    // For 300 units of finger travel the content may go between 20 and 150 past the end.
    EXPECT_LT(pulled, std::abs(c.rise) * 0.5f) << "the content lags the finger past the end";
    t.Release(at + glm::vec2(0.0f, c.rise));
    t.StepSeconds(1.0f);
    EXPECT_NEAR(scroll->ScrollOffset(), c.end, 0.5f);
    // Exactly zero: the spring has to come to a stop, not just become slow.
    EXPECT_EQ(scroll->Velocity(), 0.0f);
  }
}

TEST_F(ScrollRectTest, AFlickGlidesOnSlowsDownAndStaysInside) {
  Drag(RowCentre(3), 200.0f, 4);  // 50 units a frame: 3000 units a second
  const float atRelease = scroll->ScrollOffset();
  t.Step(3);
  // Three frames at the full 50 would add 150; asking for more than 30 leaves room for slowing
  // down.
  EXPECT_GT(scroll->ScrollOffset(), atRelease + 30.0f) << "the list glides on after the release";
  t.StepSeconds(4.0f);
  EXPECT_EQ(scroll->Velocity(), 0.0f);
  const float settled = scroll->ScrollOffset();
  EXPECT_GE(settled, 0.0f);
  EXPECT_LE(settled, kMaxOffset);
  // Half a second more at 60 frames a second must not move a settled list.
  t.Step(30);
  EXPECT_FLOAT_EQ(scroll->ScrollOffset(), settled);

  scroll->inertia = false;
  scroll->SetScrollOffset(0.0f);
  Drag(RowCentre(3), 150.0f, 3);
  const float stopped = scroll->ScrollOffset();
  t.Step(10);
  EXPECT_FLOAT_EQ(scroll->ScrollOffset(), stopped) << "without inertia the list stops with the finger";
}

TEST_F(ScrollRectTest, RowsOutsideTheViewportCannotBeTouched) {
  // Row 5 lies below the viewport until the list is scrolled by 500.
  const glm::vec2 hidden = RowCentre(5);
  // Guards the setup: row 5's centre is at 1160 - 550 = 610, below the edge at 760. If the sizes
  // change, the test stops here instead of passing for the wrong reason.
  ASSERT_LT(hidden.y, kViewBottom);
  t.Press(hidden);
  t.Release(hidden);
  EXPECT_EQ(clicks[5], 0);
  // Not even the viewport's own image is found, as the point lies outside it.
  EXPECT_EQ(PointerRouter::FindUiTarget(t.scene(), hidden), nullptr);

  scroll->SetScrollOffset(500.0f);
  const glm::vec2 shown = RowCentre(5, 500.0f);
  ASSERT_GT(shown.y, kViewBottom);
  t.Press(shown);
  t.Release(shown);
  EXPECT_EQ(clicks[5], 1);
  // Row 0 now lies above the viewport's top edge, where nothing can be touched.
  EXPECT_EQ(PointerRouter::FindUiTarget(t.scene(), RowCentre(0, 500.0f)), nullptr);
}

TEST_F(ScrollRectTest, TheScrollBarShowsTheShareInViewAndFollowsTheOffset) {
  GameObject& track = *t.scene().Find("Track");
  const RectTransform& handle = *scroll->scrollbarHandle;
  EXPECT_TRUE(track.ActiveSelf());
  // The handle takes the same share of the track as the view takes of the content: 160 of 400.
  EXPECT_NEAR(handle.RectHeight(), 400.0f * 0.4f, 0.5f);  // 400 of 1000 in view
  EXPECT_NEAR(handle.GetRect().max.y, kViewTop, 0.5f);
  scroll->SetScrollOffset(kMaxOffset);
  // Read with no frame in between, so the handle must already match the new offset.
  EXPECT_NEAR(handle.GetRect().min.y, kViewBottom, 0.5f);

  // Content that fits needs no bar.
  for (int i = 3; i < kRows; ++i) t.scene().Find("Row" + std::to_string(i))->SetActive(false);
  // Three rows remain, 300 tall in a view of 400. The limit must stop at 0 and not become -100,
  // and the list, left at 600, needs time to spring back.
  t.StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(scroll->MaxScrollOffset(), 0.0f);
  EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f) << "springs back to the top";
  EXPECT_FALSE(track.ActiveSelf());
}

}  // namespace
}  // namespace bd
