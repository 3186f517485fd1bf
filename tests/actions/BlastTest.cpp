#include "actions/Blast.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BlastTestParts.h"
#include "actions/BlastTarget.h"
#include "actions/SoundManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

constexpr float kForce = 10.0f;
constexpr float kRadius = 2.0f;

// A world with no floor and no gravity, and a sound manager with effects "e0".."e4".
struct BlastWorld {
  BlastWorld() {
    engine.Build([&](Scene& scene) { test::AddSoundManager(scene, clips); });
  }

  static Rigidbody& AddBody(GameObject& object) {
    auto& body = object.AddComponent<Rigidbody>();
    body.useGravity = false;
    return body;
  }

  int BlastSounds() {
    const auto& played = engine->Audio().Played();
    return static_cast<int>(
        std::ranges::count_if(played, [](const PlayedSound& s) { return s.clip == "e1"; }));
  }
  int MediumImpacts() {
    return static_cast<int>(std::ranges::count(engine->Haptics().Fired(), HapticImpact::Medium));
  }

  TestEngine engine;
  std::vector<const AudioClip*> clips = test::EffectClips(engine.engine());
};

// Where the marker sits relative to the body and the collider decides whether the collider
// is shoved; the body may be above, on or below the marker's object.
TEST(Blast, ShovesAColliderWhoseObjectOrAnAncestorCarriesTheMarker) {
  enum class Layout {
    MarkerAndBodyOnRootColliderOnChild,
    BodyOnRootMarkerOnColliderChild,
    MarkerAboveTheBody,
    NoMarker,
    MarkerOnASiblingOfTheCollider,
  };
  struct Case {
    const char* name;
    Layout layout;
    bool shoved;
  };
  const Case cases[] = {
      {"marker and body on the root, collider on a child", Layout::MarkerAndBodyOnRootColliderOnChild, true},
      {"body on the root, marker beside the collider on a child", Layout::BodyOnRootMarkerOnColliderChild,
       true},
      {"marker on the parent of the body's object", Layout::MarkerAboveTheBody, true},
      {"no marker anywhere", Layout::NoMarker, false},
      {"marker on a sibling of the collider's object", Layout::MarkerOnASiblingOfTheCollider, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlastWorld world;
    Rigidbody* body = nullptr;
    world.engine.Build([&](Scene& scene) {
      GameObject& top = scene.CreateObject("Top");
      GameObject& root = scene.CreateObject("Root", &top);
      GameObject& part = scene.CreateObject("Part", &root);
      GameObject& sibling = scene.CreateObject("Sibling", &root);
      sibling.GetTransform().localPosition = {0.0f, 50.0f, 0.0f};  // out of reach
      body = &BlastWorld::AddBody(root);
      part.AddComponent<BoxCollider>();
      switch (c.layout) {
        case Layout::MarkerAndBodyOnRootColliderOnChild:
          root.AddComponent<BlastTarget>();
          break;
        case Layout::BodyOnRootMarkerOnColliderChild:
          part.AddComponent<BlastTarget>();
          break;
        case Layout::MarkerAboveTheBody:
          top.AddComponent<BlastTarget>();
          break;
        case Layout::NoMarker:
          break;
        case Layout::MarkerOnASiblingOfTheCollider:
          sibling.AddComponent<BlastTarget>();
          break;
      }
    });
    world.engine.Step();

    const BlastResult result = BlastAt(world.engine.engine(), glm::vec3(0.0f), kRadius, kForce);
    world.engine.Step();

    EXPECT_EQ(result.colliders, c.shoved ? 1 : 0);
    EXPECT_EQ(result.bodies, c.shoved ? 1 : 0);
    EXPECT_EQ(world.BlastSounds(), result.colliders);
    EXPECT_EQ(world.MediumImpacts(), result.colliders);
    if (c.shoved)
      EXPECT_GT(body->Velocity().z, 0.0f);
    else
      EXPECT_EQ(body->Velocity().z, 0.0f);
  }
}

// The marker is looked up per collider, not per body: of two colliders of one body, only the
// one below the marker counts, whichever of them the overlap reports first.
TEST(Blast, LooksUpTheMarkerForEachColliderOfABody) {
  for (bool markedFirst : {true, false}) {
    SCOPED_TRACE(markedFirst ? "marked part built first" : "marked part built second");
    BlastWorld world;
    world.engine.Build([&](Scene& scene) {
      GameObject& root = scene.CreateObject("Root");
      BlastWorld::AddBody(root);
      GameObject& first = scene.CreateObject("First", &root);
      GameObject& second = scene.CreateObject("Second", &root);
      first.GetTransform().localPosition = {-0.6f, 0.0f, 0.0f};
      second.GetTransform().localPosition = {0.6f, 0.0f, 0.0f};
      first.AddComponent<BoxCollider>();
      second.AddComponent<BoxCollider>();
      (markedFirst ? first : second).AddComponent<BlastTarget>();
    });
    world.engine.Step();

    const BlastResult result = BlastAt(world.engine.engine(), glm::vec3(0.0f), kRadius, kForce);

    EXPECT_EQ(result.colliders, 1);
    EXPECT_EQ(result.bodies, 1);
    EXPECT_EQ(world.BlastSounds(), 1);
  }
}

// Colliders count one by one, bodies once each, also when a body's colliders are not side by
// side in the overlap: a trigger carried by a car is a query object of its own, and each car's
// trigger here sits by the next car, so the query meets the cars' colliders interleaved.
TEST(Blast, CountsEveryColliderAndEachBodyOnce) {
  struct Case {
    const char* name;
    int cars;
    int solidsPerCar;
    bool withTrigger;
  };
  const Case cases[] = {
      {"one car, one collider", 1, 1, false},
      {"one car, three colliders", 1, 3, false},
      {"two cars, a box each and a trigger by the other car", 2, 1, true},
      {"three cars, two boxes each and a trigger by the next car", 3, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlastWorld world;
    std::vector<glm::vec3> at;
    for (int car = 0; car < c.cars; ++car)
      at.emplace_back(0.0f, 0.0f, c.cars == 1 ? 0.0f : -1.5f + 3.0f * static_cast<float>(car) / (c.cars - 1));
    world.engine.Build([&](Scene& scene) {
      for (int car = 0; car < c.cars; ++car) {
        GameObject& root = scene.CreateObject("Car");
        root.GetTransform().localPosition = at[static_cast<size_t>(car)];
        root.AddComponent<BlastTarget>();
        BlastWorld::AddBody(root);
        for (int part = 0; part < c.solidsPerCar; ++part) {
          GameObject& box = scene.CreateObject("Box", &root);
          box.GetTransform().localPosition = {0.3f * static_cast<float>(part), 0.0f, 0.0f};
          box.AddComponent<BoxCollider>().size = glm::vec3(0.25f);
        }
        if (c.withTrigger) {
          GameObject& sensor = scene.CreateObject("Sensor", &root);
          sensor.GetTransform().localPosition =
              at[static_cast<size_t>((car + 1) % c.cars)] - at[static_cast<size_t>(car)];
          auto& trigger = sensor.AddComponent<BoxCollider>();
          trigger.isTrigger = true;
          trigger.size = glm::vec3(0.25f);
        }
      }
    });
    world.engine.Step();

    const BlastResult result = BlastAt(world.engine.engine(), glm::vec3(0.0f), kRadius, kForce);

    const int perCar = c.solidsPerCar + (c.withTrigger ? 1 : 0);
    EXPECT_EQ(result.colliders, c.cars * perCar);
    EXPECT_EQ(result.bodies, c.cars);
    EXPECT_EQ(world.BlastSounds(), c.cars * perCar);
    EXPECT_EQ(world.MediumImpacts(), c.cars * perCar);
  }
}

}  // namespace
}  // namespace bd
