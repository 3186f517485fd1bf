#include "world/CarEarnings.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/CoinEffectsManager.h"
#include "core/AmountNotation.h"
#include "core/CarData.h"
#include "core/CarProgress.h"
#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "core/MoneyManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/RectTransform.h"
#include "support/TestEngine.h"
#include "world/Car.h"
#include "world/CarSpawner.h"
#include "world/CarsEarningsManager.h"

namespace bd {
namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr float kFrame = 0.25f;
constexpr float kShortFrame = Time::kDefaultFixedStep;  // one physics step per frame
// Where the catch volume is; a car put there falls into it at the next physics step.
const glm::vec3 kInVolume{0.0f, -20.0f, 0.0f};
// Far from everything: cars put here ride without falling.
const glm::vec3 kOnBelt{0.0f, 0.0f, 0.0f};
const glm::vec3 kFacingMinusZ{0.0f, 180.0f, 0.0f};

// The car template: a body box with a second box beside it (two colliders that enter the
// volume together), the car components, and a label root with its text.
void RegisterCar(Engine& engine, const CarData& model, bool gravity) {
  const CarData* data = &model;
  ObjectTemplates::Of(engine).Register(model.carTemplate, [data, gravity](Scene& scene) -> GameObject& {
    GameObject& car = scene.CreateObject(data->carTemplate);
    auto& body = car.AddComponent<Rigidbody>();
    body.useGravity = gravity;
    body.sleepingAllowed = false;
    car.AddComponent<BoxCollider>();
    GameObject& bumper = scene.CreateObject("Bumper", &car);
    bumper.GetTransform().localPosition = {1.0f, 0.0f, 0.0f};
    bumper.AddComponent<BoxCollider>();
    car.AddComponent<Car>().carData = data;
    GameObject& label = scene.CreateObject("Label", &car);
    label.GetTransform().localPosition = {0.0f, 2.0f, 0.0f};
    auto& earnings = car.AddComponent<CarEarnings>();
    earnings.earningsRenderingParent = &label;
    earnings.coinsAccumulatedText = &label.AddComponent<WorldText>();
    return car;
  });
}

// A treadmill world: a wallet that counts its events, the earnings manager (1 s tick), one
// spawner, a tilted main camera and the catch volume, a static trigger tagged "DeathVolume".
class CarEarningsTest : public ::testing::Test {
 protected:
  explicit CarEarningsTest(bool gravity = false) {
    model.name = "Red";
    model.baseEarnings = 10;  // 10 × (level + 1) per tick
    model.maxLevelsForSpawning = 10;
    model.sizeSettings = {{0, 1.0f}};
    model.carTemplate = "RedCar";
    RegisterCar(t.engine(), model, gravity);
    t.Build([&](Scene& scene) {
      wallet = &scene.CreateObject("Wallet").AddComponent<MoneyManager>();
      wallet->moneyUpdatedEvent = &moneyUpdatedEvent;
      scene.CreateObject("CoinTexts")
          .AddComponent<GameEventListener>(&moneyUpdatedEvent,
                                           std::vector<EventResponse>{[this](const EventArgs*) {
                                             ++moneyEvents;
                                             if (onMoneyUpdated) onMoneyUpdated();
                                           }});
      GameObject& treadmill = scene.CreateObject("Treadmill0");
      spawner = &treadmill.AddComponent<CarSpawner>();
      manager = &scene.CreateObject("Earnings").AddComponent<CarsEarningsManager>();
      manager->earningsFrequency = 1.0f;
      manager->carsParents = {&treadmill};
      GameObject& cameraObject = scene.CreateObject("Camera");
      cameraObject.tag = Camera::kMainCameraTag;
      cameraObject.GetTransform().localPosition = {0.0f, 10.0f, -10.0f};
      cameraObject.GetTransform().SetLocalEulerAngles({35.0f, 20.0f, 0.0f});
      camera = &cameraObject.AddComponent<Camera>();
      volume = &scene.CreateObject("Volume");
      volume->tag = "DeathVolume";
      volume->GetTransform().localPosition = kInVolume;
      auto& trigger = volume->AddComponent<BoxCollider>();
      trigger.size = {40.0f, 4.0f, 40.0f};
      trigger.isTrigger = true;
    });
  }

  // A car under the spawner at `position`; its earnings component.
  CarEarnings& Spawn(glm::vec3 position = kOnBelt) {
    GameObject* car = spawner->SpawnCar(model, position, kFacingMinusZ);
    EXPECT_NE(car, nullptr);
    return *car->GetComponent<CarEarnings>();
  }
  BigAmount Coins() const { return wallet->GetCoins(); }
  ObjectPool& Pool() { return ObjectPool::Of(t.scene()); }

  CarData model;  // outlives the engine, as catalogue assets do
  GameEvent moneyUpdatedEvent;
  int moneyEvents = 0;
  std::function<void()> onMoneyUpdated;
  test::TestEngine t;
  MoneyManager* wallet = nullptr;
  CarSpawner* spawner = nullptr;
  CarsEarningsManager* manager = nullptr;
  Camera* camera = nullptr;
  GameObject* volume = nullptr;
};

TEST_F(CarEarningsTest, TicksInTheFifthQuarterSecondFrameAndThenEveryFourth) {
  CarEarnings& car = Spawn();
  for (int frame = 1; frame <= 17; ++frame) {
    SCOPED_TRACE(frame);
    t.Step(1, kFrame);
    const int ticks = frame >= 5 ? 1 + (frame - 5) / 4 : 0;  // frames 5, 9, 13, 17
    EXPECT_EQ(car.accumulatedCoins, 10 * (1 + ticks));       // a new object starts with one tick
  }
  EXPECT_EQ(CarsEarningsManager::INSTANCE.Get(), manager);
}

TEST_F(CarEarningsTest, TicksReachTheCarsUnderEveryCarsParentIncludingTreadmillsNotInView) {
  // A second and a last treadmill, as far along as the belts go, each with a car of its own.
  std::vector<CarSpawner*> spawners{spawner};
  for (const char* name : {"Treadmill1", "Treadmill4"}) {
    GameObject& treadmill = t.scene().CreateObject(name);
    spawners.push_back(&treadmill.AddComponent<CarSpawner>());
    manager->carsParents.emplace_back(&treadmill);
  }
  t.Step();  // the new spawners start
  std::vector<CarEarnings*> cars;
  for (CarSpawner* each : spawners)
    cars.push_back(each->SpawnCar(model, kOnBelt, kFacingMinusZ)->GetComponent<CarEarnings>());
  t.Step(8, kFrame);  // at least one tick
  ASSERT_GT(cars[0]->accumulatedCoins, 10);
  for (size_t i = 1; i < cars.size(); ++i) {
    SCOPED_TRACE(spawners[i]->GetGameObject().name);
    EXPECT_EQ(cars[i]->accumulatedCoins, cars[0]->accumulatedCoins);
  }
}

TEST_F(CarEarningsTest, NewCarPaysItsFirstTickAndAReusedOneFallingBeforeATickPaysNothing) {
  Spawn(kInVolume);
  t.Step(1, kShortFrame);
  EXPECT_EQ(Coins(), BigAmount(110));  // 100 to start, plus the first tick of 10
  EXPECT_EQ(Pool().Counts("RedCar"), (PoolCounts{0, 1}));

  CarEarnings& reused = Spawn(kInVolume);
  EXPECT_EQ(Pool().Counts("RedCar"), (PoolCounts{1, 0}));  // the same copy again
  EXPECT_EQ(reused.accumulatedCoins, 0);
  EXPECT_EQ(reused.coinsAccumulatedText->GetText(), "0");
  t.Step(1, kShortFrame);
  EXPECT_EQ(Coins(), BigAmount(110));
  EXPECT_EQ(Pool().Counts("RedCar"), (PoolCounts{0, 1}));
}

TEST_F(CarEarningsTest, ReusedCarComesBackAtRest) {
  CarEarnings& car = Spawn();
  auto* body = car.GetGameObject().GetComponent<Rigidbody>();
  t.Step(1, kShortFrame);
  body->SetVelocity({0.0f, 0.0f, 3.0f});
  body->SetAngularVelocity({1.0f, 0.0f, 0.0f});
  Pool().Despawn(car.GetGameObject());
  Spawn();
  EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
  EXPECT_EQ(body->AngularVelocity(), glm::vec3(0.0f));
}

TEST_F(CarEarningsTest, PowerupDoublesPayoutsUntilItEnds) {
  struct Case {
    const char* name;
    bool activate;
    bool end;
    int32_t counter;
    int64_t paid;
  } cases[] = {
      {"no powerup", false, false, 1000, 1000},
      {"powerup running", true, false, 1000, 2000},
      {"fell right after the end", true, true, 1000, 1000},
      {"doubling past the int32 range stops at its end", true, false, kIntMax / 2 + 1, kIntMax},
      {"largest counter doubled", true, false, kIntMax, kIntMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.activate) manager->ActivateCoinsPowerup();
    if (c.end) manager->EndCoinsPowerup();
    CarEarnings& car = Spawn();
    t.Step(1, kShortFrame);
    car.accumulatedCoins = c.counter;
    const BigAmount before = Coins();
    car.GetTransform().SetPosition(kInVolume);
    t.Step(1, kShortFrame);
    EXPECT_EQ(Coins(), before + BigAmount(c.paid));
    EXPECT_FALSE(car.GetGameObject().ActiveSelf());
    manager->EndCoinsPowerup();
  }
}

TEST_F(CarEarningsTest, CounterStopsAtTheLargestInt32InsteadOfWrapping) {
  CarEarnings& car = Spawn();
  t.Step(1, kShortFrame);
  car.accumulatedCoins = kIntMax - 5;
  car.UpdateAccumulatedCoins();
  EXPECT_EQ(car.accumulatedCoins, kIntMax);
  car.UpdateAccumulatedCoins();
  EXPECT_EQ(car.accumulatedCoins, kIntMax);
  EXPECT_EQ(car.coinsAccumulatedText->GetText(), FormatAmount(kIntMax));
}

TEST_F(CarEarningsTest, LevelBoughtWhileRidingRaisesEarningsFromTheNextTick) {
  CarEarnings& car = Spawn();
  t.Step(4, kFrame);
  EXPECT_EQ(car.accumulatedCoins, 10);
  CarProgress::SetCarLevel(t->Prefs(), model, 2);
  EXPECT_EQ(car.accumulatedCoins, 10);  // nothing back-dated
  t.Step(1, kFrame);
  EXPECT_EQ(car.accumulatedCoins, 10 + 30);
}

// The label pass draws every label facing the camera (GlRendererTest), so the label is not
// turned per car.
TEST_F(CarEarningsTest, LabelShowsTheAmountAndKeepsOneWorldSize) {
  CarEarnings& car = Spawn();
  car.GetTransform().localScale = glm::vec3(2.0f);
  t.Step(1, kShortFrame);
  car.accumulatedCoins = 1490;
  car.UpdateAccumulatedCoins();
  EXPECT_EQ(car.coinsAccumulatedText->GetText(), "1.50k");
  const Transform& label = car.earningsRenderingParent->GetTransform();
  EXPECT_EQ(label.localScale, glm::vec3(0.5f));
  EXPECT_NEAR(label.LossyScale().x, 1.0f, 1e-5f);
  t.Step(1, kShortFrame);
  EXPECT_NEAR(label.LossyScale().x, 1.0f, 1e-5f);
  EXPECT_EQ(car.coinsAccumulatedText->GetText(), "1.50k");
}

TEST_F(CarEarningsTest, OnlyTheExactDeathVolumeTagPays) {
  struct Case {
    const char* tag;
    bool pays;
  } cases[] = {{"deathvolume", false},  {"DEATHVOLUME", false}, {"Deathvolume", false},
               {"DeathVolume ", false}, {"Untagged", false},    {"DeathVolume", true}};
  float x = -15.0f;  // each car its own spot, so the ones left inside never touch the next
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    volume->tag = c.tag;
    CarEarnings& car = Spawn(kInVolume + glm::vec3(x += 4.0f, 0.0f, 0.0f));
    const BigAmount before = Coins();
    t.Step(1, kShortFrame);
    EXPECT_EQ(car.GetGameObject().ActiveSelf(), !c.pays);
    EXPECT_EQ(Coins(), c.pays ? before + BigAmount(10) : before);
  }
}

TEST_F(CarEarningsTest, PaysTheWalletThenReturnsTheCarThenStartsTheCoinEffect) {
  CoinEffectsManager* effects = nullptr;
  t.Build([&](Scene& scene) {
    GameObject& object = scene.CreateObject("CoinEffects");
    effects = &object.AddComponent<CoinEffectsManager>();
    effects->particlesParent =
        &scene.CreateObject("Effects");  // none free: only the throttle records the call
    effects->targetUIElement = &scene.CreateObject("CoinCounter").AddComponent<RectTransform>();
  });
  t.StepSeconds(1.0f);  // past the effects' half-second throttle
  CarEarnings& car = Spawn();
  GameObject& object = car.GetGameObject();
  t.Step(1, kShortFrame);
  struct Seen {
    bool carStillOnBelt = false;
    float effectTime = -1.0f;
  } seen;
  onMoneyUpdated = [&] {
    seen.carStillOnBelt = object.ActiveSelf() && object.GetTransform().Parent() == &spawner->GetTransform();
    seen.effectTime = effects->lastTimeParticle;
  };
  object.GetTransform().SetPosition(kInVolume);
  t.Step(1, kShortFrame);
  EXPECT_TRUE(seen.carStillOnBelt);
  EXPECT_EQ(seen.effectTime, 0.0f);
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_GT(effects->lastTimeParticle, 0.5f);  // called after the wallet and the pool
}

// Falling under gravity with two colliders that reach the volume in the same step.
class CarFallTest : public CarEarningsTest {
 protected:
  CarFallTest() : CarEarningsTest(true) {}
};

TEST_F(CarFallTest, CarFallingIntoTheVolumeIsPaidOnceWhateverCollidersTouchIt) {
  CarEarnings& car = Spawn({0.0f, -15.0f, 0.0f});
  t.Step(1, kShortFrame);  // the wallet's start announces the balance once
  const int eventsBefore = moneyEvents;
  t.StepSeconds(2.0f);
  EXPECT_FALSE(car.GetGameObject().ActiveSelf());
  EXPECT_EQ(moneyEvents, eventsBefore + 1);
  EXPECT_EQ(Coins(), BigAmount(110));
  EXPECT_EQ(Pool().Counts("RedCar"), (PoolCounts{0, 1}));
  EXPECT_NEAR(car.GetTransform().Position().y, -18.0f, 1.5f);  // parked where it fell
}

TEST(CarsEarningsManager, PayoutAmountDoublesOnlyWhenAskedAndSaturates) {
  struct Case {
    int32_t count;
    bool doubled;
    int32_t paid;
  } cases[] = {
      {0, true, 0},
      {1000, false, 1000},
      {1000, true, 2000},
      {1 << 30, true, kIntMax},  // a left shift would give -2 147 483 648
      {kIntMax, false, kIntMax},
      {kIntMax, true, kIntMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << (c.doubled ? " doubled" : ""));
    EXPECT_EQ(CarsEarningsManager::PayoutAmount(c.count, c.doubled), c.paid);
  }
}

}  // namespace
}  // namespace bd
