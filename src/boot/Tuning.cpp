/*
 * Turns a JSON text into a Tuning, or into one message that names the first bad field. LoadTuning
 * reads the file and passes its text to ParseTuning, which hands a single Reader through the
 * section functions. After a problem these mostly carry on with fallback values, so a result means
 * something only while the Reader has not failed, and ParseTuning checks that before returning
 * one. Cars are read before treadmills because treadmills refer to them by name. FindCarModel and
 * ApplyCarModel then serve code that uses the finished tuning.
 */
#include "boot/Tuning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace bd {
namespace {

using nlohmann::json;

// Walks a JSON document and records the first problem with the path of the field.
class Reader {
 public:
  bool Failed() const { return !error.empty(); }
  const std::string& Error() const { return error; }

  // Later problems are dropped, since they may merely follow from the first. Callers can therefore
  // keep reading after a failure without hiding its cause. The joined text contains at least the
  // colon, so a recorded error is never empty, which is what Failed relies on.
  void Fail(const std::string& path, const std::string& reason) {
    if (error.empty()) error = path + ": " + reason;
  }

  // Null has two meanings: a failure was recorded, or an optional key is absent. A parent that is
  // not an object fails even for an optional key. A key whose value is JSON null counts as present
  // and is left to the caller's type check. The pointer leads into the document and is valid only
  // as long as that lives.
  const json* Field(const json& object, const std::string& path, const char* key, bool required = true) {
    if (!object.is_object()) {
      Fail(path, "must be an object");
      return nullptr;
    }
    auto found = object.find(key);
    if (found == object.end()) {
      if (required) Fail(Join(path, key), "is missing");
      return nullptr;
    }
    return &*found;
  }

  float Float(const json& object, const std::string& path, const char* key, float fallback, bool required,
              float min, float max, bool minExclusive = false) {
    const json* value = Field(object, path, key, required);
    if (value == nullptr) return fallback;
    std::string at = Join(path, key);
    if (!value->is_number()) {
      Fail(at, "must be a number");
      return fallback;
    }
    // The limits are tested on the double, before narrowing, so a number too large for a float is
    // refused instead of being converted. With `minExclusive` the lower limit itself is refused:
    // for a minimum of 0, the value 0 fails and 0.5 passes.
    double v = value->get<double>();
    bool below = minExclusive ? v <= min : v < min;
    if (!std::isfinite(v) || below || v > max) {
      Fail(at, RangeText(min, max, minExclusive));
      return fallback;
    }
    return static_cast<float>(v);
  }

  int32_t Int(const json& object, const std::string& path, const char* key, int32_t fallback, bool required,
              int64_t min, int64_t max) {
    const json* value = Field(object, path, key, required);
    if (value == nullptr) return fallback;
    std::string at = Join(path, key);
    // The library stores 5.0 as a floating-point number, so it is refused here although its value
    // is whole.
    if (!value->is_number_integer()) {
      Fail(at, "must be a whole number");
      return fallback;
    }
    // Read and compared with 64 bits, so 3000000000 is reported as out of range rather than
    // wrapping to a negative int32_t. The final cast relies on callers passing limits that fit 32
    // bits.
    int64_t v = value->get<int64_t>();
    if (v < min || v > max) {
      Fail(at, "must be between " + std::to_string(min) + " and " + std::to_string(max));
      return fallback;
    }
    return static_cast<int32_t>(v);
  }

  std::string Text(const json& object, const std::string& path, const char* key, bool required) {
    const json* value = Field(object, path, key, required);
    if (value == nullptr) return {};
    // The type test comes first because asking the library for a string from another type throws.
    if (!value->is_string() || value->get<std::string>().empty()) {
      Fail(Join(path, key), "must be a non-empty text");
      return {};
    }
    return value->get<std::string>();
  }

  // Fields of the root have an empty path and appear as the bare key, such as "cars"; deeper ones
  // read like "cars[2].basePrice".
  static std::string Join(const std::string& path, const char* key) {
    return path.empty() ? key : path + "." + key;
  }

 private:
  // For an exclusive minimum of 0 and a maximum of 3600 the text is "must be a finite number above
  // 0 up to 3600". An upper limit of 1e30 or more is left out.
  static std::string RangeText(double min, double max, bool minExclusive) {
    std::ostringstream text;
    text << "must be a finite number " << (minExclusive ? "above " : "from ") << min;
    if (max < 1e30) text << " up to " << max;
    return text.str();
  }

  std::string error;
};

// A little below the largest float, which is about 3.4e38, so the check in ReadCar keeps some
// margin.
constexpr float kHuge = 3.0e38f;

// Reads on after a bad field and returns a model that may hold fallback values, so the caller has
// to ask the Reader before relying on it.
CarModelTuning ReadCar(Reader& reader, const json& car, const std::string& path) {
  CarModelTuning model;
  model.name = reader.Text(car, path, "name", true);
  model.basePrice = reader.Int(car, path, "basePrice", 1, true, 1, 1000000000);
  model.priceGrowthRate = reader.Float(car, path, "priceGrowthRate", 1.0f, true, 0.0f, 100.0f, true);
  model.baseEarnings = reader.Int(car, path, "baseEarnings", 0, true, 0, 1000000000);
  model.earningsMultiplier = reader.Float(car, path, "earningsMultiplier", 1.0f, true, 0.0f, 1.0e6f);
  model.maxLevelsForSpawning = reader.Int(car, path, "maxLevelsForSpawning", 1, true, 1, 100000);
  if (const json* rates = reader.Field(car, path, "minMaxSpawnRate")) {
    std::string at = Reader::Join(path, "minMaxSpawnRate");
    if (!rates->is_array() || rates->size() != 2 || !(*rates)[0].is_number() || !(*rates)[1].is_number()) {
      reader.Fail(at, "must be two numbers [seconds at the top level, seconds at level 0]");
    } else {
      // The first number belongs to the top level and the second to level 0. Their order is not
      // checked, so the first may be the larger.
      double x = (*rates)[0].get<double>();
      double y = (*rates)[1].get<double>();
      if (!std::isfinite(x) || !std::isfinite(y) || x <= 0.0 || y <= 0.0 || x > 3600.0 || y > 3600.0) {
        reader.Fail(at, "both spawn intervals must be finite seconds above 0 up to 3600");
      } else {
        model.minMaxSpawnRate = {static_cast<float>(x), static_cast<float>(y)};
      }
    }
  }
  if (const json* sizes = reader.Field(car, path, "sizeSettings")) {
    std::string at = Reader::Join(path, "sizeSettings");
    if (!sizes->is_array() || sizes->size() != CarData::kSizeLevels) {
      reader.Fail(at, "must list exactly " + std::to_string(CarData::kSizeLevels) + " size levels");
    } else {
      // An entry that is not an object is caught by the Reader under its own path, for example
      // "cars[0].sizeSettings[1]".
      for (size_t i = 0; i < sizes->size(); ++i) {
        std::string entry = at + "[" + std::to_string(i) + "]";
        SizeSettings size;
        size.sizePrice = reader.Int((*sizes)[i], entry, "sizePrice", 0, true, 0, 2147483647);
        size.size = reader.Float((*sizes)[i], entry, "size", 1.0f, true, 0.0f, 100.0f, true);
        model.sizeSettings.push_back(size);
      }
    }
  }
  model.carUiSprite = reader.Text(car, path, "carUiSprite", true);
  model.carTemplate = reader.Text(car, path, "carTemplate", true);
  if (const json* color = reader.Field(car, path, "color", false)) {
    unsigned rgb = 0;
    // Anything but a string becomes an empty text, which the length test then refuses. An absent
    // colour skips this block and leaves the model's default.
    std::string text = color->is_string() ? color->get<std::string>() : std::string();
    if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x", &rgb) != 1) {
      reader.Fail(Reader::Join(path, "color"), "must be a colour written #RRGGBB");
    } else {
      // Two hex digits per channel, scaled to 0 to 1: #FF8000 gives 255, 128 and 0, so about (1.0,
      // 0.502, 0.0).
      model.color = glm::vec3((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) / 255.0f;
    }
  }
  if (!reader.Failed()) {
    // The top price must stay a finite float, or it could not be converted to a price.
    float top = std::pow(model.priceGrowthRate, static_cast<float>(model.maxLevelsForSpawning)) *
                static_cast<float>(model.basePrice);
    // A growth rate of 2 over 200 levels gives about 1.6e60, which is infinite as a float, and is
    // refused. A rate of 1.15 over 100 levels at a base price of 100 reaches about 1.2e8 and
    // passes.
    if (!std::isfinite(top) || top > kHuge)
      reader.Fail(Reader::Join(path, "priceGrowthRate"),
                  "the price at maxLevelsForSpawning overflows; lower the growth rate or the maximum level");
  }
  return model;
}

glm::vec2 Pair(Reader& reader, const json& object, const std::string& path, const char* key,
               glm::vec2 fallback, float min, float max) {
  const json* value = reader.Field(object, path, key);
  if (value == nullptr) return fallback;
  if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number() || !(*value)[1].is_number()) {
    reader.Fail(Reader::Join(path, key), "must be two numbers");
    return fallback;
  }
  glm::vec2 pair((*value)[0].get<float>(), (*value)[1].get<float>());
  // Three comparisons bound both numbers: the first is at least `min`, the second at most `max`,
  // and the first is not above the second. Within 0 to 100, [2, 2] passes and [5, 3] fails.
  if (!std::isfinite(pair.x) || !std::isfinite(pair.y) || pair.x < min || pair.y > max || pair.x > pair.y) {
    reader.Fail(Reader::Join(path, key),
                "must be [min, max] within " + std::to_string(min) + " to " + std::to_string(max));
    return fallback;
  }
  return pair;
}

WorldTuning ReadWorld(Reader& reader, const json& world) {
  // The struct's own defaults are passed as fallbacks. They reach a finished tuning only through
  // optional fields, since a missing required field makes the whole parse fail.
  WorldTuning t;
  const std::string at = "world";
  t.treadmillSpacing = reader.Float(world, at, "treadmillSpacing", t.treadmillSpacing, true, 1.0f, 1000.0f);
  t.beltLength = reader.Float(world, at, "beltLength", t.beltLength, true, 4.0f, 1000.0f);
  t.beltWidth = reader.Float(world, at, "beltWidth", t.beltWidth, true, 1.0f, 1000.0f);
  // Compared only when both values were really read, so a fallback cannot cause a second,
  // misleading message. Equal width and spacing are refused as well.
  if (!reader.Failed() && t.beltWidth >= t.treadmillSpacing)
    reader.Fail("world.beltWidth", "must be below treadmillSpacing");
  t.spawnPoints = reader.Int(world, at, "spawnPoints", t.spawnPoints, true, 1, 16);
  t.beltStartSpeed = reader.Float(world, at, "beltStartSpeed", t.beltStartSpeed, true, 0.0f, 10000.0f);
  t.beltTextureScroll = reader.Float(world, at, "beltTextureScroll", t.beltTextureScroll, true, 0.0f, 100.0f);
  t.earningsFrequency =
      reader.Float(world, at, "earningsFrequency", t.earningsFrequency, true, 0.0f, 3600.0f, true);
  t.pushForce = reader.Float(world, at, "pushForce", t.pushForce, true, 0.0f, 1.0e7f);
  t.coinEffects = reader.Int(world, at, "coinEffects", t.coinEffects, true, 1, 64);
  t.coinFlightSeconds =
      reader.Float(world, at, "coinFlightSeconds", t.coinFlightSeconds, true, 0.0f, 60.0f, true);
  if (const json* car = reader.Field(world, at, "car")) {
    const std::string c = "world.car";
    CarBuild& b = t.car;
    b.mass = reader.Float(*car, c, "mass", b.mass, true, 0.0f, 10000.0f, true);
    if (const json* size = reader.Field(*car, c, "bodySize")) {
      if (!size->is_array() || size->size() != 3) {
        reader.Fail(c + ".bodySize", "must be three numbers [width, height, length]");
      } else {
        for (int i = 0; i < 3; ++i) {
          const json& v = (*size)[static_cast<size_t>(i)];
          if (!v.is_number() || !(v.get<double>() > 0.0) || v.get<double>() > 100.0)
            reader.Fail(c + ".bodySize", "must be three numbers above 0 up to 100");
          else
            b.bodySize[i] = v.get<float>();
        }
      }
    }
    b.wheelRadius = reader.Float(*car, c, "wheelRadius", b.wheelRadius, true, 0.0f, 10.0f, true);
    b.maxMotorTorque = reader.Float(*car, c, "maxMotorTorque", b.maxMotorTorque, true, 0.0f, 1.0e6f);
    b.maxSteeringAngle = reader.Float(*car, c, "maxSteeringAngle", b.maxSteeringAngle, true, 0.0f, 90.0f);
    if (const json* flag = reader.Field(*car, c, "useVelocityBasedSteering")) {
      if (!flag->is_boolean())
        reader.Fail(c + ".useVelocityBasedSteering", "must be true or false");
      else
        b.useVelocityBasedSteering = flag->get<bool>();
    }
    b.minMaxPerlinFrequency =
        Pair(reader, *car, c, "minMaxPerlinFrequency", b.minMaxPerlinFrequency, 0.0f, 100.0f);
    b.minMaxPerlinOffset = Pair(reader, *car, c, "minMaxPerlinOffset", b.minMaxPerlinOffset, -1.0e6f, 1.0e6f);
    b.steerHelpForce = reader.Float(*car, c, "steerHelpForce", b.steerHelpForce, true, 0.0f, 1.0e6f);
    b.bumpForce = reader.Float(*car, c, "bumpForce", b.bumpForce, true, 0.0f, 1000.0f);
    b.drag = reader.Float(*car, c, "drag", b.drag, true, 0.0f, 100.0f);
    // This field and the three after it are optional, so a document without them still loads with
    // the defaults of CarBuild.
    b.rightingDelay = reader.Float(*car, c, "rightingDelay", b.rightingDelay, false, 0.0f, 60.0f);
    b.rightingSpeed = reader.Float(*car, c, "rightingSpeed", b.rightingSpeed, false, 0.0f, 100.0f);
    b.hopSpeed = reader.Float(*car, c, "hopSpeed", b.hopSpeed, false, 0.0f, 100.0f);
    b.headingTurnSpeed = reader.Float(*car, c, "headingTurnSpeed", b.headingTurnSpeed, false, 0.0f, 100.0f);
  }
  return t;
}

// `cars` has to be the complete model list, because every name is checked against it.
TreadmillTuning ReadTreadmill(Reader& reader, const json& entry, const std::string& path,
                              const std::vector<CarModelTuning>& cars) {
  TreadmillTuning treadmill;
  if (const json* names = reader.Field(entry, path, "cars")) {
    std::string at = Reader::Join(path, "cars");
    if (!names->is_array() || names->size() < 4) {
      reader.Fail(at, "must list at least 4 car model names");
    } else {
      for (size_t i = 0; i < names->size() && !reader.Failed(); ++i) {
        // An entry that is not text becomes an empty name. Models cannot have an empty name, so it
        // is reported as unknown.
        std::string name = (*names)[i].is_string() ? (*names)[i].get<std::string>() : std::string();
        bool known = std::any_of(cars.begin(), cars.end(),
                                 [&](const CarModelTuning& car) { return car.name == name; });
        if (!known)
          reader.Fail(at + "[" + std::to_string(i) + "]", "\"" + name + "\" is not a model of cars");
        treadmill.cars.push_back(name);
      }
    }
  }
  if (const json* prices = reader.Field(entry, path, "upgradePrices")) {
    std::string at = Reader::Join(path, "upgradePrices");
    if (!prices->is_array() || prices->size() != kBeltUpgradeLevels) {
      reader.Fail(at, "must list exactly " + std::to_string(kBeltUpgradeLevels) + " prices");
    } else {
      for (size_t i = 0; i < prices->size(); ++i) {
        const json& price = (*prices)[i];
        // The type test has to stay in front: get throws on a value that is not a number, and the
        // short circuit keeps it from being called.
        if (!price.is_number_integer() || price.get<int64_t>() < 0 || price.get<int64_t>() > 2147483647)
          reader.Fail(at + "[" + std::to_string(i) + "]", "must be a whole number from 0 up to 2147483647");
        else
          treadmill.upgradePrices.push_back(static_cast<int32_t>(price.get<int64_t>()));
      }
    }
  }
  if (const json* speeds = reader.Field(entry, path, "speeds")) {
    std::string at = Reader::Join(path, "speeds");
    // One speed more than there are prices, because n upgrades lead through n + 1 levels, counting
    // the one before the first purchase.
    if (!speeds->is_array() || speeds->size() != kBeltUpgradeLevels + 1) {
      reader.Fail(at, "must list exactly " + std::to_string(kBeltUpgradeLevels + 1) + " speeds");
    } else {
      for (size_t i = 0; i < speeds->size(); ++i) {
        const json& speed = (*speeds)[i];
        if (!speed.is_number() || !std::isfinite(speed.get<double>()) || speed.get<double>() < 0.0 ||
            speed.get<double>() > 10000.0)
          reader.Fail(at + "[" + std::to_string(i) + "]", "must be a finite number from 0 up to 10000");
        else
          treadmill.speeds.push_back(speed.get<float>());
      }
    }
  }
  return treadmill;
}

}  // namespace

namespace {

// "not valid JSON at line L, column C: what the parser expected", from the parser's byte count.
std::string JsonErrorText(std::string_view text, const json::parse_error& error) {
  const size_t end = std::min<size_t>(error.byte > 0 ? error.byte - 1 : 0, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  // The library's text reads "[json.exception...] parse error at ...: <reason>".
  std::string_view reason = error.what();
  // Cuts the library's own position so that it does not appear twice. Without a colon and space
  // the whole text is kept.
  if (size_t colon = reason.find(": "); colon != std::string_view::npos) reason.remove_prefix(colon + 2);
  return fmt::format("not valid JSON at line {}, column {}: {}", line, column, reason);
}

}  // namespace

std::expected<Tuning, std::string> ParseTuning(std::string_view jsonText) {
  json root;
  try {
    root = json::parse(jsonText);
  } catch (const json::parse_error& error) {
    return std::unexpected(JsonErrorText(jsonText, error));
  }
  Reader reader;
  Tuning tuning;
  // A missing section records the failure inside Field; the null test merely skips reading it.
  if (const json* bar = reader.Field(root, "", "levelBar")) {
    tuning.percentIncreasePerCarPurchased =
        reader.Float(*bar, "levelBar", "percentIncreasePerCarPurchased", 0.1f, true, 0.0f, 1.0f, true);
    tuning.percentIncreasePerCarSizePurchased =
        reader.Float(*bar, "levelBar", "percentIncreasePerCarSizePurchased", 0.05f, true, 0.0f, 1.0f, true);
  }
  if (const json* sound = reader.Field(root, "", "sound")) {
    tuning.soundVoices = reader.Int(*sound, "sound", "voices", 8, true, 1, 32);
  }
  if (const json* cars = reader.Field(root, "", "cars")) {
    if (!cars->is_array() || cars->empty()) {
      reader.Fail("cars", "must be a non-empty list of car models");
    } else {
      std::set<std::string> names;
      for (size_t i = 0; i < cars->size() && !reader.Failed(); ++i) {
        std::string path = "cars[" + std::to_string(i) + "]";
        CarModelTuning model = ReadCar(reader, (*cars)[i], path);
        // insert reports false for a name already in the set. Names have to be unique because
        // treadmills and FindCarModel identify a model by name alone.
        if (!reader.Failed() && !names.insert(model.name).second)
          reader.Fail(path + ".name", "\"" + model.name + "\" is used by another model");
        tuning.cars.push_back(std::move(model));
      }
    }
  }
  // Skipped once an earlier section has failed, as the first error is already decided.
  if (const json* world = reader.Field(root, "", "world"); world != nullptr && !reader.Failed())
    tuning.world = ReadWorld(reader, *world);
  if (const json* treadmills = reader.Field(root, "", "treadmills");
      treadmills != nullptr && !reader.Failed()) {
    if (!treadmills->is_array() || treadmills->size() != kTreadmillCount) {
      reader.Fail("treadmills", "must list exactly " + std::to_string(kTreadmillCount) + " treadmills");
    } else {
      for (size_t t = 0; t < treadmills->size() && !reader.Failed(); ++t)
        tuning.treadmills.push_back(
            ReadTreadmill(reader, (*treadmills)[t], "treadmills[" + std::to_string(t) + "]", tuning.cars));
    }
  }
  // The one place where failures turn into the result. Up to here `tuning` may contain fallbacks
  // or incomplete lists, so nothing may leave before this test.
  if (reader.Failed()) return std::unexpected(reader.Error());
  return tuning;
}

std::expected<Tuning, std::string> LoadTuning(const std::filesystem::path& file) {
  std::error_code error;
  // Opening a folder as a stream can succeed on some platforms, so it is ruled out first. The
  // error_code overload does not throw; a path that does not exist gives false and fails at the
  // open below.
  if (std::filesystem::is_directory(file, error))
    return std::unexpected(file.string() + ": is a folder, not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(file.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::unexpected(file.string() + ": cannot be read");
  auto tuning = ParseTuning(text.str());
  if (!tuning) return std::unexpected(file.string() + ": " + tuning.error());
  return tuning;
}

// Overwrites the listed fields and replaces the old size list as a whole. The model's colour is
// not among them, so code that needs it has to look it up in the tuning.
void ApplyCarModel(const CarModelTuning& model, CarData& carData) {
  carData.name = model.name;
  carData.basePrice = model.basePrice;
  carData.priceGrowthRate = model.priceGrowthRate;
  carData.baseEarnings = model.baseEarnings;
  carData.earningsMultiplier = model.earningsMultiplier;
  carData.minMaxSpawnRate = model.minMaxSpawnRate;
  carData.maxLevelsForSpawning = model.maxLevelsForSpawning;
  carData.sizeSettings = model.sizeSettings;
  carData.carUiSprite = model.carUiSprite;
  carData.carTemplate = model.carTemplate;
}

const CarModelTuning* FindCarModel(const Tuning& tuning, std::string_view name) {
  // Returns a pointer into `tuning.cars`, valid until that list changes or the tuning is
  // destroyed, and null for an unknown name, which callers have to expect.
  for (const CarModelTuning& car : tuning.cars)
    if (car.name == name) return &car;
  return nullptr;
}

}  // namespace bd
