/*
 * Exercises the dropper on its own: a nuke is created from a template looked up by name, placed at
 * the drop point's current position, parented to the dropper and counted. One dropper holds
 * `NUKE::instance`; the test scene clears it on destruction, so each test starts without one.
 */
#include "actions/NUKE.h"

#include <gtest/gtest.h>

#include "NukeTestScene.h"
#include "engine/base/Log.h"

namespace bd {
namespace {

using test::NukeTestScene;

TEST(NUKE, CreatesAHangingNukeAtTheDropPointUnturnedUnderItsOwnObject) {
  NukeTestScene game;
  GameObject* nuke = game.dropper->DoDrop();
  ASSERT_NE(nuke, nullptr);
  const Transform& transform = nuke->GetTransform();
  EXPECT_EQ(transform.Parent(), &game.dropper->GetTransform());
  EXPECT_NEAR(glm::distance(transform.Position(), test::kNukeTestDropPoint), 0.0f, 1e-5f);
  const glm::quat rotation = transform.Rotation();
  // q and -q are the same rotation, so w may be 1 or -1 for an unturned nuke.
  EXPECT_NEAR(std::abs(rotation.w), 1.0f, 1e-5f);
  EXPECT_TRUE(nuke->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_EQ(game.dropper->nukesDropped, 1);

  // The drop point is read at each drop.
  game.dropPoint->GetTransform().localPosition = {-8.0f, 9.0f, 4.0f};
  game.dropper->DropNuke();
  EXPECT_EQ(game.Nukes().size(), 2u);
  game.engine.Step();
  EXPECT_NEAR(glm::distance(game.Nukes().back()->GetTransform().Position(), glm::vec3(-8.0f, 9.0f, 4.0f)),
              0.0f, 1e-4f);
  EXPECT_EQ(game.engine->Audio().Played().size(), 0u);  // dropping by hand is silent
}

TEST(NUKE, ASecondDropperDestroysItsOwnObject) {
  NukeTestScene game;
  Ref<GameObject> second;
  game.engine.Build([&](Scene& scene) {
    GameObject& object = scene.CreateObject("SecondNUKE");
    object.AddComponent<NUKE>();
    second = &object;
  });
  // Already gone when Build returns, with no frame stepped here; the first dropper keeps the
  // instance.
  EXPECT_FALSE(second);
  EXPECT_EQ(NUKE::instance.Get(), game.dropper);
}

TEST(NUKE, AnUnknownTemplateDropsNothing) {
  NukeTestScene game;
  game.dropper->nuke = "NoSuchTemplate";
  // Has to exist before the drop to catch the error it logs.
  LogCapture log;
  EXPECT_EQ(game.dropper->DoDrop(), nullptr);
  EXPECT_TRUE(game.Nukes().empty());
  EXPECT_EQ(game.dropper->nukesDropped, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "NUKE: cannot drop"));
}

}  // namespace
}  // namespace bd
