#include "actions/ABTestManager.h"

#include "engine/scene/Engine.h"

namespace bd {

void ABTestManager::Awake() {
  INSTANCE = this;
  isEnableAll = false;
  bControle = isABTestByName("controle");
  // "music" is asked every time, whatever "controle" answered.
  const bool inMusic = isABTestByName("music");
  bMusic = isEnableAll || (!bControle && inMusic);
}

bool ABTestManager::isABTestByName(std::string_view ABTestName) {
  PublisherKit* kit = GetEngine().Kit();
  if (kit == nullptr) return true;
  return kit->IsInSample(ABTestName);
}

}  // namespace bd
