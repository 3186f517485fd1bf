#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bd {

/// The two strengths of impact the game uses.
enum class HapticImpact { Light, Medium };

/// A device that can rumble (a game controller), or nothing.
class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  /// One short impact; a device that cannot rumble at the moment ignores it.
  virtual void Impact(HapticImpact impact) = 0;
};

/// Light and medium impacts behind a global on/off switch. While off, impacts do nothing.
/// Every impact that fires is recorded (tests, reports), with or without a device.
class Haptics {
 public:
  /// The record keeps at least this many of the latest impacts and drops the oldest block
  /// once it holds twice as many.
  static constexpr size_t kRecordKeep = 4096;

  /// Without a device impacts are recorded only.
  explicit Haptics(std::unique_ptr<HapticsDevice> device = nullptr);
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  /// A light impact (purchases); nothing while switched off.
  void LightImpact() { Fire(HapticImpact::Light); }
  /// A medium impact (blasts); nothing while switched off.
  void MediumImpact() { Fire(HapticImpact::Medium); }
  /// The global switch; on at start.
  void SetEnabled(bool value) { enabled = value; }
  bool IsEnabled() const { return enabled; }
  /// The latest impacts that fired, oldest first (see `kRecordKeep`).
  const std::vector<HapticImpact>& Fired() const { return fired; }
  /// Impacts fired since the start (or the last `ClearFired`), including dropped records.
  uint64_t FiredCount() const { return firedCount; }
  void ClearFired();

 private:
  void Fire(HapticImpact impact);

  std::unique_ptr<HapticsDevice> device;
  std::vector<HapticImpact> fired;
  uint64_t firedCount = 0;
  bool enabled = true;
};

}  // namespace bd
