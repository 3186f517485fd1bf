/*
 * Builds small scenes around the manager and checks the two flags it derives from the publisher
 * kit's sample answers. A scripted kit is handed to the engine through its services, and the
 * manager queries it while the scene is being built, so results are read straight after the build
 * with no frame stepped. Raw pointers to the kit, manager and reader are only for inspection and
 * must not outlive the engine of their test.
 */
#include "actions/ABTestManager.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/publisher/ScriptedPublisherKit.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

// Reads the published flags from its own Awake, built after the manager.
class FlagReader : public Component {
 public:
  void Awake() override {
    if (ABTestManager::INSTANCE)
      flagsAtWake = {ABTestManager::INSTANCE->isControle(), ABTestManager::INSTANCE->isMusic()};
  }
  // Stays empty when no instance was published at wake-up, which a plain pair could not tell apart
  // from both flags being false.
  std::optional<std::pair<bool, bool>> flagsAtWake;
};

TEST(ABTestManager, SetsTheFlagsFromTheSamplesAtWakeUp) {
  struct Case {
    const char* what;
    bool kitPresent;
    std::set<std::string, std::less<>> samples;
    bool controle, music;
  };
  // Controle wins over music: in both samples gives true, false. An absent kit answers yes to
  // every name, so it ends the same way as that row.
  const Case cases[] = {
      {"kit absent", false, {}, true, false},
      {"in no sample", true, {}, false, false},
      {"in music only", true, {"music"}, false, true},
      {"in controle only", true, {"controle"}, true, false},
      {"in both", true, {"controle", "music"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineServices services;
    ScriptedPublisherKit* kit = nullptr;
    if (c.kitPresent) {
      auto owned = std::make_unique<ScriptedPublisherKit>();
      owned->SetSamples(c.samples);
      // Keep the pointer before the move below, which leaves `owned` null.
      kit = owned.get();
      services.publisherKit = std::move(owned);
    }
    TestEngine engine(std::move(services));
    ABTestManager* manager = nullptr;
    FlagReader* reader = nullptr;

    engine.Build([&](Scene& scene) {
      manager = &scene.CreateObject("ABTestManager").AddComponent<ABTestManager>();
      reader = &scene.CreateObject("Reader").AddComponent<FlagReader>();
    });

    EXPECT_EQ(ABTestManager::INSTANCE.Get(), manager);
    EXPECT_EQ(manager->bControle, c.controle);
    EXPECT_EQ(manager->bMusic, c.music);
    EXPECT_FALSE(manager->isEnableAll);
    EXPECT_EQ(manager->isControle(), c.controle);
    EXPECT_EQ(manager->isMusic(), c.music);
    // Must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(reader->flagsAtWake.has_value());  // ready before any other component starts
    EXPECT_EQ(*reader->flagsAtWake, std::make_pair(c.controle, c.music));
    // Both samples are asked once, "music" even when "controle" already answered yes.
    if (kit != nullptr) {
      EXPECT_EQ(kit->Record().sampleQueries, (std::vector<std::string>{"controle", "music"}));
    }
  }
}

TEST(ABTestManager, AnswersEverySampleWithoutAKit) {
  TestEngine engine;
  auto& manager = engine.scene().CreateObject("ABTestManager").AddComponent<ABTestManager>();

  EXPECT_TRUE(manager.isABTestByName("music"));
  EXPECT_TRUE(manager.isABTestByName("anything"));
}

TEST(ABTestManager, ClearsIsEnableAllBeforeSettingMusic) {
  ScriptedPublisherKit* kit = nullptr;
  EngineServices services;
  auto owned = std::make_unique<ScriptedPublisherKit>();
  kit = owned.get();
  services.publisherKit = std::move(owned);
  TestEngine engine(std::move(services));
  ABTestManager* manager = nullptr;

  engine.Build([&](Scene& scene) {
    manager = &scene.CreateObject("ABTestManager").AddComponent<ABTestManager>();
    // Set inside the build, before the manager wakes. The kit has no samples, so a true bMusic
    // could only come from this preset.
    manager->isEnableAll = true;  // as a scene might set it
  });

  EXPECT_FALSE(manager->isEnableAll);
  EXPECT_FALSE(manager->bMusic);
  // The preset does not cut the queries short: both samples are still asked.
  EXPECT_EQ(kit->Record().sampleQueries.size(), 2u);
}

}  // namespace
}  // namespace bd
