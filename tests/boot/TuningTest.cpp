/*
 * Checks how the game's tuning is read from JSON and how faulty input is reported. ParseTuning
 * works on text and LoadTuning on a path; both return either the values or an error message. Most
 * tests start from GoodTuning, a complete valid document, and change one thing in it, so a failure
 * can only come from that change. The messages name the field by its path, such as
 * cars[0].basePrice, and the tests hold them to that wording.
 */
#include "boot/Tuning.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

namespace bd {
namespace {

// Returns a fresh document on each call, so a test may alter its copy freely.
nlohmann::json GoodTuning() {
  nlohmann::json doc = nlohmann::json::parse(R"({
    "levelBar": {"percentIncreasePerCarPurchased": 0.1, "percentIncreasePerCarSizePurchased": 0.05},
    "sound": {"voices": 4},
    "cars": [{
      "name": "Buggy", "basePrice": 100, "priceGrowthRate": 1.15, "baseEarnings": 1,
      "earningsMultiplier": 1.0, "minMaxSpawnRate": [0.5, 3.0], "maxLevelsForSpawning": 25,
      "sizeSettings": [{"sizePrice": 500, "size": 1.0}, {"sizePrice": 2500, "size": 1.2},
                       {"sizePrice": 12500, "size": 1.4}, {"sizePrice": 0, "size": 1.6}],
      "carUiSprite": "car_buggy", "carTemplate": "CarBuggy", "color": "#FF8000"}]
  })");
  // Four models and five treadmills that offer them.
  for (const char* name : {"Pickup", "Jeep", "Van"}) {
    // A deep copy, so renaming it leaves the first car alone. The names must differ, as a repeated
    // one is rejected.
    nlohmann::json car = doc["cars"][0];
    car["name"] = name;
    doc["cars"].push_back(car);
  }
  std::ifstream shipped(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
  // The world section comes from the shipped file, so these tests also depend on its contents. The
  // row that sets beltWidth to 20 fails validation only while the shipped treadmillSpacing is 20
  // or less.
  doc["world"] = nlohmann::json::parse(shipped)["world"];
  // The "treadmills" key does not exist yet; the first push_back turns the null value into an
  // array. Each braced list of name and value pairs becomes a JSON object.
  for (int t = 0; t < 5; ++t)
    doc["treadmills"].push_back({{"cars", {"Buggy", "Pickup", "Jeep", "Van"}},
                                 {"upgradePrices", {100, 400, 1600, 6400}},
                                 {"speeds", {10.0, 12.5, 15.0, 17.5, 20.0}}});
  return doc;
}

TEST(Tuning, TheShippedFileIsValid) {
  auto tuning = LoadTuning(std::filesystem::path(BELTDROP_ASSET_DIR) / "tuning.json");
  ASSERT_TRUE(tuning.has_value()) << tuning.error();
  EXPECT_FALSE(tuning->cars.empty());
  for (const CarModelTuning& car : tuning->cars) EXPECT_EQ(car.sizeSettings.size(), 4u) << car.name;
}

TEST(Tuning, ReadsEveryValue) {
  auto tuning = ParseTuning(GoodTuning().dump());
  ASSERT_TRUE(tuning.has_value()) << tuning.error();
  EXPECT_FLOAT_EQ(tuning->percentIncreasePerCarPurchased, 0.1f);
  EXPECT_EQ(tuning->soundVoices, 4);
  const CarModelTuning& car = tuning->cars.at(0);
  EXPECT_EQ(car.name, "Buggy");
  EXPECT_EQ(car.minMaxSpawnRate, glm::vec2(0.5f, 3.0f));
  EXPECT_EQ(car.sizeSettings[2].sizePrice, 12500);
  EXPECT_EQ(car.carTemplate, "CarBuggy");
  // The green part of #FF8000 is hex 80, that is 128 of 255, or about 0.502.
  EXPECT_NEAR(car.color.g, 128.0f / 255.0f, 1e-6f);
  ASSERT_EQ(tuning->treadmills.size(), 5u);
  EXPECT_EQ(tuning->treadmills[2].cars[1], "Pickup");
  EXPECT_EQ(tuning->treadmills[2].upgradePrices[3], 6400);
  EXPECT_FLOAT_EQ(tuning->treadmills[2].speeds[4], 20.0f);
}

TEST(Tuning, BadValuesNameTheFieldAndTheReason) {
  // Each row replaces one value. Wrong type, out of range and wrong list length have messages of
  // their own. The growth rate of 90 is itself a valid number and fails only in combination: a
  // price of 100 grown over 25 levels passes 1e48.
  struct Case {
    const char* pointer;  // JSON pointer of the value to replace
    nlohmann::json value;
    const char* expected;  // start of the message
  } cases[] = {
      {"/levelBar/percentIncreasePerCarPurchased", 0,
       "levelBar.percentIncreasePerCarPurchased: must be a finite number above 0"},
      {"/levelBar/percentIncreasePerCarPurchased", "lots",
       "levelBar.percentIncreasePerCarPurchased: must be a number"},
      {"/sound/voices", 0, "sound.voices: must be between 1 and 32"},
      {"/cars/0/priceGrowthRate", -1.0, "cars[0].priceGrowthRate: must be a finite number above 0"},
      {"/cars/0/priceGrowthRate", 90.0,
       "cars[0].priceGrowthRate: the price at maxLevelsForSpawning overflows"},
      {"/cars/0/basePrice", 1.5, "cars[0].basePrice: must be a whole number"},
      {"/cars/0/maxLevelsForSpawning", 0, "cars[0].maxLevelsForSpawning: must be between 1"},
      {"/cars/0/minMaxSpawnRate", nlohmann::json::array({0.5}),
       "cars[0].minMaxSpawnRate: must be two numbers"},
      {"/cars/0/minMaxSpawnRate", nlohmann::json::array({0.0, 1.0}),
       "cars[0].minMaxSpawnRate: both spawn intervals"},
      {"/cars/0/sizeSettings", nlohmann::json::array(),
       "cars[0].sizeSettings: must list exactly 4 size levels"},
      {"/cars/0/sizeSettings/1/size", 0.0, "cars[0].sizeSettings[1].size: must be a finite number above 0"},
      {"/cars/0/name", "", "cars[0].name: must be a non-empty text"},
      {"/cars", nlohmann::json::array(), "cars: must be a non-empty list"},
      {"/world/beltWidth", 20.0, "world.beltWidth: must be below treadmillSpacing"},
      {"/world/car/bodySize", nlohmann::json::array({1, 0, 1}),
       "world.car.bodySize: must be three numbers above 0"},
      {"/world/car/minMaxPerlinFrequency", nlohmann::json::array({2, 1}),
       "world.car.minMaxPerlinFrequency: must be [min, max]"},
      {"/world/earningsFrequency", 0, "world.earningsFrequency: must be a finite number above 0"},
      {"/cars/0/color", "orange", "cars[0].color: must be a colour written #RRGGBB"},
      {"/treadmills/4", nullptr, "treadmills[4]: must be an object"},
      {"/treadmills/1/cars/2", "Hovercraft", "treadmills[1].cars[2]: \"Hovercraft\" is not a model of cars"},
      {"/treadmills/0/cars", nlohmann::json::array({"Buggy"}), "treadmills[0].cars: must list at least 4"},
      {"/treadmills/3/upgradePrices", nlohmann::json::array({1, 2}),
       "treadmills[3].upgradePrices: must list exactly 4"},
      {"/treadmills/3/upgradePrices/0", -5, "treadmills[3].upgradePrices[0]: must be a whole number"},
      {"/treadmills/2/speeds", nlohmann::json::array({1, 2, 3, 4}),
       "treadmills[2].speeds: must list exactly 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    nlohmann::json doc = GoodTuning();
    // The pointer addresses a place in the nested document, with list positions as numbers. A null
    // value, as for /treadmills/4, replaces the entry and keeps the list at five.
    doc[nlohmann::json::json_pointer(c.pointer)] = c.value;
    auto tuning = ParseTuning(doc.dump());
    ASSERT_FALSE(tuning.has_value());
    // rfind with position 0 can match only at the very start, so this tests for a prefix and the
    // rows may leave out the end of a message.
    EXPECT_EQ(tuning.error().rfind(c.expected, 0), 0u) << tuning.error();
  }
}

TEST(Tuning, MissingFieldsDuplicateNamesBrokenJsonAndMissingFilesFailClearly) {
  nlohmann::json doc = GoodTuning();
  doc["cars"][0].erase("baseEarnings");
  // An absent field is told apart from one of the wrong type.
  EXPECT_EQ(ParseTuning(doc.dump()).error(), "cars[0].baseEarnings: is missing");

  doc = GoodTuning();
  doc["cars"].push_back(doc["cars"][0]);
  // The good document has cars 0 to 3, so the copy lands at 4. The later of the two is blamed, not
  // the first.
  EXPECT_EQ(ParseTuning(doc.dump()).error(), "cars[4].name: \"Buggy\" is used by another model");

  // Broken JSON names the place, counted from 1.
  const std::pair<const char*, const char*> broken[] = {
      {"{ not json", "not valid JSON at line 1, column 4: "},
      {"{\n  \"levelBar\": {,\n}", "not valid JSON at line 2, column 16: "},
      {"{\"a\": 1}\n\n  x", "not valid JSON at line 3, column 3: "},
      {"", "not valid JSON at line 1, column 1: "},
  };
  for (const auto& [text, expected] : broken) {
    SCOPED_TRACE(text);
    auto parsed = ParseTuning(text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_TRUE(parsed.error().starts_with(expected)) << parsed.error();
    // The message must stay on one line even when the faulty text has line breaks.
    EXPECT_EQ(parsed.error().find('\n'), std::string::npos) << parsed.error();
  }
  auto missing = LoadTuning("/nonexistent/tuning.json");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "/nonexistent/tuning.json: cannot be read");
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  // An existing folder gets its own message, apart from the one for a path that cannot be read.
  EXPECT_EQ(LoadTuning(folder).error(), folder.string() + ": is a folder, not a file");
}

}  // namespace
}  // namespace bd
