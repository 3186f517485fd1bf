/*
 * Works out what a level opens and shows it in the level-up popup. UnlocksAtLevel is plain
 * arithmetic on the level and the shop sizes, and LevelUpCallback keeps its result and swaps the
 * popup's pictures to match.
 */
#include "ui/LevelUpUnlocks.h"

#include "core/LevelManager.h"

namespace bd {

LevelUnlocks UnlocksAtLevel(int32_t level, const std::vector<int>& cardsPerShop) {
  LevelUnlocks unlocks;
  if (level < 0) return unlocks;
  const int treadmills = static_cast<int>(cardsPerShop.size());
  for (int t = 0; t < treadmills; ++t) {
    // Level 23 gives card 23 in shop 0, card 13 in shop 1 and card 3 in shop 2. Results below the
    // first cards or past the shop's end are dropped.
    const int64_t card =
        static_cast<int64_t>(level) - static_cast<int64_t>(CarScrollView::kLevelsPerTreadmill) * t;
    if (card >= CarScrollView::kFirstCars && card < cardsPerShop[static_cast<size_t>(t)])
      unlocks.cards.push_back({t, static_cast<int>(card)});
  }
  // Treadmill t opens when the level shown (stored + 1) reaches 10 × t.
  const int64_t shownLevel = static_cast<int64_t>(level) + 1;
  if (shownLevel % CarScrollView::kLevelsPerTreadmill == 0) {
    const int64_t opened = shownLevel / CarScrollView::kLevelsPerTreadmill;
    // Level 19 is shown as 20, so it opens treadmill 2, provided there are at least three shops.
    // Treadmill 0 is never reported.
    if (opened >= 1 && opened < treadmills) unlocks.treadmill = static_cast<int>(opened);
  }
  return unlocks;
}

void LevelUpUnlocks::LevelUpCallback() {
  const LevelManager* levels = LevelManager::instance.Get();
  std::vector<int> cards;
  // A missing shop counts as 0 cards instead of being skipped, which keeps the positions equal to
  // treadmill indices.
  for (const Ref<CarScrollView>& shop : shops) cards.push_back(shop ? shop->CardCount() : 0);
  shown = UnlocksAtLevel(levels != nullptr ? levels->GetLevel() : 0, cards);

  const CarUiContainer* card = nullptr;
  if (!shown.cards.empty()) {
    const LevelUnlocks::Card& first = shown.cards.front();
    if (const CarScrollView* shop = shops[static_cast<size_t>(first.treadmill)].Get())
      card = shop->GetCard(first.card);
  }
  if (card != nullptr) {
    if (Image* picture = newCarPicture.Get(); picture != nullptr && card->carImage) {
      picture->sprite = card->carImage->sprite;
      picture->color = card->carImage->color;
    }
    if (Text* name = newCarName.Get(); name != nullptr && card->carNameText)
      name->SetText(card->carNameText->GetText());
  }
  if (GameObject* object = newCar.Get()) object->SetActive(card != nullptr);
  // Uses the same test as the line above, reversed, so the usual car returns whenever no card was
  // found.
  if (GameObject* object = defaultCar.Get()) object->SetActive(card == nullptr);
  if (GameObject* object = newTreadmill.Get()) object->SetActive(shown.treadmill.has_value());
}

}  // namespace bd
