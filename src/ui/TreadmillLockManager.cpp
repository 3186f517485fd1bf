/*
 * Answers a move to another treadmill by writing that treadmill's opening level and then showing
 * or hiding the lock panel.
 */
#include "ui/TreadmillLockManager.h"

#include <cstdint>
#include <string>

#include "core/LevelManager.h"

namespace bd {

bool TreadmillLockManager::IsLocked(int32_t index, int32_t level) {
  // 64-bit so that the last representable level still counts as displayed level + 1.
  const int64_t displayed = static_cast<int64_t>(level) + 1;
  // Integer division drops the remainder: stored level 18 displays as 19, and 19 / 10 = 1 keeps
  // treadmill 2 locked; stored level 19 gives 20 / 10 = 2 and opens it.
  return index > displayed / kLevelsPerTreadmill;
}

void TreadmillLockManager::NavigationArrowClickedCallback(const TypeArgs<int32_t>& args) {
  const int32_t index = args.value;
  const LevelManager* levels = LevelManager::instance.Get();
  const int32_t level = levels != nullptr ? levels->GetLevel() : 0;
  if (Text* text = lockText.Get())
    text->SetText("Level " + std::to_string(static_cast<int64_t>(index) * kLevelsPerTreadmill));
  if (GameObject* panel = lockPanel.Get()) panel->SetActive(IsLocked(index, level));
}

}  // namespace bd
