/*
 * Plays whole launches of a small world and checks what the save manager leaves in a
 * PreferenceStore and what it brings back from one. The store outlives the Launch objects built on
 * it, so a second Launch stands for a restart: cars are spawned, a pause, focus loss or quit
 * writes them, the first Launch is destroyed, and the next one restores them in its first step.
 * Tests of damaged data write the keys by hand before launching instead. The display culture
 * belongs to no launch, so the tests that change it hold a guard that resets it.
 */
#include "world/SaveManager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CarData.h"
#include "engine/base/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "engine/text/Culture.h"
#include "support/BorrowedStore.h"
#include "support/TestEngine.h"
#include "world/Car.h"
#include "world/CarEarnings.h"
#include "world/CarSpawner.h"

namespace bd {
namespace {

// Earnings and sizes are the same for all models, so the tests tell models apart by address. The
// template name must differ per model, "Red" giving "RedCar", because Launch registers one
// template under each.
void SetUpModel(CarData& model, const std::string& name) {
  model.name = name;
  model.baseEarnings = 10;
  model.sizeSettings = {{0, 1.0f}, {10, 2.0f}};
  model.carTemplate = name + "Car";
}

// The catalogue of every launch: two listed models and one the save manager does not know.
struct Catalogue {
  Catalogue() {
    SetUpModel(red, "Red");
    SetUpModel(blue, "Blue");
    SetUpModel(green, "Green");
  }
  // Car templates and the save manager keep pointers to these members, and the tests compare
  // GetCarData() with their addresses. A catalogue therefore has to stay in place and outlive the
  // launches built on it.
  CarData red;
  CarData blue;
  CarData green;
};

// One launch of the game on `profile`: two treadmills (cars parents with spawners) and the
// save manager over both, knowing red and blue only. Cars float where they are put.
struct Launch {
  Launch(PreferenceStore& profile, const Catalogue& catalogue) : test(Services(profile)) {
    // Green gets a template too, although the save manager is not told of it, so that a test can
    // spawn a car whose model has no place in the list. Templates are registered before the first
    // step, which already needs them to rebuild saved cars.
    for (const CarData* model : {&catalogue.red, &catalogue.blue, &catalogue.green})
      ObjectTemplates::Of(test.engine()).Register(model->carTemplate, [model](Scene& scene) -> GameObject& {
        GameObject& car = scene.CreateObject(model->carTemplate);
        car.AddComponent<Rigidbody>().isKinematic = true;
        car.AddComponent<BoxCollider>();
        car.AddComponent<Car>().carData = model;
        // The label hangs under the car and not under the treadmill, so Cars(), which walks the
        // treadmill's direct children, does not meet it.
        GameObject& label = scene.CreateObject("Label", &car);
        auto& earnings = car.AddComponent<CarEarnings>();
        earnings.earningsRenderingParent = &label;
        earnings.coinsAccumulatedText = &label.AddComponent<WorldText>();
        return car;
      });
    // Build runs in the constructor body because its lambda fills spawners and manager, members
    // that are initialised after test.
    test.Build([&](Scene& scene) {
      GameObject& treadmills = scene.CreateObject("Treadmills");
      auto& saver = scene.CreateObject("SaveManager").AddComponent<SaveManager>();
      // A saved type is an index into this list: 0 is red, 1 is blue, and 2 is already past the
      // end. Reordering the list would change which model an existing save restores.
      saver.carsData = {&catalogue.red, &catalogue.blue};
      for (int i = 0; i < 2; ++i) {
        // The object's name becomes part of the save keys, as in "LastCarsAmount_Treadmill0", so
        // the literal keys in the tests depend on it.
        GameObject& parent = scene.CreateObject("Treadmill" + std::to_string(i), &treadmills);
        spawners.push_back(&parent.AddComponent<CarSpawner>());
        saver.carsParents.emplace_back(&parent);
      }
      manager = &saver;
    });
    test.Step();  // start: the saved cars come back
  }
  // Called from the initialiser of test, before the other members exist, hence static. The store
  // is only borrowed: the tests go on reading the profile after the launch is gone.
  static EngineServices Services(PreferenceStore& profile) {
    EngineServices services;
    services.prefs = test::BorrowedStore::Of(profile);
    return services;
  }

  // The cars under treadmill `i`, in child order.
  std::vector<Car*> Cars(int i) const {
    // The list is a copy, so a caller may despawn cars while looping over it. Its order matches
    // the entry numbers of a save: the car at index 1 is the one stored under "CarState1...".
    std::vector<Car*> cars;
    for (Transform* child : spawners[static_cast<size_t>(i)]->GetTransform().Children())
      cars.push_back(child->Owner().GetComponent<Car>());
    return cars;
  }

  test::TestEngine test;
  // These point into the scene that test owns and are valid only as long as the launch lives.
  std::vector<CarSpawner*> spawners;
  SaveManager* manager = nullptr;
};

// Puts the display culture back whatever a test did to it.
struct CultureGuard {
  // Being a destructor, this also runs when a failed ASSERT leaves the test early, so a comma
  // culture cannot leak into the tests that follow.
  ~CultureGuard() { Culture::SetCurrent(Culture::Invariant()); }
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  // The tolerance bounds the distance, not each axis: an error of 0.0001 on two axes is about
  // 0.00014 in all and fails.
  EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f) << actual.x << "_" << actual.y << "_" << actual.z;
}

class SaveManagerTest : public ::testing::Test {
 protected:
  // Writes one entry of cars parent `parent` directly into the store.
  void Entry(int i, const std::string& parent, int32_t type, const std::string& position,
             const std::string& rotation = "0_0_0") {
    // The count is left to the caller, who must set "LastCarsAmount_" plus the parent's name as
    // well; entries at or past that count are not restored.
    profile->SetInt(SaveManager::CarStateKey(i, parent, "type"), type);
    profile->SetString(SaveManager::CarStateKey(i, parent, "position"), position);
    profile->SetString(SaveManager::CarStateKey(i, parent, "rotation"), rotation);
  }

  Catalogue catalogue;
  // Held by pointer so that a test can swap in an empty store between its cases. That must happen
  // while no Launch is alive, since a Launch borrows the store.
  std::unique_ptr<PreferenceStore> profile = PreferenceStore::CreateInMemory();
};

TEST_F(SaveManagerTest, CarsComeBackWithTheirModelsPlacesAndTurnsAfterARestart) {
  {
    Launch launch(*profile, catalogue);
    EXPECT_TRUE(launch.Cars(0).empty());  // nothing saved yet
    EXPECT_TRUE(launch.Cars(1).empty());
    CarSpawner& spawner = *launch.spawners[0];
    // The seven digits of -12.34567 test that the text form keeps the full precision of a float.
    spawner.SpawnCar(catalogue.red, {1.5f, 0.25f, -12.34567f}, {0.0f, 180.0f, 0.0f});
    spawner.SpawnCar(catalogue.blue, {-3.0f, 0.0f, 4.0f}, {0.0f, 90.0f, 0.0f});
    launch.spawners[1]->SpawnCar(catalogue.red, {20.0f, 0.5f, 1.0f}, {10.0f, 0.0f, 0.0f});
    launch.test.Step();
    // The pause writes the save. The block then ends and destroys the launch, so the next one can
    // know these cars only through the profile.
    launch.test->SetPaused(true);
  }
  // Keys and text are spelled out here, not built with CarStateKey, so that a change of the stored
  // format, which would orphan existing saves, fails this test.
  EXPECT_EQ(profile->GetInt("LastCarsAmount_Treadmill0"), 2);
  EXPECT_EQ(profile->GetInt("LastCarsAmount_Treadmill1"), 1);
  EXPECT_EQ(profile->GetInt("CarState1childOfTreadmill0type"), 1);
  EXPECT_EQ(profile->GetString("CarState0childOfTreadmill0position"), "1.5_0.25_-12.34567");

  Launch again(*profile, catalogue);
  const std::vector<Car*> first = again.Cars(0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]->GetCarData(), &catalogue.red);
  EXPECT_EQ(first[1]->GetCarData(), &catalogue.blue);
  ExpectNear(first[0]->GetTransform().Position(), {1.5f, 0.25f, -12.34567f});
  ExpectNear(first[1]->GetTransform().Position(), {-3.0f, 0.0f, 4.0f});
  // A turn of 90 degrees about Y takes forward from +Z to +X. Comparing directions does not depend
  // on which Euler angles come back for the same turn.
  ExpectNear(first[1]->GetTransform().Forward(), {1.0f, 0.0f, 0.0f});
  const std::vector<Car*> second = again.Cars(1);
  ASSERT_EQ(second.size(), 1u);
  ExpectNear(second[0]->GetTransform().Position(), {20.0f, 0.5f, 1.0f});
  ExpectNear(second[0]->GetTransform().LocalEulerAngles(), {10.0f, 0.0f, 0.0f});
}

TEST_F(SaveManagerTest, SavesTheWorldPositionAndTheTurnRelativeToAMovedAndTurnedParent) {
  Launch launch(*profile, catalogue);
  Transform& parent = launch.spawners[0]->GetTransform();
  // With a parent at the origin and unturned, world and local values would be equal, and a save of
  // the wrong kind would pass unnoticed.
  parent.localPosition = {10.0f, 2.0f, -5.0f};
  parent.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
  GameObject* car = launch.spawners[0]->SpawnCar(catalogue.red, {1.5f, 0.25f, -12.0f}, {0.0f, 180.0f, 0.0f});
  ASSERT_NE(car, nullptr);
  const glm::vec3 world = car->GetTransform().Position();
  const glm::vec3 local = car->GetTransform().LocalEulerAngles();
  ASSERT_GT(glm::distance(world, car->GetTransform().localPosition), 1.0f);  // the two differ here
  ASSERT_GT(glm::distance(local, car->GetTransform().EulerAngles()), 1.0f);
  launch.test->SetPaused(true);
  // Reads the text as written with a decimal point, so it relies on no comma culture being current
  // when the pause saves.
  auto stored = [&](const char* field) {
    return SaveManager::ParseVector(profile->GetString(SaveManager::CarStateKey(0, "Treadmill0", field)),
                                    Culture::Invariant())
        .value();
  };
  ExpectNear(stored("position"), world);
  ExpectNear(stored("rotation"), local);
}

TEST_F(SaveManagerTest, SavesAtPauseFocusLossAndQuitOnly) {
  Launch launch(*profile, catalogue);
  LogCapture log;
  // Resuming and gaining focus arrive through the same calls as pausing and losing it, with the
  // flag reversed, so these two lines show that the flag is respected.
  launch.test->SetPaused(false);
  launch.test->SetFocus(true);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Current state saved"), 0);
  EXPECT_FALSE(profile->HasKey("LastCarsAmount_Treadmill0"));
  launch.test->SetPaused(true);
  launch.test->SetFocus(false);
  launch.test->Quit();
  EXPECT_EQ(log.Count(LogLevel::Warning, "Current state saved"), 3);
  // The default of -1 tells a stored 0 from a missing key: an empty treadmill still gets its count
  // written.
  EXPECT_EQ(profile->GetInt("LastCarsAmount_Treadmill0", -1), 0);
}

TEST_F(SaveManagerTest, SmallerSaveLeavesOlderEntriesThatAreNeverRead) {
  {
    Launch launch(*profile, catalogue);
    for (int i = 0; i < 5; ++i)
      launch.spawners[0]->SpawnCar(catalogue.red, {static_cast<float>(i), 0.0f, 0.0f}, glm::vec3(0.0f));
    launch.test->SetFocus(false);
    ASSERT_EQ(profile->GetInt("LastCarsAmount_Treadmill0"), 5);
    // Cars stand at X = 0 to 4, so this removes those at 2, 3 and 4 and leaves two for the next
    // save.
    for (Car* car : launch.Cars(0))
      if (car->GetTransform().Position().x >= 2.0f)
        ObjectPool::Of(launch.test.scene()).Despawn(car->GetGameObject());
    launch.test->SetFocus(false);
  }
  EXPECT_EQ(profile->GetInt("LastCarsAmount_Treadmill0"), 2);
  // The second save rewrote entries 0 and 1 only. The count alone keeps the three leftovers from
  // coming back as cars.
  for (int i = 2; i < 5; ++i)
    EXPECT_TRUE(profile->HasKey(SaveManager::CarStateKey(i, "Treadmill0", "position")));

  Launch again(*profile, catalogue);
  ASSERT_EQ(again.Cars(0).size(), 2u);
  ExpectNear(again.Cars(0)[1]->GetTransform().Position(), {1.0f, 0.0f, 0.0f});
}

TEST_F(SaveManagerTest, VectorsWrittenWithADecimalCommaReadBackUnderThatCulture) {
  CultureGuard guard;
  Culture::SetCurrent(Culture::FromName("de-DE").value());
  {
    Launch launch(*profile, catalogue);
    launch.spawners[0]->SpawnCar(catalogue.blue, {1.5f, 0.25f, -12.34567f}, {0.0f, 90.0f, 0.0f});
    launch.test->SetPaused(true);
  }
  EXPECT_EQ(profile->GetString("CarState0childOfTreadmill0position"), "1,5_0,25_-12,34567");
  // An entry typed by hand with one fraction and two whole numbers. The underscore separates the
  // pieces, so the comma in "1,5" can only be a decimal mark.
  Entry(0, "Treadmill1", 0, "1,5_0_2");
  profile->SetInt("LastCarsAmount_Treadmill1", 1);

  Launch again(*profile, catalogue);
  ASSERT_EQ(again.Cars(0).size(), 1u);
  ExpectNear(again.Cars(0)[0]->GetTransform().Position(), {1.5f, 0.25f, -12.34567f});
  ExpectNear(again.Cars(0)[0]->GetTransform().Forward(), {1.0f, 0.0f, 0.0f});
  ASSERT_EQ(again.Cars(1).size(), 1u);
  ExpectNear(again.Cars(1)[0]->GetTransform().Position(), {1.5f, 0.0f, 2.0f});
}

TEST_F(SaveManagerTest, ASaveMadeUnderOneCultureComesBackUnderAnother) {
  // Each pair crosses a decimal point with a decimal comma, in both directions. In en-US a comma
  // groups thousands, so a misread "1,5" might yield a wrong number without any error.
  const std::pair<const char*, const char*> moves[] = {
      {"en-US", "de-DE"}, {"de-DE", "en-US"}, {"invariant", "tr-TR"}, {"tr-TR", "invariant"}};
  for (const auto& [savedIn, readIn] : moves) {
    SCOPED_TRACE(std::string(savedIn) + " to " + readIn);
    CultureGuard guard;
    auto store = PreferenceStore::CreateInMemory();
    Culture::SetCurrent(Culture::FromName(savedIn).value());
    {
      Launch launch(*store, catalogue);
      launch.spawners[0]->SpawnCar(catalogue.blue, {1.5f, 0.25f, -12.34567f}, {0.0f, 90.0f, 0.0f});
      launch.test->SetPaused(true);
    }
    Culture::SetCurrent(Culture::FromName(readIn).value());
    for (int start = 0; start < 2; ++start) {  // and the save written back by that start reads right too
      Launch again(*store, catalogue);
      ASSERT_EQ(again.Cars(0).size(), 1u);
      ExpectNear(again.Cars(0)[0]->GetTransform().Position(), {1.5f, 0.25f, -12.34567f});
      ExpectNear(again.Cars(0)[0]->GetTransform().Forward(), {1.0f, 0.0f, 0.0f});
      again.test->SetPaused(true);
    }
  }
}

TEST_F(SaveManagerTest, VectorTextRoundTripsTheDefaultFloatText) {
  // Large and tiny values switch to exponent form, 1e7 becoming "1E+07", and negative zero loses
  // its sign in the text.
  struct Case {
    glm::vec3 value;
    const char* text;
  } cases[] = {
      {{1.5f, 0.25f, -12.34567f}, "1.5_0.25_-12.34567"},
      {{1e7f, -0.00001f, 0.0f}, "1E+07_-1E-05_0"},
      {{123456.7f, 0.1f, -0.0f}, "123456.7_0.1_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SaveManager::FormatVector(c.value, Culture::Invariant()), c.text);
    auto parsed = SaveManager::ParseVector(c.text, Culture::Invariant());
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    // Exact comparison, since the text must give back the same float. The -0.0 that returns as 0
    // still passes, because the two compare equal.
    EXPECT_EQ(*parsed, c.value);
  }
  EXPECT_EQ(SaveManager::ParseVector("1_2_3_4", Culture::Invariant()).value(),
            glm::vec3(1, 2, 3));  // extra pieces unread
}

TEST_F(SaveManagerTest, CarOfAnUnlistedModelIsReportedAtEverySaveAndLeftOut) {
  LogCapture log;
  {
    Launch launch(*profile, catalogue);
    CarSpawner& spawner = *launch.spawners[0];
    spawner.SpawnCar(catalogue.red, {0.0f, 0.0f, 0.0f}, glm::vec3(0.0f));
    // Green stands between the two listed cars, so the skipped entry leaves a gap at index 1 and
    // blue must keep index 2.
    spawner.SpawnCar(catalogue.green, {1.0f, 0.0f, 0.0f}, glm::vec3(0.0f));
    spawner.SpawnCar(catalogue.blue, {2.0f, 0.0f, 0.0f}, glm::vec3(0.0f));
    launch.test->SetPaused(true);
    launch.test->SetFocus(false);
  }
  // One error for the pause and one for the focus loss. Counting after the block also shows that
  // destroying a launch does not save again.
  EXPECT_EQ(log.Count(LogLevel::Error, "No matching car data found."), 2);
  EXPECT_EQ(profile->GetInt("LastCarsAmount_Treadmill0"), 3);  // the count still includes it
  EXPECT_FALSE(profile->HasKey("CarState1childOfTreadmill0type"));
  EXPECT_FALSE(profile->HasKey("CarState1childOfTreadmill0position"));

  // Read back, its missing entries cost only that car.
  Launch again(*profile, catalogue);
  const std::vector<Car*> cars = again.Cars(0);
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0]->GetCarData(), &catalogue.red);
  EXPECT_EQ(cars[1]->GetCarData(), &catalogue.blue);
  // The position is named, not the type: a missing type alone reads as the first model, so the
  // missing position is what costs the car.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CarState1childOfTreadmill0position"));
}

TEST_F(SaveManagerTest, UnusableEntryIsLoggedAndSkippedAndTheRestStillComeBack) {
  struct Case {
    const char* name;
    int32_t type;
    // Three finite numbers are needed. "5_0" has too few pieces, "0__0" has three with an empty
    // one in the middle, and "NaN" is refused although it names a float value.
    const char* position;
    const char* rotation;
    const char* key;  // named in the error
  } cases[] = {
      {"type past the list", 2, "5_0_0", "0_0_0", "CarState1childOfTreadmill0type"},
      {"negative type", -1, "5_0_0", "0_0_0", "CarState1childOfTreadmill0type"},
      {"empty position", 0, "", "0_0_0", "CarState1childOfTreadmill0position"},
      {"two pieces", 0, "5_0", "0_0_0", "CarState1childOfTreadmill0position"},
      {"not a number", 0, "5_x_0", "0_0_0", "CarState1childOfTreadmill0position"},
      {"not finite", 0, "NaN_0_0", "0_0_0", "CarState1childOfTreadmill0position"},
      {"bad rotation", 0, "5_0_0", "0__0", "CarState1childOfTreadmill0rotation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile = PreferenceStore::CreateInMemory();
    profile->SetInt("LastCarsAmount_Treadmill0", 3);
    Entry(0, "Treadmill0", 0, "1_0_0");
    // The bad entry sits between two good ones, so a restore that stopped at the first error would
    // lose the car at X = 3 and fail.
    Entry(1, "Treadmill0", c.type, c.position, c.rotation);
    Entry(2, "Treadmill0", 1, "3_0_0");
    profile->SetInt("LastCarsAmount_Treadmill1", 1);
    Entry(0, "Treadmill1", 1, "9_0_0");

    // Capturing has to start before the launch, because the restore and its errors happen inside
    // the Launch constructor.
    LogCapture log;
    Launch launch(*profile, catalogue);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.key));
    const std::vector<Car*> first = launch.Cars(0);
    ASSERT_EQ(first.size(), 2u);
    ExpectNear(first[0]->GetTransform().Position(), {1.0f, 0.0f, 0.0f});
    ExpectNear(first[1]->GetTransform().Position(), {3.0f, 0.0f, 0.0f});
    EXPECT_EQ(first[1]->GetCarData(), &catalogue.blue);
    ASSERT_EQ(launch.Cars(1).size(), 1u);  // a later parent still restored
    ExpectNear(launch.Cars(1)[0]->GetTransform().Position(), {9.0f, 0.0f, 0.0f});
  }
}

TEST_F(SaveManagerTest, AbsentTypeRestoresTheFirstModel) {
  // No type key is written. It then counts as index 0, which is red.
  profile->SetInt("LastCarsAmount_Treadmill0", 1);
  profile->SetString("CarState0childOfTreadmill0position", "4_0_0");
  profile->SetString("CarState0childOfTreadmill0rotation", "0_0_0");
  Launch launch(*profile, catalogue);
  ASSERT_EQ(launch.Cars(0).size(), 1u);
  EXPECT_EQ(launch.Cars(0)[0]->GetCarData(), &catalogue.red);
}

TEST_F(SaveManagerTest, DamagedHugeCountIsCappedAndLoggedInsteadOfStallingTheStart) {
  // The largest 32-bit signed value. Trying that many entries one by one would hold up the first
  // step for a very long time.
  profile->SetInt("LastCarsAmount_Treadmill0", 2147483647);
  profile->SetInt("CarState0childOfTreadmill0type", 1);
  profile->SetString("CarState0childOfTreadmill0position", "4_0_0");
  profile->SetString("CarState0childOfTreadmill0rotation", "0_0_0");
  LogCapture log;
  Launch launch(*profile, catalogue);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "restoring at most 20000"));
  // Only entry 0 has a position and a rotation. The others within the cap are missing both and
  // yield no car.
  ASSERT_EQ(launch.Cars(0).size(), 1u);
  EXPECT_EQ(launch.Cars(0)[0]->GetCarData(), &catalogue.blue);
}

}  // namespace
}  // namespace bd
