/*
 * Plays one explosion, made of a fire system, a smoke system and a flash mesh, through its whole
 * life. Only the fire is started by hand; the effect has to notice it, start the systems in
 * `extra`, run the flash and destroy its object once all of them are dead. Steps add up, so each
 * check depends on the time spent before it.
 */
#include "actions/ExplosionEffect.h"

#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

using test::TestEngine;

TEST(ExplosionEffect, FlashesWithItsSystemsAndRemovesItselfOnceAllHaveDiedDown) {
  TestEngine engine;
  ExplosionEffect* effect = nullptr;
  ParticleSystem* fire = nullptr;
  ParticleSystem* smoke = nullptr;
  MeshRenderer* flash = nullptr;
  engine.Build([&](Scene& scene) {
    GameObject& object = scene.CreateObject("Explosion");
    fire = &object.AddComponent<ParticleSystem>();
    fire->bursts = {ParticleBurst{0.0f, 10}};
    fire->startLifetime = 0.5f;
    fire->duration = 0.5f;
    GameObject& smokeObject = scene.CreateObject("Smoke", &object);
    smoke = &smokeObject.AddComponent<ParticleSystem>();
    smoke->bursts = {ParticleBurst{0.0f, 4}};
    smoke->startLifetime = 1.5f;
    smoke->duration = 0.5f;
    GameObject& flashObject = scene.CreateObject("Flash", &object);
    flash = &flashObject.AddComponent<MeshRenderer>();
    flash->SetColor(glm::vec4(1.0f, 0.9f, 0.6f, 0.8f));
    effect = &object.AddComponent<ExplosionEffect>();
    effect->flash = flash;
    effect->flashDiameter = 10.0f;
    effect->flashSeconds = 0.4f;
    effect->extra = {smoke};
  });
  // The effect destroys its own object, after which the raw pointers dangle, so the last check may
  // use only this handle.
  Ref<GameObject> handle(&effect->GetGameObject());
  engine.Step(10);
  EXPECT_FALSE(flash->visible);  // waits to be set off
  EXPECT_FALSE(smoke->IsPlaying());

  fire->Play();
  engine.Step(6);
  EXPECT_TRUE(effect->HasStarted());
  EXPECT_TRUE(smoke->IsAlive());
  EXPECT_TRUE(flash->visible);
  const float early = flash->GetTransform().localScale.x;
  const float earlyAlpha = flash->GetMaterial().color.a;
  engine.Step(6);
  EXPECT_GT(flash->GetTransform().localScale.x, early);  // swells...
  EXPECT_LT(flash->GetMaterial().color.a, earlyAlpha);   // ...and fades
  // 0.1 s + 0.1 s + 0.4 s = 0.6 s since the start: past the 0.4 s flash and the fire's 0.5 s, but
  // short of the smoke's 1.5 s.
  engine.StepSeconds(0.4f);
  EXPECT_FALSE(flash->visible);
  ASSERT_TRUE(handle);  // the smoke lives on

  engine.StepSeconds(1.5f);
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace bd
