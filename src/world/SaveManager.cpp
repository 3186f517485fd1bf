/*
 * Turns the children of each listed parent object into preference entries, and those entries back
 * into spawned cars. Start runs the load; pause, focus loss and quit each run a full save, which
 * rewrites the entries parent by parent and commits once at the end. Both directions build their
 * keys with CarsAmountKey and CarStateKey and pass vectors through FormatVector and ParseVector,
 * so a change to a key or to the text form affects saves already stored. The save records the
 * culture of its numbers, and the load settles that culture before it parses the first vector.
 */
#include "world/SaveManager.h"

#include <cmath>

#include "core/CarData.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/text/NumberText.h"
#include "world/Car.h"
#include "world/CarSpawner.h"

namespace bd {

namespace {

constexpr char kVectorSeparator = '_';

}  // namespace

std::string SaveManager::CarsAmountKey(std::string_view parentName) {
  return "LastCarsAmount_" + std::string(parentName);
}

// Index 3, parent "Belt" and field "type" give "CarState3childOfBelttype". Two parents with the
// same name would share their keys, and the later one saved would overwrite the other.
std::string SaveManager::CarStateKey(int32_t index, std::string_view parentName, std::string_view field) {
  return "CarState" + std::to_string(index) + "childOf" + std::string(parentName) + std::string(field);
}

std::string SaveManager::FormatVector(const glm::vec3& value, const Culture& culture) {
  return NumberText::FormatGeneral(value.x, culture) + kVectorSeparator +
         NumberText::FormatGeneral(value.y, culture) + kVectorSeparator +
         NumberText::FormatGeneral(value.z, culture);
}

// Pieces after the third are ignored, so "1_2_3_4" reads as (1, 2, 3).
std::expected<glm::vec3, std::string> SaveManager::ParseVector(std::string_view text,
                                                               const Culture& culture) {
  if (text.empty()) return std::unexpected("the text is absent or empty");
  glm::vec3 value(0.0f);
  size_t start = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (start > text.size())
      return std::unexpected("fewer than three '_'-separated numbers in \"" + std::string(text) + "\"");
    const size_t end = text.find(kVectorSeparator, start);
    const std::string_view piece =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    auto parsed = NumberText::ParseFloat(piece, culture);
    if (!parsed)
      return std::unexpected(parsed.error() + " (\"" + std::string(piece) + "\" in \"" + std::string(text) +
                             "\")");
    // The finite check below runs on the converted value, so a number that only becomes infinite
    // as a float is refused too.
    const auto component = static_cast<float>(*parsed);
    // A car placed at an infinite or undefined spot would break the physics world.
    if (!std::isfinite(component))
      return std::unexpected("\"" + std::string(piece) + "\" in \"" + std::string(text) +
                             "\" is not a finite number");
    value[axis] = component;
    // After the last piece, start goes one past the text's size, which marks that nothing is left.
    // "1_2" has size 3, so start becomes 4 and the third pass reports too few numbers; "1_2_" has
    // size 4, so start equals the size and the third piece is an empty string handed to
    // ParseFloat.
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
  }
  return value;
}

void SaveManager::Start() { LoadLastState(); }

void SaveManager::OnApplicationPause(bool paused) {
  if (paused) SaveCurrentState();
}

void SaveManager::OnApplicationFocus(bool focused) {
  if (!focused) SaveCurrentState();
}

void SaveManager::OnApplicationQuit() { SaveCurrentState(); }

// Compares addresses, not contents; if a model is listed twice, the first index is returned.
int32_t SaveManager::IndexOf(const CarData* carData) const {
  for (size_t i = 0; i < carsData.size(); ++i)
    if (carsData[i] == carData) return static_cast<int32_t>(i);
  return -1;
}

void SaveManager::SaveCurrentState() {
  // The vectors stay in the current culture's text, as older saves are; the culture's name
  // beside them lets a later start under another culture read them right.
  const Culture& culture = Culture::Current();
  GetEngine().Prefs().SetString(kCultureKey, culture.Name().empty() ? "invariant" : culture.Name());
  for (const Ref<GameObject>& entry : carsParents)
    if (GameObject* parent = entry.Get()) SaveParent(*parent);
  // Said only once the cars are in the file; the store logs why when they cannot be.
  if (GetEngine().Prefs().Commit()) {
    Log::Warning("Current state saved");
  } else {
    Log::Error("Current state could not be saved");
  }
}

void SaveManager::SaveParent(GameObject& parent) {
  PreferenceStore& prefs = GetEngine().Prefs();
  const Transform& cars = parent.GetTransform();
  // The count is the number of children, and entries are keyed by child index. When a belt goes
  // from 5 cars to 3, the entries for 3 and 4 stay in the store, but the load stops at the count
  // and does not read them.
  prefs.SetInt(CarsAmountKey(parent.name), cars.ChildCount());
  const Culture& culture = Culture::Current();
  for (int i = 0; i < cars.ChildCount(); ++i) {
    Transform& child = cars.GetChild(i);
    const Car* car = child.Owner().GetComponent<Car>();
    // A child without a Car and a car whose model is not in the list both end up as -1 here.
    const int32_t type = car != nullptr ? IndexOf(car->GetCarData()) : -1;
    if (type < 0) {
      Log::Error("No matching car data found.");
      continue;
    }
    prefs.SetInt(CarStateKey(i, parent.name, "type"), type);
    prefs.SetString(CarStateKey(i, parent.name, "position"), FormatVector(child.Position(), culture));
    prefs.SetString(CarStateKey(i, parent.name, "rotation"), FormatVector(child.LocalEulerAngles(), culture));
  }
}

Culture SaveManager::SavedCulture() const {
  const PreferenceStore& prefs = GetEngine().Prefs();
  if (!prefs.HasKey(kCultureKey)) return Culture::Current();
  const std::string name = prefs.GetString(kCultureKey, "");
  auto culture = Culture::FromName(name);
  if (culture) return *culture;
  Log::Error("Saved cars' culture \"{}\" is unknown ({}); reading them in the current culture.", name,
             culture.error());
  return Culture::Current();
}

void SaveManager::LoadLastState() {
  // Read once for all parents, since a single culture key covers every vector of a save.
  const Culture culture = SavedCulture();
  for (const Ref<GameObject>& entry : carsParents)
    if (GameObject* parent = entry.Get()) LoadParent(*parent, culture);
}

void SaveManager::LoadParent(GameObject& parent, const Culture& culture) {
  const PreferenceStore& prefs = GetEngine().Prefs();
  int32_t count = prefs.GetInt(CarsAmountKey(parent.name), 0);
  if (count <= 0) return;
  if (count > kMaxSavedCars) {
    // A damaged count must not stall the start walking millions of absent entries.
    Log::Error("Saved car count of '{}' is {}; restoring at most {}.", parent.name, count, kMaxSavedCars);
    count = kMaxSavedCars;
  }
  // Looked up only after the count is known to be positive, so a parent with nothing saved needs
  // no spawner and logs no error.
  CarSpawner* spawner = parent.GetComponent<CarSpawner>();
  if (spawner == nullptr) {
    Log::Error("Saved cars of '{}' not restored: the object has no CarSpawner.", parent.name);
    return;
  }
  // A bad entry costs only its own car: the others of this and every later parent still come back.
  auto skip = [](const std::string& key, std::string_view reason) {
    Log::Error("Saved car skipped: {}: {}", key, reason);
  };
  for (int32_t i = 0; i < count; ++i) {
    const std::string typeKey = CarStateKey(i, parent.name, "type");
    // An absent type reads as 0, which is a valid index whenever the list has a first model. An
    // entry that is wholly absent is therefore dropped at its position, whose empty text
    // ParseVector refuses.
    const int32_t type = prefs.GetInt(typeKey, 0);
    // The negative test has to come first, because -1 cast to size_t would become a huge index.
    if (type < 0 || static_cast<size_t>(type) >= carsData.size() ||
        carsData[static_cast<size_t>(type)] == nullptr) {
      skip(typeKey, "model index " + std::to_string(type) + " is not in the car list");
      continue;
    }
    const std::string positionKey = CarStateKey(i, parent.name, "position");
    auto position = ParseVector(prefs.GetString(positionKey, ""), culture);
    if (!position) {
      skip(positionKey, position.error());
      continue;
    }
    const std::string rotationKey = CarStateKey(i, parent.name, "rotation");
    auto rotation = ParseVector(prefs.GetString(rotationKey, ""), culture);
    if (!rotation) {
      skip(rotationKey, rotation.error());
      continue;
    }
    // Reached only when type, position and rotation have all been read, so no car is spawned from
    // a partial entry.
    spawner->SpawnCar(*carsData[static_cast<size_t>(type)], *position, *rotation);
  }
}

}  // namespace bd
