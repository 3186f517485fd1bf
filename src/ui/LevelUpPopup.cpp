/*
 * Fills the title just before the popup grows it; a missing text or manager leaves the old
 * wording.
 */
#include "ui/LevelUpPopup.h"

#include <cstdint>
#include <string>

#include "core/LevelManager.h"

namespace bd {

void LevelUpPopup::FillTitle() {
  Text* title = levelText.Get();
  const LevelManager* levels = LevelManager::instance.Get();
  if (title == nullptr || levels == nullptr) return;
  title->SetText("Level " + std::to_string(static_cast<int64_t>(levels->level) + 1) + "!");
}

}  // namespace bd
