#pragma once

#include <string_view>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"

namespace bd {

/// Asks the publisher's kit at wake-up whether the player is in the "controle" and "music"
/// A/B samples and keeps the answers as flags. Nothing in the game changes with them yet.
class ABTestManager : public Component {
 public:
  /// The published instance, set at wake-up. Empty once that object is destroyed.
  inline static Ref<ABTestManager> INSTANCE;

  bool bControle = false;    // the player is in "controle"
  bool bMusic = false;       // isEnableAll, or else: not in "controle" and in "music"
  bool isEnableAll = false;  // forces bMusic on; cleared at wake-up before bMusic is set

  /// Publishes itself and queries both samples, before any component starts.
  void Awake() override;

  /// Whether the player is in the sample `ABTestName`; true when the kit is absent.
  bool isABTestByName(std::string_view ABTestName);
  /// The "controle" flag.
  bool isControle() const { return bControle; }
  /// The "music" flag.
  bool isMusic() const { return bMusic; }
};

}  // namespace bd
