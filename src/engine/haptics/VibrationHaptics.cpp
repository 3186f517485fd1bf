#include "engine/haptics/VibrationHaptics.h"

#include "engine/base/Log.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The bodies are JavaScript.
// clang-format off
EM_JS(int, BrowserCanVibrate, (), {
  return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
});
// clang-format on

// Only once the page has had a touch, click or key (its "user activation"); before that the
// browser would refuse the call and say so on the console.
// clang-format off
EM_JS(void, BrowserVibrate, (int ms), {
  const activation = navigator.userActivation;
  if (activation && !activation.hasBeenActive) return;
  navigator.vibrate(ms);
});
// clang-format on
#endif

namespace bd {

std::unique_ptr<HapticsDevice> VibrationHaptics::Open() {
#if defined(__EMSCRIPTEN__)
  if (BrowserCanVibrate() != 0) {
    Log::Info("HAPTICS: impacts vibrate the phone (the browser's Vibration API)");
    return std::unique_ptr<HapticsDevice>(new VibrationHaptics());
  }
  Log::Info("HAPTICS: this browser cannot vibrate; impacts are recorded only");
#endif
  return nullptr;
}

void VibrationHaptics::Impact(HapticImpact impact) {
#if defined(__EMSCRIPTEN__)
  BrowserVibrate(impact == HapticImpact::Light ? kLightMs : kMediumMs);
#else
  (void)impact;
#endif
}

}  // namespace bd
