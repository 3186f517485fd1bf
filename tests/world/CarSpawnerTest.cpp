#include "world/CarSpawner.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <map>

#include "core/CarData.h"
#include "core/CarProgress.h"
#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "core/LevelManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"
#include "world/Car.h"
#include "world/CarEarnings.h"

namespace bd {
namespace {

constexpr float kFrame = 0.25f;

// A model whose level-1 interval is one second and whose sizes are 1, 2, 3 and 4.
void SetUpModel(CarData& model, const std::string& name) {
  model.name = name;
  model.baseEarnings = 10;
  model.minMaxSpawnRate = {1.0f, 5.0f};
  model.maxLevelsForSpawning = 1;
  model.sizeSettings = {{0, 1.0f}, {10, 2.0f}, {20, 3.0f}, {30, 4.0f}};
  model.carTemplate = name + "Car";
}

// A car that floats where it is put: a body box, the car components and a label.
void RegisterCar(Engine& engine, const CarData& model) {
  const CarData* data = &model;
  ObjectTemplates::Of(engine).Register(model.carTemplate, [data](Scene& scene) -> GameObject& {
    GameObject& car = scene.CreateObject(data->carTemplate);
    car.AddComponent<Rigidbody>().useGravity = false;
    car.AddComponent<BoxCollider>();
    car.AddComponent<Car>().carData = data;
    GameObject& label = scene.CreateObject("Label", &car);
    auto& earnings = car.AddComponent<CarEarnings>();
    earnings.earningsRenderingParent = &label;
    earnings.coinsAccumulatedText = &label.AddComponent<WorldText>();
    return car;
  });
}

// Two treadmills side by side under one parent, three spawn points each, and the player's level.
class CarSpawnerTest : public ::testing::Test {
 protected:
  CarSpawnerTest() {
    SetUpModel(red, "Red");
    SetUpModel(blue, "Blue");
    RegisterCar(t.engine(), red);
    RegisterCar(t.engine(), blue);
    t.Build([&](Scene& scene) {
      levels = &scene.CreateObject("Levels").AddComponent<LevelManager>();
      GameObject& treadmills = scene.CreateObject("Treadmills");
      first = &AddTreadmill(scene, treadmills, 0);
      second = &AddTreadmill(scene, treadmills, 1);
    });
  }

  CarSpawner& AddTreadmill(Scene& scene, GameObject& treadmills, int index) {
    const float x = 10.0f * static_cast<float>(index);
    GameObject& points = scene.CreateObject("Points" + std::to_string(index));
    points.GetTransform().localPosition = {x, 1.0f, 0.0f};
    for (int p = 0; p < 3; ++p)
      scene.CreateObject("Point", &points).GetTransform().localPosition = {static_cast<float>(p), 0.0f, 5.0f};
    GameObject& object = scene.CreateObject("Treadmill" + std::to_string(index), &treadmills);
    object.GetTransform().localPosition = {x + 3.0f, 0.0f, 0.0f};  // not where the points are
    auto& spawner = object.AddComponent<CarSpawner>();
    spawner.spawningPositionsParent = &points;
    spawner.carDatas = {&red, &blue};
    return spawner;
  }

  void SetLevel(const CarData& model, int32_t level) { CarProgress::SetCarLevel(t->Prefs(), model, level); }
  static std::vector<Car*> CarsOf(const CarSpawner& spawner) {
    std::vector<Car*> cars;
    for (Transform* child : spawner.GetTransform().Children())
      cars.push_back(child->Owner().GetComponent<Car>());
    return cars;
  }

  CarData red;  // models outlive the engine, as catalogue assets do
  CarData blue;
  GameEvent carSizePurchasedEvent;  // outlives the listeners, as event assets do
  test::TestEngine t;
  LevelManager* levels = nullptr;
  CarSpawner* first = nullptr;
  CarSpawner* second = nullptr;
};

TEST_F(CarSpawnerTest, ModelAtLevelZeroNeverSpawnsAndFirstCarComesOneIntervalAfterPurchase) {
  t.Step(40, kFrame);
  EXPECT_EQ(first->GetTransform().ChildCount(), 0);
  EXPECT_EQ(first->carTimers, (std::vector<float>{0.0f, 0.0f}));

  SetLevel(red, 1);  // GetSpawningRate(1) = 1 s
  t.Step(4, kFrame);
  EXPECT_EQ(first->GetTransform().ChildCount(), 0);
  EXPECT_FLOAT_EQ(first->carTimers[0], 1.0f);
  t.Step(1, kFrame);
  ASSERT_EQ(first->GetTransform().ChildCount(), 1);
  EXPECT_FLOAT_EQ(first->carTimers[0], kFrame);  // the spawning frame's duration
  EXPECT_EQ(first->carTimers[1], 0.0f);          // the unowned model never advanced
  t.Step(4, kFrame);
  EXPECT_EQ(first->GetTransform().ChildCount(), 2);
}

TEST_F(CarSpawnerTest, SpawnsAtTheSpawnPointsInTurnFacingMinusZUnderItselfWhateverTheModel) {
  const CarData* models[] = {&red, &blue, &blue, &red, &blue};
  for (const CarData* model : models) first->SpawnCar(CarArgs(model));

  const std::vector<Car*> cars = CarsOf(*first);
  ASSERT_EQ(cars.size(), 5u);
  const float expectedX[] = {0.0f, 1.0f, 2.0f, 0.0f, 1.0f};  // points 0, 1, 2, 0, 1
  for (size_t i = 0; i < cars.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(cars[i], nullptr);
    EXPECT_EQ(cars[i]->GetCarData(), models[i]);
    const Transform& transform = cars[i]->GetTransform();
    const glm::vec3 position = transform.Position();  // the point's world position, kept on re-parenting
    EXPECT_NEAR(position.x, expectedX[i], 1e-5f);
    EXPECT_NEAR(position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(position.z, 5.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(transform.Forward(), glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_EQ(transform.localScale, glm::vec3(1.0f));  // size level 0: the base size
  }
  EXPECT_EQ(first->spawningPositionIndex, 2);
}

TEST_F(CarSpawnerTest, SecondTreadmillSpawnsFromLevelNineAndKeepsItsTimersWhileLocked) {
  SetLevel(red, 1);
  levels->level = 8;
  t.Step(12, kFrame);
  EXPECT_FALSE(second->CanSpawn());
  EXPECT_EQ(second->GetTransform().ChildCount(), 0);
  EXPECT_EQ(second->carTimers, (std::vector<float>{0.0f, 0.0f}));
  EXPECT_TRUE(first->CanSpawn());
  EXPECT_GT(first->GetTransform().ChildCount(), 0);

  levels->level = 9;
  EXPECT_TRUE(second->CanSpawn());
  t.Step(4, kFrame);
  EXPECT_EQ(second->GetTransform().ChildCount(), 0);  // a full interval from its frozen 0
  t.Step(1, kFrame);
  EXPECT_EQ(second->GetTransform().ChildCount(), 1);
}

TEST_F(CarSpawnerTest, TwoModelsDueInOneFrameSpawnInListOrderAtConsecutivePoints) {
  SetLevel(red, 1);
  SetLevel(blue, 1);
  first->spawningPositionIndex = 2;
  t.Step(5, kFrame);
  const std::vector<Car*> cars = CarsOf(*first);
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0]->GetCarData(), &red);
  EXPECT_EQ(cars[1]->GetCarData(), &blue);
  EXPECT_NEAR(cars[0]->GetTransform().Position().x, 2.0f, 1e-5f);  // point 2, then round to point 0
  EXPECT_NEAR(cars[1]->GetTransform().Position().x, 0.0f, 1e-5f);
}

TEST_F(CarSpawnerTest, DueCarWaitsWhileEveryPointIsOccupiedAndTakesTheFirstOneCleared) {
  // The points lie 1 apart across the belt: a car occupies its own point only.
  first->spawnClearance = {0.9f, 2.0f};
  SetLevel(red, 1);
  t.Step(15, kFrame);  // due at 1, 2 and 3 s: one car on each point
  std::vector<Car*> cars = CarsOf(*first);
  ASSERT_EQ(cars.size(), 3u);
  t.Step(12, kFrame);  // due again, but the floating cars keep every point occupied
  EXPECT_EQ(CarsOf(*first).size(), 3u);
  EXPECT_FLOAT_EQ(first->carTimers[0], 2.0f);  // the timer runs on, up to one interval more

  // The car on point 1 moves on along the belt, just out of its point's box.
  cars[1]->GetTransform().SetPosition(cars[1]->GetTransform().Position() + glm::vec3(0.0f, 0.0f, 2.1f));
  t.Step(1, kFrame);
  cars = CarsOf(*first);
  ASSERT_EQ(cars.size(), 4u);
  EXPECT_NEAR(cars[3]->GetTransform().Position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(cars[3]->GetTransform().Position().z, 5.0f, 1e-5f);
  EXPECT_EQ(first->spawningPositionIndex, 2);
  EXPECT_FLOAT_EQ(first->carTimers[0], 1.0f + kFrame);  // one interval taken off: the next is due at once
}

TEST_F(CarSpawnerTest, CarDueByItsTimerStartsTowardsTheDropAtTheSpawnSpeed) {
  first->spawnSpeed = 1.5f;
  SetLevel(red, 1);
  t.Step(5, kFrame);
  const std::vector<Car*> cars = CarsOf(*first);
  ASSERT_EQ(cars.size(), 1u);
  const Rigidbody* body = cars[0]->GetGameObject().GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(glm::distance(body->Velocity(), glm::vec3(0.0f, 0.0f, 1.5f)), 0.0f, 1e-4f);
}

TEST_F(CarSpawnerTest, RestoredCarTakesExactlyTheGivenPlacementAndLeavesTheSpawnPointsAlone) {
  GameObject* car = first->SpawnCar(blue, {7.0f, 2.0f, -4.0f}, {0.0f, 90.0f, 0.0f});
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(&car->GetTransform().Parent()->Owner(), &first->GetGameObject());
  EXPECT_NEAR(glm::distance(car->GetTransform().Position(), glm::vec3(7, 2, -4)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(car->GetTransform().Forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(first->spawningPositionIndex, 0);
  EXPECT_EQ(car->GetComponent<Car>()->GetCarData(), &blue);
}

TEST_F(CarSpawnerTest, SizePurchaseResizesOnlyThatModelsCarsOnEveryAnsweringTreadmill) {
  for (CarSpawner* spawner : {first, second})
    spawner->GetGameObject().AddComponent<GameEventListener>(
        &carSizePurchasedEvent,
        std::vector<EventResponse>{Respond(Ref<CarSpawner>(spawner), &CarSpawner::CarSizePurchasedCallback)});
  // Blue cars have drawn sizes of their own, so a re-draw of theirs would show.
  CarProgress::SetCarSizeLevel(t->Prefs(), blue, 3);
  for (int i = 0; i < 12; ++i)
    for (CarSpawner* spawner : {first, second}) spawner->SpawnCar(CarArgs(i % 2 == 0 ? &red : &blue));
  std::map<const Car*, glm::vec3> blueBefore;
  for (CarSpawner* spawner : {first, second})
    for (Car* car : CarsOf(*spawner))
      if (car->GetCarData() == &blue) blueBefore[car] = car->GetTransform().localScale;
  ASSERT_EQ(blueBefore.size(), 12u);

  CarProgress::SetCarSizeLevel(t->Prefs(), red, 3);
  const CarArgs args(&red);
  carSizePurchasedEvent.RaiseEvent(&args);

  for (CarSpawner* spawner : {first, second}) {
    SCOPED_TRACE(spawner->GetGameObject().name);
    int grown = 0;
    for (Car* car : CarsOf(*spawner)) {
      const float scale = car->GetTransform().localScale.x;
      if (car->GetCarData() == &blue) {
        EXPECT_EQ(car->GetTransform().localScale, blueBefore.at(car));  // untouched
        continue;
      }
      EXPECT_TRUE(scale == 1.0f || scale == 2.0f || scale == 3.0f || scale == 4.0f) << scale;
      EXPECT_EQ(car->GetTransform().localScale, glm::vec3(scale));  // uniform
      grown += scale > 1.0f ? 1 : 0;
    }
    EXPECT_GT(grown, 0);  // six cars, each larger with probability one half (fixed seed)
  }
}

TEST_F(CarSpawnerTest, StoredSizeLevelOutsideTheTableUsesTheNearestLevel) {
  for (int32_t stored : {9, -3}) {
    SCOPED_TRACE(stored);
    CarProgress::SetCarSizeLevel(t->Prefs(), red, stored);
    for (int i = 0; i < 8; ++i) first->SpawnCar(CarArgs(&red));
    for (Car* car : CarsOf(*first)) {
      const float scale = car->GetTransform().localScale.x;
      EXPECT_TRUE(scale >= 1.0f && scale <= 4.0f) << scale;
      if (stored < 0) {
        EXPECT_EQ(scale, 1.0f);
      }
      ObjectPool::Of(t.scene()).Despawn(car->GetGameObject());
    }
  }
}

}  // namespace
}  // namespace bd
