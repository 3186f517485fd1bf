#include "actions/CoinEffectsManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/ParticleControl.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/uikit/Canvas.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

// Screen of the camera and the canvas: half the reference size, so canvas units are two pixels.
constexpr glm::vec2 kScreen{540.0f, 960.0f};
// Where the counter's centre lies on that screen: 100 canvas units in from the top-right corner.
constexpr glm::vec2 kCounterPixels{(1080.0f - 100.0f) * 0.5f, (1920.0f - 100.0f) * 0.5f};

struct EffectSetup {
  int effects = 5;
  float coinLifetime = 5.0f;  // seconds each coin lives; an effect is busy that long
  float pTime = 0.5f;
  ParticleSimulationSpace space = ParticleSimulationSpace::World;
};

// A main camera 10 units behind the world origin, a canvas with the coin counter near its
// top-right corner, `effects` coin effects under one parent, and the manager; no frame has
// run yet, so the scene clock stands at 0.
struct CoinScene {
  explicit CoinScene(std::optional<int> storedLevel, EffectSetup setup = {}) {
    for (const char* name : {"release", "coin"})
      clips.push_back(&engine->GetAssets().GetOrCreate<AudioClip>(name, name, std::vector<float>(100), 1000));
    if (storedLevel) engine->Prefs().SetInt("GeneralLevel", *storedLevel);
    engine.Build([&](Scene& scene) {
      GameObject& cameraObject = scene.CreateObject("Camera");
      cameraObject.tag = Camera::kMainCameraTag;
      cameraObject.GetTransform().localPosition = {0.0f, 0.0f, -10.0f};
      camera = &cameraObject.AddComponent<Camera>();
      camera->SetViewportSize(kScreen);

      GameObject& canvasObject = scene.CreateObject("Canvas");
      canvasObject.AddComponent<Canvas>().SetScreenSize(kScreen);
      GameObject& counterObject = scene.CreateObject("Coins", &canvasObject);
      counter = &counterObject.AddComponent<RectTransform>();
      counter->anchorMin = counter->anchorMax = glm::vec2(1.0f);
      counter->anchoredPosition = {-100.0f, -100.0f};

      GameObject& parent = scene.CreateObject("CoinEffects");
      for (int i = 0; i < setup.effects; ++i) {
        GameObject& effect = scene.CreateObject("Effect" + std::to_string(i), &parent);
        auto& system = effect.AddComponent<ParticleSystem>();
        system.simulationSpace = setup.space;
        system.screenSpace = true;
        system.duration = 0.1f;
        system.startSpeed = 0.0f;
        system.startLifetime = setup.coinLifetime;
        systems.push_back(&system);
        auto& control = effect.AddComponent<ParticleControl>();
        control.pTime = setup.pTime;
        control.releaseCoinsSound = AddSource(scene, effect, clips[0]);
        control.coinSound = AddSource(scene, effect, clips[1]);
        controls.push_back(&control);
      }

      GameObject& managerObject = scene.CreateObject("CoinEffectsManager");
      manager = &managerObject.AddComponent<CoinEffectsManager>();
      manager->targetUIElement = counter;
      manager->particlesParent = &parent;
    });
  }

  static AudioSource* AddSource(Scene& scene, GameObject& parent, const AudioClip* clip) {
    auto& source = scene.CreateObject("Sound", &parent).AddComponent<AudioSource>();
    source.clip = clip;
    return &source;
  }

  // Runs frames of `frame` seconds until the scene clock reaches `seconds`.
  void StepTo(double seconds, float frame = 1.0f / 60.0f) {
    while (engine->GetTime().TimeSinceSceneLoad() < seconds - 1e-6) engine.Step(1, frame);
  }
  void Fall(glm::vec3 at = glm::vec3(0.0f)) { CoinEffectsManager::INSTANCE->CarFellTriggered(at); }

  int Played(const std::string& clip) {
    const auto& played = engine->Audio().Played();
    return static_cast<int>(
        std::count_if(played.begin(), played.end(), [&](const PlayedSound& s) { return s.clip == clip; }));
  }
  int BusyEffects() const {
    return static_cast<int>(
        std::count_if(systems.begin(), systems.end(), [](ParticleSystem* p) { return p->IsAlive(); }));
  }

  TestEngine engine;
  std::vector<const AudioClip*> clips;
  Camera* camera = nullptr;
  RectTransform* counter = nullptr;
  std::vector<ParticleSystem*> systems;
  std::vector<ParticleControl*> controls;
  CoinEffectsManager* manager = nullptr;
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(CoinEffectsManager, PublishesItselfAndReadsTheStoredLevelAtStart) {
  CoinScene s(3);
  s.engine.Step();
  EXPECT_EQ(CoinEffectsManager::INSTANCE.Get(), s.manager);
  EXPECT_EQ(s.manager->mainCamera.Get(), s.camera);
  EXPECT_EQ(s.manager->currentLvl, 3);
}

TEST(CoinEffectsManager, PlaysOnlyWhileTheLevelStoredAtStartIsFourOrLower) {
  struct Case {
    const char* name;
    std::optional<int> stored;
    bool levelUpDuringRun;
    bool effects;
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, false, true},
      {"level 4", 4, false, true},
      {"level 4, then a level-up", 4, true, true},
      {"level 5", 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoinScene s(c.stored);
    s.StepTo(0.5);
    if (c.levelUpDuringRun) s.engine->Prefs().SetInt("GeneralLevel", 5);

    s.StepTo(1.0);
    s.Fall();
    s.StepTo(2.0);
    s.Fall();

    EXPECT_EQ(s.Played("release"), c.effects ? 2 : 0);
    EXPECT_EQ(s.BusyEffects(), c.effects ? 2 : 0);
  }
}

TEST(CoinEffectsManager, AcceptsAFallOnlyMoreThanHalfASecondAfterTheLastAcceptedOne) {
  struct Fall {
    double at;  // scene seconds
    bool effect;
  };
  struct Case {
    const char* name;
    float frame;  // frame length; quarter seconds keep the scene clock exact
    std::vector<Fall> falls;
  };
  const Case cases[] = {
      {"within the first half second", 1.0f / 60.0f, {{0.4, false}}},
      {"exactly half a second in", 0.25f, {{0.5, false}, {0.75, true}}},
      {"2.0, 2.3 and 2.6 s", 1.0f / 60.0f, {{2.0, true}, {2.3, false}, {2.6, true}}},
      {"exactly half a second after an accepted one", 0.25f, {{1.0, true}, {1.5, false}, {1.75, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoinScene s(0);
    int expected = 0;
    for (const Fall& fall : c.falls) {
      SCOPED_TRACE(fall.at);
      s.StepTo(fall.at, c.frame);
      s.Fall();
      expected += fall.effect ? 1 : 0;
      EXPECT_EQ(s.Played("release"), expected);
    }
  }
}

TEST(CoinEffectsManager, TakesTheFirstFreeEffectAtTheScreenPointOfTheFall) {
  CoinScene s(0);
  const glm::vec3 first{1.0f, 2.0f, 0.0f};
  const glm::vec3 second{-3.0f, 0.5f, 4.0f};

  s.StepTo(1.0);
  s.Fall(first);
  s.StepTo(2.0);
  s.Fall(second);

  ASSERT_EQ(s.BusyEffects(), 2);
  EXPECT_TRUE(s.systems[0]->IsAlive());
  EXPECT_TRUE(s.systems[1]->IsAlive());
  for (auto [index, world] : {std::pair{0, first}, std::pair{1, second}}) {
    const glm::vec3 expected = s.camera->WorldToScreenPoint(world);
    const glm::vec3 at = s.systems[static_cast<size_t>(index)]->GetTransform().Position();
    EXPECT_FLOAT_EQ(at.x, expected.x);
    EXPECT_FLOAT_EQ(at.y, expected.y);
    EXPECT_EQ(at.z, 0.0f);  // the depth is dropped
  }
}

TEST(CoinEffectsManager, GivesNoEffectWhenEveryEffectIsBusyAndStillCountsTheFall) {
  // One effect, free again once its coin dies 2.5 s after the start of its run.
  CoinScene s(0, EffectSetup{.effects = 1, .coinLifetime = 2.5f, .pTime = 0.5f});

  s.StepTo(1.0);
  s.Fall();  // plays
  s.StepTo(3.3);
  ASSERT_EQ(s.BusyEffects(), 1);
  s.Fall();  // accepted, but every effect is busy
  EXPECT_EQ(s.Played("release"), 1);
  EXPECT_FLOAT_EQ(s.manager->lastTimeParticle, 3.3f);

  s.StepTo(3.7);
  ASSERT_EQ(s.BusyEffects(), 0);
  s.Fall();  // the effect is free, but the busy fall restarted the half second
  EXPECT_EQ(s.Played("release"), 1);

  s.StepTo(3.9);
  s.Fall();
  EXPECT_EQ(s.Played("release"), 2);
}

// One run started directly, with `coins` coins from the middle of the screen.
struct Flight {
  explicit Flight(EffectSetup setup, int coins = 1) : s(0, setup) {
    s.controls[0]->PlayControlledParticles(start, *s.counter, coins);
  }
  ParticleSystem& system() { return *s.systems[0]; }
  ParticleControl& control() { return *s.controls[0]; }

  const glm::vec2 start{270.0f, 480.0f};
  CoinScene s;
};

TEST(CoinEffectsManager, FliesTheCoinToTheCounterAfterASecondAndSoundsOncePerRun) {
  Flight f(EffectSetup{.effects = 1, .coinLifetime = 5.0f, .pTime = 0.5f}, 3);
  const double began = f.s.engine->GetTime().TimeSinceSceneLoad();
  EXPECT_EQ(f.s.Played("release"), 1);
  ASSERT_EQ(f.system().ParticleCount(), 3);

  // The release second: the coins wait where they were released.
  f.s.StepTo(began + 0.98);
  for (const Particle& coin : f.system().GetParticles()) ExpectNear(coin.position, f.start, 1e-3f);

  // Half a second of steering lands them on the counter's pixels.
  f.s.StepTo(began + 1.0 + 0.5 + 0.05);
  for (const Particle& coin : f.system().GetParticles()) {
    ExpectNear(coin.position, kCounterPixels, 1e-3f);
    EXPECT_EQ(coin.color, glm::vec4(0.0f));
  }
  EXPECT_EQ(f.s.Played("coin"), 1);

  // Steering ends after about a second; the run ends two frames later.
  f.s.StepTo(began + 2.2);
  EXPECT_FALSE(f.system().IsPlaying());
  EXPECT_EQ(f.control().timer, 0.0f);
  EXPECT_EQ(f.s.Played("coin"), 1);

  // A later run sounds again.
  f.s.StepTo(began + 6.0);
  ASSERT_FALSE(f.system().IsAlive());
  f.control().PlayControlledParticles(f.start, *f.s.counter, 1);
  f.s.StepTo(began + 8.0);
  EXPECT_EQ(f.s.Played("release"), 2);
  EXPECT_EQ(f.s.Played("coin"), 2);
}

TEST(CoinEffectsManager, SizesTheCoinsInCanvasUnitsSoTheyMatchTheCounterOnEveryScreen) {
  CoinScene s(0, EffectSetup{.effects = 1});
  ParticleControl& control = *s.controls[0];
  s.systems[0]->startSize = 9.0f;
  control.coinCanvasSize = 70.0f;
  control.PlayControlledParticles(glm::vec2(100.0f), *s.counter, 1);
  EXPECT_FLOAT_EQ(s.systems[0]->startSize.max, 35.0f);  // two canvas units a pixel on this screen

  control.coinCanvasSize = 0.0f;  // unset: the system's own pixel size stays
  s.systems[0]->startSize = 9.0f;
  control.PlayControlledParticles(glm::vec2(100.0f), *s.counter, 1);
  EXPECT_FLOAT_EQ(s.systems[0]->startSize.max, 9.0f);
}

TEST(CoinEffectsManager, FollowsTheCounterWhenItMovesDuringTheFlight) {
  Flight f(EffectSetup{.effects = 1, .coinLifetime = 5.0f, .pTime = 0.5f});
  const double began = f.s.engine->GetTime().TimeSinceSceneLoad();

  f.s.StepTo(began + 1.2);
  f.s.counter->anchoredPosition = {-300.0f, -500.0f};  // canvas units
  f.s.StepTo(began + 1.9);

  ASSERT_EQ(f.system().ParticleCount(), 1);
  const glm::vec2 moved{(1080.0f - 300.0f) * 0.5f, (1920.0f - 500.0f) * 0.5f};
  ExpectNear(f.system().GetParticles()[0].position, moved, 1e-3f);
}

TEST(CoinEffectsManager, LeavesTheCoinShortWhenTheFlightTakesLongerThanTheSteering) {
  Flight f(EffectSetup{.effects = 1, .coinLifetime = 5.0f, .pTime = 2.0f});
  const double began = f.s.engine->GetTime().TimeSinceSceneLoad();

  f.s.StepTo(began + 3.0);

  EXPECT_FALSE(f.system().IsPlaying());
  ASSERT_EQ(f.system().ParticleCount(), 1);  // it lives on until its lifetime ends
  const Particle& coin = f.system().GetParticles()[0];
  // About one second of a two-second flight: roughly halfway, and visible.
  const glm::vec2 halfway = (f.start + kCounterPixels) * 0.5f;
  ExpectNear(coin.position, halfway, glm::length(kCounterPixels - f.start) * 0.03f);
  EXPECT_GT(coin.color.a, 0.0f);
  EXPECT_EQ(f.s.Played("coin"), 0);

  f.s.StepTo(began + 5.1);
  EXPECT_FALSE(f.system().IsAlive());
}

TEST(CoinEffectsManager, LandsTheCoinOnTheCounterInEitherSimulationSpace) {
  for (ParticleSimulationSpace space : {ParticleSimulationSpace::World, ParticleSimulationSpace::Local}) {
    SCOPED_TRACE(space == ParticleSimulationSpace::World ? "world" : "local");
    CoinScene s(0, EffectSetup{.effects = 1, .coinLifetime = 5.0f, .pTime = 0.5f, .space = space});

    s.StepTo(1.0);
    s.Fall({2.0f, -1.0f, 0.0f});
    s.StepTo(2.8);

    ParticleSystem& system = *s.systems[0];
    ASSERT_EQ(system.ParticleCount(), 1);
    ExpectNear(glm::vec2(system.ToWorld(system.GetParticles()[0])), kCounterPixels, 1e-3f);
    EXPECT_EQ(system.GetParticles()[0].color, glm::vec4(0.0f));
  }
}

TEST(CoinEffectsManager, StillPlaysSilentlyWithSoundsOff) {
  CoinScene s(0);
  s.engine->Audio().SetPaused(true);

  s.StepTo(1.0);
  s.Fall();
  s.StepTo(3.0);

  ASSERT_EQ(s.systems[0]->ParticleCount(), 1);
  ExpectNear(s.systems[0]->GetParticles()[0].position, kCounterPixels, 1e-3f);
  const auto& played = s.engine->Audio().Played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].clip, "release");
  EXPECT_EQ(played[1].clip, "coin");
  EXPECT_FALSE(played[0].audible);
  EXPECT_FALSE(played[1].audible);
}

}  // namespace
}  // namespace bd
