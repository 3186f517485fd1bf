/*
 * Switches a bottom panel between five pairs of scroll views and reads the outcome from their
 * canvas groups. The fixture builds panel, pairs and tab event in one scene and steps once, so the
 * components have started before a test acts. Two choices are kept apart: a treadmill index
 * decides which pair is visible, while the tab event, passed on by one listener, decides which
 * list inside the pairs is visible.
 */
#include "ui/BottomView.h"

#include <vector>

#include <gtest/gtest.h>

#include "core/GameEventListener.h"
#include "engine/uikit/CanvasGroup.h"
#include "support/TestEngine.h"
#include "ui/TreadmillScrollViews.h"

namespace bd {
namespace {

// Five panel pairs, each with a cars list and an upgrades list, answering the tab event.
class BottomViewTest : public ::testing::Test {
 protected:
  struct Pair {
    TreadmillScrollViews* views;
    CanvasGroup* cars;
    CanvasGroup* upgrades;
  };
  void SetUp() override {
    test.Build([&](Scene& scene) {
      GameObject& panel = scene.CreateObject("BottomPanel");
      view = &panel.AddComponent<BottomView>();
      view->bottomViewStateChangedEvent = &tabChanged;
      std::vector<EventResponse> answers;
      for (int i = 0; i < 5; ++i) {
        GameObject& object = scene.CreateObject("Pair", &panel);
        object.AddComponent<CanvasGroup>();
        Pair pair{&object.AddComponent<TreadmillScrollViews>(),
                  &scene.CreateObject("Cars", &object).AddComponent<CanvasGroup>(),
                  &scene.CreateObject("Upgrades", &object).AddComponent<CanvasGroup>()};
        pair.views->carsScrollViewCG = pair.cars;
        pair.views->generalUpgradesScrollViewCG = pair.upgrades;
        view->treadmillScrollViews.emplace_back(pair.views);
        answers.push_back(Respond<TreadmillScrollViews>(
            pair.views, &TreadmillScrollViews::OnBottomViewStateChangeCallback));
        pairs.push_back(pair);
      }
      // A single listener holds the answers of all five pairs, so one raise of the tab event also
      // reaches the pairs that are hidden at that moment.
      panel.AddComponent<GameEventListener>(&tabChanged, std::move(answers));
    });
    test.Step();
  }
  // All three fields have to agree. A half-switched group, say alpha 1 with raycasts still off, is
  // neither Shown nor Hidden and fails both checks.
  static bool Shown(const CanvasGroup& g) { return g.alpha == 1.0f && g.interactable && g.blocksRaycasts; }
  static bool Hidden(const CanvasGroup& g) { return g.alpha == 0.0f && !g.interactable && !g.blocksRaycasts; }
  void Move(int32_t index) { view->OnTreadmillChangedCallback(TypeArgs<int32_t>(index)); }

  GameEvent tabChanged;  // before the engine: outlives its listeners
  test::TestEngine test;
  BottomView* view = nullptr;
  std::vector<Pair> pairs;
};

TEST_F(BottomViewTest, StartsOnTheCarShopOfTheFirstTreadmill) {
  EXPECT_TRUE(Shown(*pairs[0].views->cg));
  for (size_t i = 1; i < pairs.size(); ++i) EXPECT_TRUE(Hidden(*pairs[i].views->cg)) << i;
  for (const Pair& pair : pairs) {
    EXPECT_TRUE(Shown(*pair.cars));
    EXPECT_TRUE(Hidden(*pair.upgrades));
    EXPECT_TRUE(pair.views->GetGameObject().ActiveSelf()) << "hidden, never deactivated";
  }
}

TEST_F(BottomViewTest, TheChosenTabStaysWhenMovingToAnotherTreadmill) {
  view->ShowUpgradesScrollView();
  Move(2);
  EXPECT_TRUE(Shown(*pairs[2].views->cg));
  EXPECT_TRUE(Hidden(*pairs[0].views->cg));
  EXPECT_TRUE(Shown(*pairs[2].upgrades));
  EXPECT_TRUE(Hidden(*pairs[2].cars));
  view->ShowCarsScrollView();
  EXPECT_TRUE(Shown(*pairs[2].cars));
  EXPECT_TRUE(Hidden(*pairs[2].upgrades));
}

TEST_F(BottomViewTest, ATreadmillOutsideThePairsHidesThemAll) {
  // 5 is the first index past the five pairs, 7 lies further out and -1 lies before them. Move(0)
  // makes a pair visible again first, so each round tests the hiding itself and not what the
  // previous round left behind.
  for (int32_t index : {7, 5, -1}) {
    SCOPED_TRACE(index);
    Move(0);
    Move(index);
    for (const Pair& pair : pairs) EXPECT_TRUE(Hidden(*pair.views->cg));
  }
  // Index 4 is the last valid one; an index outside the range must not keep later moves from
  // working.
  Move(4);
  EXPECT_TRUE(Shown(*pairs[4].views->cg));
}

TEST_F(BottomViewTest, PairsShowAndHideAsAWhole) {
  TreadmillScrollViews& pair = *pairs[3].views;
  pair.Show();
  EXPECT_TRUE(Shown(*pair.cg));
  pair.SetVisibility(false);
  EXPECT_TRUE(Hidden(*pair.cg));
  // The pair is hidden at this point, yet its lists still switch, because they have canvas groups
  // of their own. False selects the upgrades list.
  pair.UpdateUI(false);
  EXPECT_TRUE(Shown(*pairs[3].upgrades));
  EXPECT_TRUE(Hidden(*pairs[3].cars));
  pair.Hide();
  EXPECT_TRUE(Hidden(*pair.cg));
}

}  // namespace
}  // namespace bd
