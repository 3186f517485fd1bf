/*
 * Shows live diagnostics and binds shortcut buttons that change the same wallet and stored levels
 * the game uses. Start connects the buttons and applies the initial visibility; each frame then
 * handles the toggle key, updates the average frame time and, while the panel is shown, refreshes
 * the figures at a fixed interval. Most shortcuts end in a refresh so that their effect is visible
 * at once.
 */
#include "ui/DeveloperOverlay.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/CarData.h"
#include "core/CarProgress.h"
#include "core/EventArgs.h"
#include "core/MoneyManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace bd {

void DeveloperOverlay::Start() {
  Ref<DeveloperOverlay> self(this);
  // Each click action holds its own `Ref` copy and a member pointer, so a click that comes after
  // the overlay is gone does nothing.
  auto bind = [&self](const Ref<Button>& button, void (DeveloperOverlay::*action)()) {
    if (Button* b = button.Get())
      b->onClick.Add([self, action] {
        if (DeveloperOverlay* overlay = self.Get()) (overlay->*action)();
      });
  };
  bind(grantCoinsButton, &DeveloperOverlay::GrantCoinsCallback);
  bind(multiplyCoinsButton, &DeveloperOverlay::MultiplyCoinsCallback);
  bind(nextModelButton, &DeveloperOverlay::NextModelCallback);
  bind(raiseCarLevelButton, &DeveloperOverlay::RaiseCarLevelCallback);
  bind(teamMatchButton, &DeveloperOverlay::TeamMatchCallback);
  // Brings the panel's own flags in line with `shown`, whatever state the scene gave them.
  SetShown(shown);
}

void DeveloperOverlay::Update() {
  if (GetEngine().GetInput().KeyDown(toggleKey)) SetShown(!shown);
  const float milliseconds = GetEngine().GetTime().UnscaledDeltaTime() * 1000.0f;
  // Zero means no sample yet, so the first frame is taken whole instead of climbing slowly from 0.
  // Later, an average of 16 ms and a new frame of 26 ms give 16 + 10 × 0.1 = 17 ms. This runs
  // while hidden too, so the average is current when the panel opens.
  frameMilliseconds = frameMilliseconds == 0.0f
                          ? milliseconds
                          : frameMilliseconds + (milliseconds - frameMilliseconds) * kFrameTimeSmoothing;
  if (!shown) return;
  sinceRefresh += GetEngine().GetTime().UnscaledDeltaTime();
  if (sinceRefresh >= kRefreshSeconds) Refresh();
}

void DeveloperOverlay::SetShown(bool value) {
  shown = value;
  if (CanvasGroup* group = panel.Get()) {
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = shown;
    group->blocksRaycasts = shown;
  }
  if (shown) Refresh();
}

void DeveloperOverlay::Refresh() {
  sinceRefresh = 0.0f;
  const Time& time = GetEngine().GetTime();
  // Game time that should have passed since the last refresh. With 0.25 s owed and 0.05 s dropped
  // the line reads 80 %. At a time scale of 0 nothing is owed, and the test below avoids the
  // division.
  const double owed = (time.RealNow() - realAtRefresh) * time.TimeScale();
  const double dropped = time.DroppedSeconds() - droppedAtRefresh;
  // Moved forward after both differences are taken and even without a text widget, so the next
  // refresh measures its own span. The first refresh after hiding covers the whole hidden time.
  realAtRefresh = time.RealNow();
  droppedAtRefresh = time.DroppedSeconds();
  if (Text* text = frameTimeText.Get()) {
    std::string line = fmt::format("Frame {:.1f} ms", frameMilliseconds);
    // Frames too slow for their physics: the game runs slower than the clock.
    if (dropped > 0.0 && owed > 0.0)
      line +=
          fmt::format(", game time at {:.0f} % of the clock", 100.0 * std::max(0.0, 1.0 - dropped / owed));
    text->SetText(line);
  }
  if (Text* text = carsText.Get()) {
    std::string line = "Cars per belt:";
    for (const Ref<GameObject>& parent : carsParents) {
      const GameObject* object = parent.Get();
      line += fmt::format(" {}", object != nullptr ? object->GetTransform().ChildCount() : 0);
    }
    text->SetText(std::move(line));
  }
  if (Text* text = storeText.Get()) {
    const std::filesystem::path& file = GetEngine().Prefs().File();
    text->SetText("Store: " + (file.empty() ? std::string("in memory") : file.string()));
  }
  if (Text* text = modelText.Get()) {
    const CarData* car = SelectedModel();
    text->SetText(car != nullptr ? fmt::format("{}: level {}", car->name,
                                               CarProgress::GetCarLevel(GetEngine().Prefs(), *car))
                                 : std::string("No car models"));
  }
}

void DeveloperOverlay::GrantCoinsCallback() {
  if (MoneyManager* wallet = MoneyManager::instance.Get()) wallet->IncreaseCoins(kGrantedCoins);
  Refresh();
}

void DeveloperOverlay::MultiplyCoinsCallback() {
  // Adds nine times the balance to what is there: 250 coins gain 2250 and become 2500.
  if (MoneyManager* wallet = MoneyManager::instance.Get())
    wallet->IncreaseCoins(wallet->GetCoins() * (kCoinFactor - 1));
  Refresh();
}

void DeveloperOverlay::NextModelCallback() {
  const auto count = static_cast<int32_t>(carDatas.size());
  // With three models, index 2 wraps to 0. The test for an empty list avoids a modulo by zero.
  selectedModel = count > 0 ? (selectedModel + 1) % count : 0;
  Refresh();
}

void DeveloperOverlay::RaiseCarLevelCallback() {
  const CarData* car = SelectedModel();
  if (car == nullptr) return;
  PreferenceStore& prefs = GetEngine().Prefs();
  const int32_t level = CarProgress::GetCarLevel(prefs, *car);
  // One more would overflow the 32-bit level.
  if (level == INT32_MAX) return;
  // Takes no coins and does not look at the model's maximum level. Stored before the event so that
  // listeners read the new level; a shop card may show the old price until its next refresh.
  CarProgress::SetCarLevel(prefs, *car, level + 1);
  Log::Info("Developer overlay: {} raised to level {}", car->name, level + 1);
  if (carPurchasedEvent != nullptr) {
    CarArgs args(car);
    carPurchasedEvent->RaiseEvent(&args);
  }
  Refresh();
}

void DeveloperOverlay::TeamMatchCallback() {
  Log::Info("Developer overlay: loading the team match");
  GetEngine().Scenes().Load(kTeamMatchSceneName);
}

const CarData* DeveloperOverlay::SelectedModel() const {
  // Covers an empty list as well as an index set from outside, since `selectedModel` is public;
  // callers treat null as no model.
  if (selectedModel < 0 || selectedModel >= static_cast<int32_t>(carDatas.size())) return nullptr;
  return carDatas[static_cast<size_t>(selectedModel)];
}

}  // namespace bd
