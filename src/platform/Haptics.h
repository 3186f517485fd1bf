#pragma once

#include <memory>
#include <vector>

namespace bd {

enum class HapticImpact { Light, Medium };

/// A device that can rumble (a game controller), or nothing.
class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  virtual void Impact(HapticImpact impact) = 0;
};

/// Light and medium impacts behind a global on/off switch. While off, impacts do nothing.
/// Every impact that fires is recorded (tests, reports).
class Haptics {
 public:
  explicit Haptics(std::unique_ptr<HapticsDevice> device = nullptr);
  ~Haptics();

  void LightImpact() { Fire(HapticImpact::Light); }
  void MediumImpact() { Fire(HapticImpact::Medium); }
  void SetEnabled(bool value) { enabled = value; }
  bool IsEnabled() const { return enabled; }
  const std::vector<HapticImpact>& Fired() const { return fired; }
  void ClearFired() { fired.clear(); }

 private:
  void Fire(HapticImpact impact);

  std::unique_ptr<HapticsDevice> device;
  std::vector<HapticImpact> fired;
  bool enabled = true;
};

}  // namespace bd
