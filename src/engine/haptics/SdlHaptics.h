#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/haptics/Haptics.h"

namespace bd {

/// Rumbles the connected game controllers: a light impact is a short, soft pulse, a medium
/// one longer and stronger. Controllers are picked up as SDL reports them plugged in or out
/// (the window's event pump delivers those reports); with none connected impacts do nothing
/// here and are only recorded by `Haptics`.
class SdlHaptics final : public HapticsDevice {
 public:
  /// Rumble strengths (0 to 65535 for the low and high frequency motors) and lengths (ms).
  static constexpr unsigned kLightLow = 0x3000, kLightHigh = 0x2000, kLightMs = 40;
  static constexpr unsigned kMediumLow = 0xA000, kMediumHigh = 0x7000, kMediumMs = 90;

  /// Starts SDL's game controller support and opens the controllers already connected. Null,
  /// with a "HAPTICS: ..." log line, when SDL cannot look for controllers at all.
  static std::unique_ptr<HapticsDevice> Open();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void Impact(HapticImpact impact) override;
  /// Controllers open for rumble now.
  size_t ControllerCount() const { return controllers.size(); }

 private:
  SdlHaptics() = default;
  // Closes unplugged controllers and opens new ones.
  void Rescan();

  std::vector<void*> controllers;       // SDL_GameController
  std::atomic<bool> rescanDue = false;  // set from SDL's event watch, which may run on any thread
};

}  // namespace bd
