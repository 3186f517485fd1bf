/*
 * Keeps a "new" mark per shop card in memory and in the preference store, and shows it as a badge.
 * Load fills the tables once the shops are ready, LevelUpCallback sets marks, and LateUpdate
 * updates badges and clears marks that have been seen long enough. Both changes go through Mark,
 * which keeps memory and store equal.
 */
#include "ui/NewCardMarks.h"

#include "core/LevelManager.h"
#include "engine/scene/Engine.h"
#include "ui/LevelUpUnlocks.h"
#include "ui/WidgetSight.h"

namespace bd {

// Treadmill 1, card 3 gives "CarNewCarScrollView1Car3". Changing the format would lose the marks
// already stored.
std::string NewCardMarks::NewKey(int treadmill, int card) {
  return kNewKeyPrefix + std::to_string(treadmill) + "Car" + std::to_string(card);
}

bool NewCardMarks::IsNew(int treadmill, int card) const {
  if (treadmill < 0 || card < 0 || static_cast<size_t>(treadmill) >= marks.size()) return false;
  const std::vector<bool>& row = marks[static_cast<size_t>(treadmill)];
  return static_cast<size_t>(card) < row.size() && row[static_cast<size_t>(card)];
}

// Returns false until all present shops are initialized, because card counts fix the table sizes.
// Callers simply try again later, and after the first success the store is not read again.
bool NewCardMarks::Load() {
  if (loaded) return true;
  for (const Ref<CarScrollView>& shop : shops)
    if (shop && !shop->IsInitialized()) return false;
  const PreferenceStore& prefs = GetEngine().Prefs();
  marks.assign(shops.size(), {});
  seenFor.assign(shops.size(), {});
  for (size_t t = 0; t < shops.size(); ++t) {
    const int count = shops[t] ? shops[t]->CardCount() : 0;
    for (int i = 0; i < count; ++i) marks[t].push_back(prefs.GetInt(NewKey(static_cast<int>(t), i), 0) == 1);
    seenFor[t].assign(static_cast<size_t>(count), 0.0f);
  }
  loaded = true;
  return true;
}

void NewCardMarks::Mark(int treadmill, int card, bool value) {
  if (treadmill < 0 || card < 0 || static_cast<size_t>(treadmill) >= marks.size()) return;
  std::vector<bool>& row = marks[static_cast<size_t>(treadmill)];
  if (static_cast<size_t>(card) >= row.size()) return;
  row[static_cast<size_t>(card)] = value;
  // Restarts the timer, so a card marked again needs its full time in sight.
  seenFor[static_cast<size_t>(treadmill)][static_cast<size_t>(card)] = 0.0f;
  GetEngine().Prefs().SetInt(NewKey(treadmill, card), value ? 1 : 0);
}

void NewCardMarks::LevelUpCallback() {
  if (!Load()) return;
  const LevelManager* levels = LevelManager::instance.Get();
  std::vector<int> cards;
  for (const std::vector<bool>& row : marks) cards.push_back(static_cast<int>(row.size()));
  const LevelUnlocks unlocks = UnlocksAtLevel(levels != nullptr ? levels->GetLevel() : 0, cards);
  for (const LevelUnlocks::Card& card : unlocks.cards) Mark(card.treadmill, card.card, true);
  // A shop with fewer cards than this loop covers is fine, since Mark ignores indices outside the
  // table.
  if (unlocks.treadmill)
    for (int i = 0; i < CarScrollView::kFirstCars; ++i) Mark(*unlocks.treadmill, i, true);
}

void NewCardMarks::LateUpdate() {
  if (!Load()) return;
  const float frame = GetEngine().GetTime().DeltaTime();
  for (size_t t = 0; t < shops.size(); ++t) {
    const CarScrollView* shop = shops[t].Get();
    if (shop == nullptr) continue;
    for (size_t i = 0; i < marks[t].size(); ++i) {
      CarUiContainer* card = shop->GetCard(static_cast<int>(i));
      if (card == nullptr) continue;
      if (GameObject* badge = card->newBadge.Get(); badge != nullptr && badge->ActiveSelf() != marks[t][i])
        badge->SetActive(marks[t][i]);
      // Comes after the badge update so that unmarked cards get their badge switched off too.
      if (!marks[t][i]) continue;
      if (!IsInSight(card->GetGameObject())) {
        // The time must be unbroken: 0.9 s in sight, a moment away, and the count starts from 0
        // again.
        seenFor[t][i] = 0.0f;
        continue;
      }
      seenFor[t][i] += frame;
      if (seenFor[t][i] >= kSeenSeconds) Mark(static_cast<int>(t), static_cast<int>(i), false);
    }
  }
}

}  // namespace bd
