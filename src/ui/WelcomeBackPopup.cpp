#include "ui/WelcomeBackPopup.h"

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"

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
