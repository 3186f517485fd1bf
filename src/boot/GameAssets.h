#pragma once

#include <vector>

#include "core/CarData.h"
#include "core/GameEvent.h"

namespace bd {

class Assets;
class AudioClip;
struct Tuning;

/// The event assets of the game, one per named event.
struct GameEvents {
  GameEvent* moneyUpdatedEvent;
  GameEvent* carPurchasedEvent;
  GameEvent* carSizePurchasedEvent;
  GameEvent* levelUpButtonClickedEvent;
  GameEvent* coinsPowerupClickedEvent;
  GameEvent* coinsPowerupEndedEvent;
  GameEvent* nextTreadmillButtonClickedEvent;
  GameEvent* previousTreadmillButtonClickedEvent;
  GameEvent* bottomViewStateChangedEvent;
  GameEvent* vibrationStateChangedEvent;
  GameEvent* soundStateChangedEvent;
};

/// Creates (or finds) every event asset.
GameEvents GetGameEvents(Assets& assets);
/// Creates (or finds) the catalogue's car models from the tuning, in tuning order.
std::vector<CarData*> GetCarCatalogue(Assets& assets, const Tuning& tuning);
/// The sound effects by index: purchase, blast, navigation, level-up, reward.
std::vector<const AudioClip*> GetSoundEffects(Assets& assets);

}  // namespace bd
