#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/text/Culture.h"

namespace bd {

class CarData;

/// Keeps the cars on the belts across launches: at pause, focus loss and quit it writes the
/// model, world position and rotation of every child of every cars parent to the preference
/// store, and at start it spawns them again through each parent's `CarSpawner`. Counters,
/// sizes and velocities are not kept.
class SaveManager : public Component {
 public:
  /// Most cars restored per cars parent; far beyond what a belt holds.
  static constexpr int32_t kMaxSavedCars = 20000;
  /// The name of the culture the saved car vectors were written in ("invariant" for the
  /// invariant culture); absent in saves from before it was kept, which read in the current one.
  static constexpr const char* kCultureKey = "beltdrop.carStateCulture";

  /// The cars parents to save and restore, in order; each carries a `CarSpawner`. Their
  /// object names form the keys, so they must stay the same once saves exist.
  std::vector<Ref<GameObject>> carsParents;
  /// Every car model; a saved type is an index into this list, so its order must not change.
  std::vector<const CarData*> carsData;

  /// Spawns the saved cars of every cars parent. An entry that cannot be used is logged
  /// (naming its key and why) and skipped; the following entries are still restored.
  void LoadLastState();
  /// Writes the cars of every cars parent, then logs the warning "Current state saved".
  void SaveCurrentState();

  /// "LastCarsAmount_" + parent name.
  static std::string CarsAmountKey(std::string_view parentName);
  /// "CarState" + index + "childOf" + parent name + field ("type", "position" or "rotation").
  static std::string CarStateKey(int32_t index, std::string_view parentName, std::string_view field);
  /// x_y_z, each in the default float text (7 significant digits) of `culture`.
  static std::string FormatVector(const glm::vec3& value, const Culture& culture);
  /// Reads the first three "_"-separated pieces as floats of `culture`; returns why not when
  /// the text is empty, has fewer pieces, or a piece is not a finite number.
  static std::expected<glm::vec3, std::string> ParseVector(std::string_view text, const Culture& culture);

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  // Writes one parent's count and the entries of each of its cars.
  void SaveParent(GameObject& parent);
  // Restores one parent's saved cars, skipping unusable entries.
  void LoadParent(GameObject& parent, const Culture& culture);
  // The culture the saved vectors were written in; the current one for older saves.
  Culture SavedCulture() const;
  // Index of `carData` in `carsData`, or -1.
  int32_t IndexOf(const CarData* carData) const;
};

}  // namespace bd
