/*
 * Gathers the application-wide assets: events, car models and sound clips. Events and cars are
 * found by a prefixed name, so each call after the first returns the same objects, and listeners
 * and raisers that ask separately still share one event.
 */
#include "boot/GameAssets.h"

#include "boot/Tuning.h"
#include "engine/audio/SoundSynth.h"
#include "engine/base/Assets.h"

namespace bd {

GameEvents GetGameEvents(Assets& assets) {
  auto event = [&](const char* name) { return &assets.GetOrCreate<GameEvent>(std::string("Event/") + name); };
  return GameEvents{
      .moneyUpdatedEvent = event("moneyUpdatedEvent"),
      .carPurchasedEvent = event("carPurchasedEvent"),
      .carSizePurchasedEvent = event("carSizePurchasedEvent"),
      .levelUpButtonClickedEvent = event("levelUpButtonClickedEvent"),
      .coinsPowerupClickedEvent = event("coinsPowerupClickedEvent"),
      .coinsPowerupEndedEvent = event("coinsPowerupEndedEvent"),
      .nextTreadmillButtonClickedEvent = event("nextTreadmillButtonClickedEvent"),
      .previousTreadmillButtonClickedEvent = event("previousTreadmillButtonClickedEvent"),
      .bottomViewStateChangedEvent = event("bottomViewStateChangedEvent"),
      .vibrationStateChangedEvent = event("vibrationStateChangedEvent"),
      .soundStateChangedEvent = event("soundStateChangedEvent"),
  };
}

std::vector<CarData*> GetCarCatalogue(Assets& assets, const Tuning& tuning) {
  std::vector<CarData*> catalogue;
  for (const CarModelTuning& model : tuning.cars) {
    CarData& car = assets.GetOrCreate<CarData>("Car/" + model.name);
    // The tuning is applied on every call, also to a model that already exists, so a scene load
    // writes these values again.
    ApplyCarModel(model, car);
    catalogue.push_back(&car);
  }
  return catalogue;
}

std::vector<const AudioClip*> GetSoundEffects(Assets& assets) {
  std::vector<const AudioClip*> clips = SoundSynth::LoadGameClips(assets);
  // Callers index this list, so its length is fixed at five: further clips are dropped, and a
  // shorter list would be filled up with null pointers.
  clips.resize(5);  // purchase, blast, navigation, level-up, reward
  return clips;
}

}  // namespace bd
