/*
 * Reads a stored marker at start: a non-zero value shows the popup, otherwise the marker is set
 * for next time.
 */
#include "ui/WelcomeBackPopup.h"

#include "engine/scene/Engine.h"
#include "engine/store/PreferenceStore.h"

namespace bd {

void WelcomeBackPopup::Start() {
  PreferenceStore& prefs = GetEngine().Prefs();
  if (prefs.GetInt(kFirstWelcomeBackKey, 0) != 0) {
    Show();
    return;
  }
  prefs.SetInt(kFirstWelcomeBackKey, 1);
}

}  // namespace bd
