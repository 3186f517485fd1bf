/*
 * Drives a particle system by hand through Play, Simulate, Stop and Emit, and in one test through
 * the engine's frame loop. Play starts the cycle clock and releases what is due at time zero;
 * Simulate then moves and ages the particles and emits what falls due in the time that passed.
 * Emission and particle life are separate, so a system can have stopped emitting and still be
 * alive until its last particle ends. The fixture uses fixed values without spread, which lets
 * most expected positions be worked out by hand.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

namespace bd {
namespace {

// The tolerance holds for each axis on its own, not for the distance between the points.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A one-shot effect object at (1, 2, 3) that sends a straight burst of particles forward.
class ParticleSystemTest : public ::testing::Test {
 protected:
  // The object reference is bound from the engine's scene, so the engine has to be declared before
  // it. With a cone angle of 0 the whole burst flies along the object's forward axis, +Z while it
  // is not turned.
  ParticleSystemTest() : object(t.scene().CreateObject("Effect")) {
    object.GetTransform().localPosition = glm::vec3(1.0f, 2.0f, 3.0f);
    system = &object.AddComponent<ParticleSystem>();
    system->simulationSpace = ParticleSimulationSpace::World;
    system->coneAngle = 0.0f;
    system->startSpeed = 4.0f;
    system->startLifetime = 2.0f;
    system->startSize = 0.5f;
    system->startColor = glm::vec4(1.0f, 0.8f, 0.0f, 1.0f);
    system->duration = 1.0f;
    system->SetBurst(0, {0.0f, 3});
  }

  test::TestEngine t;
  GameObject& object;
  ParticleSystem* system = nullptr;
};

TEST_F(ParticleSystemTest, PlayReleasesTheBurstAtTheEmitter) {
  EXPECT_FALSE(system->IsAlive());
  system->Play();
  // The burst is due at time 0, so it is out as soon as Play returns, before any time is
  // simulated.
  ASSERT_EQ(system->ParticleCount(), 3);
  EXPECT_TRUE(system->IsPlaying());
  for (const Particle& p : system->GetParticles()) {
    ExpectNear(p.position, {1.0f, 2.0f, 3.0f});
    ExpectNear(p.velocity, {0.0f, 0.0f, 4.0f});
    EXPECT_EQ(p.remainingLifetime, 2.0f);
    EXPECT_EQ(p.startLifetime, 2.0f);
    EXPECT_EQ(p.size, 0.5f);
    EXPECT_EQ(p.color, glm::vec4(1.0f, 0.8f, 0.0f, 1.0f));
  }
  system->Play();  // while playing: no second burst
  EXPECT_EQ(system->ParticleCount(), 3);
}

TEST_F(ParticleSystemTest, MovesAgesAndEndsAOneShotByItself) {
  system->gravityModifier = 1.0f;
  system->Play();
  system->Simulate(0.5f);
  const Particle& p = system->GetParticles().front();
  EXPECT_NEAR(p.remainingLifetime, 1.5f, 1e-6f);
  // Speed is updated first and the new speed then moves the particle: -9.81 * 0.5 = -4.905, times
  // 0.5 s is -2.4525, which is the 9.81 * 0.25 below. Moving with the average speed would give
  // half that fall.
  EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
  ExpectNear(p.position, {1.0f, 2.0f - 9.81f * 0.25f, 3.0f + 2.0f});

  system->Simulate(0.6f);  // the cycle is over; the particles live on
  EXPECT_TRUE(system->IsPlaying());
  EXPECT_EQ(system->ParticleCount(), 3);
  system->Simulate(0.9f);  // 2 s: their life has run out
  EXPECT_EQ(system->ParticleCount(), 0);
  EXPECT_FALSE(system->IsPlaying());
  EXPECT_FALSE(system->IsAlive());

  system->Play();  // a finished system plays again
  EXPECT_EQ(system->ParticleCount(), 3);
}

TEST_F(ParticleSystemTest, StopEndsEmissionButLetsLiveParticlesFinish) {
  // Looping would bring a second burst at 1 s, so the count below shows that Stop ended the
  // emission.
  system->loop = true;
  system->Play();
  system->Stop();
  EXPECT_FALSE(system->IsPlaying());
  EXPECT_TRUE(system->IsAlive());
  system->Simulate(1.5f);  // past the next cycle's start: no new burst
  EXPECT_EQ(system->ParticleCount(), 3);
  // The particles keep flying after Stop: 4 units a second for 1.5 s is 6.
  EXPECT_NEAR(system->GetParticles().front().position.z, 3.0f + 6.0f, 1e-4f);
  // 2.1 s in total, past the lifetime of 2 s.
  system->Simulate(0.6f);
  EXPECT_FALSE(system->IsAlive());

  system->Play();
  system->Stop(ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(system->IsAlive());
}

TEST_F(ParticleSystemTest, EmitsBurstsAndRateOnTheCycleClock) {
  struct Case {
    const char* name;
    bool loop;
    float rate;
    std::vector<ParticleBurst> bursts;
    float seconds;
    int expected;
  };
  // The cycle lasts 1 s. At 10 a second, 0.5 s gives 5 particles, and a one-shot stops at 10
  // however long it runs on. The loop bursts at 0 s and 1 s, 2 + 2 = 4, and ends at 1.95 s, just
  // before its third burst.
  const Case cases[] = {
      {"a late burst waits for its time", false, 0.0f, {{0.5f, 4}}, 0.4f, 0},
      {"a late burst fires when passed", false, 0.0f, {{0.5f, 4}}, 0.6f, 4},
      {"steady rate over the cycle", false, 10.0f, {}, 0.5f, 5},
      {"a one-shot cycle emits once", false, 10.0f, {}, 1.9f, 10},
      {"a loop starts new cycles", true, 0.0f, {{0.0f, 2}}, 1.95f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing and stopping makes the Play below start a new cycle with no particles from the case
    // before.
    system->Stop(ParticleStopBehavior::StopEmittingAndClear);
    // Longer than any case runs, so no particle dies and the count equals the number emitted.
    system->startLifetime = 10.0f;
    system->loop = c.loop;
    system->rateOverTime = c.rate;
    system->bursts = c.bursts;
    system->Play();
    // Small steps add up rounding errors, and the slack of 1e-4 keeps them from causing one step
    // too many. At 0.4 s the loop runs 8 times.
    for (float done = 0.0f; done + 1e-4f < c.seconds; done += 0.05f) system->Simulate(0.05f);
    EXPECT_EQ(system->ParticleCount(), c.expected);
  }
}

TEST_F(ParticleSystemTest, KeepsParticlesInTheChosenSpace) {
  system->Play();
  system->Simulate(0.25f);
  object.GetTransform().localPosition = glm::vec3(-10.0f, 0.0f, 0.0f);
  system->Simulate(0.25f);
  ExpectNear(system->ToWorld(system->GetParticles().front()), {1.0f, 2.0f, 5.0f});  // world: left behind

  // The old particles are cleared before the space changes, so the first particle read below is a
  // new, local one.
  system->Stop(ParticleStopBehavior::StopEmittingAndClear);
  system->simulationSpace = ParticleSimulationSpace::Local;
  object.GetTransform().localPosition = glm::vec3(0.0f);
  object.GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});  // forward is world +X
  system->gravityModifier = 1.0f;
  system->Play();
  system->Simulate(0.5f);
  object.GetTransform().localPosition = glm::vec3(0.0f, 0.0f, 7.0f);
  const glm::vec3 world = system->ToWorld(system->GetParticles().front());
  SCOPED_TRACE("local particles follow the system; gravity stays down");
  // Forward flight gives 4 * 0.5 = 2 along world X, the later move of the object adds 7 along Z,
  // and gravity pulls along world Y although the object is turned.
  ExpectNear(world, {2.0f, -9.81f * 0.25f, 7.0f});
}

TEST_F(ParticleSystemTest, SpreadsWithinTheConeOrAllAround) {
  object.GetTransform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});  // forward is world +Y
  system->bursts.clear();
  system->coneAngle = 30.0f;
  // Emit releases particles without the system having been played.
  system->Emit(200);
  float widest = 0.0f;
  for (const Particle& p : system->GetParticles()) {
    EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4f);
    // The speed is 4, so y / 4 is the cosine of the angle to the cone's axis. Rounding can push it
    // just past 1, where acos would return NaN, hence the clamp.
    widest = std::max(widest, glm::degrees(std::acos(std::clamp(p.velocity.y / 4.0f, -1.0f, 1.0f))));
  }
  EXPECT_LE(widest, 30.0f + 1e-3f);
  EXPECT_GT(widest, 20.0f) << "the cone is filled, not just its axis";

  system->Clear();
  system->shape = ParticleShape::Sphere;
  system->shapeRadius = 2.0f;
  system->Emit(200);
  int below = 0;
  for (const Particle& p : system->GetParticles()) {
    // Particles start on the sphere's surface, not inside it.
    EXPECT_NEAR(glm::distance(p.position, glm::vec3(1.0f, 2.0f, 3.0f)), 2.0f, 1e-4f);
    below += p.velocity.y < 0.0f ? 1 : 0;
  }
  // About half of 200 should head down. The wide limits leave room for chance and still catch a
  // half sphere.
  EXPECT_GT(below, 50);
  EXPECT_LT(below, 150);
}

TEST_F(ParticleSystemTest, DrawsNothingFromTheSharedRandomForFixedSettings) {
  // Both generators start from one seed, so their first values match only if Play drew nothing in
  // between.
  Random reference(1);  // the test engine's seed
  system->Play();
  EXPECT_EQ(t->GetRandom().Value(), reference.Value()) << "constant settings must not shift the game's draws";

  system->startSpeed = FloatRange(1.0f, 3.0f);
  system->Emit(50);
  // Indices 0 to 2 belong to the burst at fixed speed; the 50 with a random speed follow them.
  for (int i = 3; i < 53; ++i) {
    const float speed = glm::length(system->GetParticles()[static_cast<size_t>(i)].velocity);
    EXPECT_GE(speed, 1.0f - 1e-5f);
    EXPECT_LE(speed, 3.0f + 1e-5f);
  }
}

TEST_F(ParticleSystemTest, LetsGameCodeSteerTheLiveParticles) {
  system->Play();
  // A copy is edited and handed back, since changing it has no effect on the system until
  // SetParticles.
  std::vector<Particle> particles = system->GetParticles();
  particles[0].position = glm::vec3(500.0f, 900.0f, 0.0f);
  particles[0].velocity = glm::vec3(0.0f);
  particles[1].color = glm::vec4(0.0f);
  particles[2].remainingLifetime = 0.0f;  // killed
  system->SetParticles(particles);

  // The particle with no life left is dropped as the list is set, without waiting for a step. The
  // other two keep their order.
  ASSERT_EQ(system->ParticleCount(), 2);
  system->Simulate(0.1f);
  ExpectNear(system->GetParticles()[0].position, {500.0f, 900.0f, 0.0f});
  EXPECT_EQ(system->GetParticles()[1].color, glm::vec4(0.0f));
}

TEST_F(ParticleSystemTest, AdvancesInTheFrameLoopOnScaledTime) {
  system->Play();
  t.Step(1, 0.1f);
  EXPECT_NEAR(system->GetParticles().front().position.z, 3.0f + 0.4f, 1e-4f);
  // At scale 0 the ten frames pass without game time, so the particle stays where it was.
  t->GetTime().SetTimeScale(0.0f);
  t.Step(10, 0.1f);
  EXPECT_NEAR(system->GetParticles().front().position.z, 3.0f + 0.4f, 1e-4f);
  object.SetActive(false);
  // Time runs again, which leaves the inactive object as the reason for standing still.
  t->GetTime().SetTimeScale(1.0f);
  t.Step(1, 0.1f);
  EXPECT_NEAR(system->GetParticles().front().position.z, 3.0f + 0.4f, 1e-4f)
      << "an inactive system is frozen";
}

// The system's own "alive" (live particles or emitting) must not hide the component's
// liveness from lookups: an idle effect is still found.
TEST(ParticleSystemLookup, IdleSystemIsStillFoundOnItsObjectAndInTheScene) {
  test::TestEngine t;
  GameObject& object = t.scene().CreateObject("Effect");
  auto& particles = object.AddComponent<ParticleSystem>();
  // The lookups below prove something only while the system is idle.
  ASSERT_FALSE(particles.IsAlive());
  EXPECT_EQ(object.GetComponent<ParticleSystem>(), &particles);
  EXPECT_EQ(object.GetComponents<ParticleSystem>().size(), 1u);
  EXPECT_EQ(t.scene().FindFirst<ParticleSystem>(), &particles);
}

}  // namespace
}  // namespace bd
