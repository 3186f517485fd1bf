/*
 * Plays impacts as rumble on the open game controllers. An SDL event watch only sets a flag when
 * controllers come or go; the next Impact sees the flag and rescans before rumbling, so
 * controllers are opened and closed on the thread that calls Open or Impact, not inside the watch.
 */
#include "engine/haptics/SdlHaptics.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Log.h"

namespace bd {
namespace {

// SDL event watch: notes that the set of controllers changed; `flag` is the device's rescanDue.
int WatchControllers(void* flag, SDL_Event* event) {
  if (event->type == SDL_CONTROLLERDEVICEADDED || event->type == SDL_CONTROLLERDEVICEREMOVED)
    static_cast<std::atomic<bool>*>(flag)->store(true);
  return 1;
}

}  // namespace

std::unique_ptr<HapticsDevice> SdlHaptics::Open() {
  // Set before SDL starts, so that SDL leaves the process's interrupt and terminate signals alone.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Info("HAPTICS: no game controller support ({}); impacts are recorded only", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlHaptics> haptics(new SdlHaptics());
  // The watch keeps this address; the object lives on the heap, so handing the unique_ptr to the
  // caller does not change it.
  SDL_AddEventWatch(WatchControllers, &haptics->rescanDue);
  haptics->Rescan();
  if (haptics->controllers.empty()) Log::Info("HAPTICS: no game controller yet; impacts are recorded only");
  return haptics;
}

SdlHaptics::~SdlHaptics() {
  // The watch goes first because it points at a member of this object; controllers close before
  // their subsystem quits.
  SDL_DelEventWatch(WatchControllers, &rescanDue);
  for (void* controller : controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::Rescan() {
  // Cleared before the scan, so a change reported meanwhile causes another one.
  rescanDue = false;
  std::erase_if(controllers, [](void* controller) {
    auto* pad = static_cast<SDL_GameController*>(controller);
    if (SDL_GameControllerGetAttached(pad)) return false;
    SDL_GameControllerClose(pad);
    return true;
  });
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (!SDL_IsGameController(index)) continue;
    // Indices can shift as devices come and go; the instance id stays with a device while it is
    // connected, so it tells which ones are already open.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    const bool known = std::ranges::any_of(controllers, [&](void* controller) {
      return SDL_JoystickInstanceID(
                 SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(controller))) == id;
    });
    if (known) continue;
    if (SDL_GameController* pad = SDL_GameControllerOpen(index)) {
      const char* name = SDL_GameControllerName(pad);
      Log::Info("HAPTICS: rumble on '{}'{}", name != nullptr ? name : "game controller",
                SDL_GameControllerHasRumble(pad) ? "" : " (it cannot rumble)");
      controllers.push_back(pad);
    }
  }
}

void SdlHaptics::Impact(HapticImpact impact) {
  if (rescanDue) Rescan();
  const bool light = impact == HapticImpact::Light;
  const auto low = static_cast<Uint16>(light ? kLightLow : kMediumLow);
  const auto high = static_cast<Uint16>(light ? kLightHigh : kMediumHigh);
  const Uint32 ms = light ? kLightMs : kMediumMs;
  // A controller that cannot rumble refuses quietly; that is not worth a log line per tap.
  for (void* controller : controllers)
    SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller), low, high, ms);
}

}  // namespace bd
