/*
 * Counts one powerup down against an end time on the game clock. StartCoinsPowerupTimer sets that
 * time, Update redraws the text from it each active frame, and EndCoinsPowerup returns to idle and
 * has the manager hide the button.
 */
#include "actions/PowerupTimer.h"

#include "actions/PowerupManager.h"
#include "engine/scene/Engine.h"
#include "engine/text/Culture.h"
#include "engine/text/NumberText.h"

namespace bd {

std::string PowerupTimer::FormatSeconds(int totalSeconds) {
  const Culture& culture = Culture::Current();
  const int minutes = totalSeconds / 60;  // both truncate towards zero, the remainder keeps the sign
  const int seconds = totalSeconds % 60;
  // 599 is the last total with one-digit minutes: it gives "09:59", while 600 gives "10:00".
  std::string text = totalSeconds <= 599 ? "0" : "";
  text += NumberText::FormatInteger(minutes, culture);
  text += ":";
  if (seconds <= 9) text += "0";
  text += NumberText::FormatInteger(seconds, culture);
  return text;
}

std::string PowerupTimer::IdleText() const {
  return NumberText::FormatInteger(coinsPowerupDuration, Culture::Current()) + kIdleSuffix;
}

void PowerupTimer::Start() {
  if (coinsPowerupDurationText) coinsPowerupDurationText->SetText(IdleText());
}

void PowerupTimer::Update() {
  if (!coinsPowerupActive) return;
  const double now = GetEngine().GetTime().Now();
  // Truncation shows 29.9 seconds left as "00:29", and the whole last second as "00:00".
  const int remaining = static_cast<int>(coinsPowerupTimer - now);
  if (coinsPowerupDurationText) coinsPowerupDurationText->SetText(FormatSeconds(remaining));
  if (now >= coinsPowerupTimer) EndCoinsPowerup();
}

void PowerupTimer::StartCoinsPowerupTimer() {
  coinsPowerupActive = true;
  // Set from the current time, not added to the old end: a second start during a countdown
  // restarts it at the full duration.
  coinsPowerupTimer = GetEngine().GetTime().Now() + coinsPowerupDuration;
}

void PowerupTimer::EndCoinsPowerup() {
  coinsPowerupActive = false;
  if (PowerupManager* manager = powerupManager.Get()) manager->HideCoinsPowerup();
  if (coinsPowerupEndedEvent) coinsPowerupEndedEvent->RaiseEvent();
  if (coinsPowerupDurationText) coinsPowerupDurationText->SetText(IdleText());
}

}  // namespace bd
