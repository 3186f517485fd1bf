/*
 * Checks when a treadmill's lock panel appears and which level its text names. The tests set the
 * level, call the navigation callback with a treadmill index and read the panel's active state.
 * The panel is decided inside that callback, so a level change or passing frames have no effect on
 * it until the next move.
 */
#include "ui/TreadmillLockManager.h"

#include <gtest/gtest.h>

#include "core/LevelManager.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// A lock panel (hidden, as in the scene) with its text and a level manager at a chosen level.
class TreadmillLockManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test.Build([&](Scene& scene) {
      levels = &scene.CreateObject("Managers").AddComponent<LevelManager>();
      GameObject& screen = scene.CreateObject("GameScreen");
      lock = &screen.AddComponent<TreadmillLockManager>();
      panel = &scene.CreateObject("LockPanel", &screen);
      lock->lockPanel = panel;
      lock->lockText = &scene.CreateObject("LockText", panel).AddComponent<Text>();
      panel->SetActive(false);
    });
    test.Step();
  }

  void Move(int32_t index) { lock->NavigationArrowClickedCallback(TypeArgs<int32_t>(index)); }

  test::TestEngine test;
  LevelManager* levels = nullptr;
  TreadmillLockManager* lock = nullptr;
  GameObject* panel = nullptr;
};

TEST_F(TreadmillLockManagerTest, ShowsThePanelBelowTheOpeningLevelWithThatLevelInTheText) {
  struct Case {
    int32_t level;  // stored; the bar shows level + 1
    int32_t index;
    bool shown;
    const char* text;
  };
  // Treadmill n opens at shown level 10 × n: stored 8 is shown as 9 and locks treadmill 1, stored
  // 9 is shown as 10 and opens it. The text is set even when the panel stays hidden.
  const Case cases[] = {
      {0, 0, false, "Level 0"},   {0, 1, true, "Level 10"},    {8, 1, true, "Level 10"},
      {9, 1, false, "Level 10"},  {18, 2, true, "Level 20"},   {19, 2, false, "Level 20"},
      {19, 3, true, "Level 30"},  {29, 3, false, "Level 30"},  {38, 4, true, "Level 40"},
      {39, 4, false, "Level 40"}, {500, 4, false, "Level 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", treadmill " << c.index);
    levels->level = c.level;
    Move(c.index);
    EXPECT_EQ(panel->ActiveSelf(), c.shown);
    EXPECT_EQ(lock->lockText->GetText(), c.text);
  }
}

TEST_F(TreadmillLockManagerTest, ALevelUpWhileLockedLeavesThePanelUntilTheNextMove) {
  levels->level = 8;
  Move(1);
  ASSERT_TRUE(panel->ActiveSelf());
  // The stored level becomes 9, enough for treadmill 1, yet nothing recomputes the panel before
  // the second Move.
  levels->IncreaseLevel();
  test.Step(10);
  EXPECT_TRUE(panel->ActiveSelf());
  Move(1);
  EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(TreadmillLockManagerTest, KeepsTheScenesStateUntilTheFirstMove) {
  test.Step(10);
  EXPECT_FALSE(panel->ActiveSelf());
  panel->SetActive(true);
  test.Step(10);
  EXPECT_TRUE(panel->ActiveSelf());
}

TEST(TreadmillLockManagerRule, TopLevelCountsAsShownLevelPlusOneWithoutOverflow) {
  // Adding one to INT32_MAX in 32 bits would be signed overflow, so the comparison has to avoid
  // that sum.
  EXPECT_FALSE(TreadmillLockManager::IsLocked(4, INT32_MAX));
  EXPECT_TRUE(TreadmillLockManager::IsLocked(1, 8));
  EXPECT_FALSE(TreadmillLockManager::IsLocked(0, 0));
}

TEST(TreadmillLockManagerAlone, WithoutALevelManagerCountsLevelZero) {
  test::TestEngine test;
  TreadmillLockManager* lock = nullptr;
  GameObject* panel = nullptr;
  test.Build([&](Scene& scene) {
    lock = &scene.CreateObject("Lock").AddComponent<TreadmillLockManager>();
    panel = &scene.CreateObject("LockPanel");
    lock->lockPanel = panel;
  });
  // Level zero is shown as 1, below the 10 of treadmill 1 but above the 0 of treadmill 0. No
  // lockText is assigned here, so the callback must also work without a label.
  lock->NavigationArrowClickedCallback(TypeArgs<int32_t>(1));
  EXPECT_TRUE(panel->ActiveSelf());
  lock->NavigationArrowClickedCallback(TypeArgs<int32_t>(0));
  EXPECT_FALSE(panel->ActiveSelf());
}

}  // namespace
}  // namespace bd
