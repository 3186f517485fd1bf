/*
 * Steps particles once per frame: LateUpdate hands the frame time to Simulate, which ages and
 * moves the living ones first and emits afterwards, so a new particle stays at its start point
 * until the next step. Bursts and the steady rate both go through Emit, which stops at
 * maxParticles. Positions and velocities are kept in world or local space as simulationSpace says,
 * and ToWorld gives the world position for either.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/base/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace bd {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 1e-3f;
constexpr int kMaxCyclesPerStep = 1000;  // a tiny looping duration cannot stall a frame
constexpr float kRateSlack = 1e-3f;

// A zero or negative duration becomes a millisecond, so Simulate always advances when it wraps; a
// non-finite one counts as 1 second.
float CycleLength(float duration) {
  return std::isfinite(duration) ? std::max(duration, kMinDuration) : 1.0f;
}

// A unit direction about +Z: within the cone's half angle, or anywhere on the sphere.
glm::vec3 DrawDirection(Random& random, ParticleShape shape, float coneAngle) {
  if (shape == ParticleShape::Sphere) {
    // A uniform height with a uniform angle spreads directions evenly over the sphere, without
    // crowding at the poles.
    const float z = random.Range(-1.0f, 1.0f);
    const float phi = random.Range(0.0f, glm::two_pi<float>());
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {ring * std::cos(phi), ring * std::sin(phi), z};
  }
  const float halfAngle = glm::radians(std::clamp(std::isfinite(coneAngle) ? coneAngle : 0.0f, 0.0f, 90.0f));
  if (halfAngle <= 0.0f) return {0.0f, 0.0f, 1.0f};
  // Uniform over the spherical cap: cos(theta) uniform in [cos(half), 1].
  const float cosTheta = random.Range(std::cos(halfAngle), 1.0f);
  // The max keeps a rounding error from putting a negative number under the root.
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = random.Range(0.0f, glm::two_pi<float>());
  return {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
}

// The start point in the system's own space: on the cone's base disc (XY plane) or the
// sphere's surface along the direction.
glm::vec3 DrawOffset(Random& random, ParticleShape shape, float radius, const glm::vec3& direction) {
  if (!(radius > 0.0f)) return glm::vec3(0.0f);
  if (shape == ParticleShape::Sphere) return direction * radius;
  // The square root spreads points evenly over the disc's area: a draw of 0.25 lands at half the
  // radius, which encloses a quarter of the disc.
  const float r = radius * std::sqrt(random.Value());
  const float phi = random.Range(0.0f, glm::two_pi<float>());
  return {r * std::cos(phi), r * std::sin(phi), 0.0f};
}

}  // namespace

// Equal ends return at once and take no number from the random sequence.
float FloatRange::Draw(Random& random) const { return min == max ? min : random.Range(min, max); }

void ParticleSystem::SetBurst(int index, ParticleBurst burst) {
  assert(index >= 0 && "ParticleSystem: burst index must not be negative");
  if (index < 0) return;
  // Slots skipped on the way are filled with default bursts: index 2 on an empty list makes three.
  if (static_cast<size_t>(index) >= bursts.size()) bursts.resize(static_cast<size_t>(index) + 1);
  bursts[static_cast<size_t>(index)] = burst;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::LateUpdate() { Simulate(GetEngine().GetTime().DeltaTime()); }

void ParticleSystem::Play() {
  // A one-shot system still counts as playing while its last particles live, so Play does nothing
  // until they are gone or Stop is called.
  if (playing) return;
  playing = emitting = true;
  cycleTime = 0.0f;
  rateCarry = 0.0f;
  // RunEmission leaves out the start of its interval, so bursts at time zero have to be fired here
  // and at each wrap.
  for (const ParticleBurst& burst : bursts)
    if (burst.time <= 0.0f) Emit(burst.count);
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
  // Particles left alive keep ageing and moving, since Simulate does that whether or not the
  // system is playing.
  playing = emitting = false;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles.clear();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  Random& random = GetEngine().GetRandom();
  for (int i = 0; i < count && ParticleCount() < maxParticles; ++i) EmitOne(random);
}

void ParticleSystem::EmitOne(Random& random) {
  const glm::vec3 direction = DrawDirection(random, shape, coneAngle);
  // The direction comes first because a sphere places its start point along it.
  const glm::vec3 offset = DrawOffset(random, shape, shapeRadius, direction);
  Particle particle;
  particle.startLifetime = std::max(startLifetime.Draw(random), 0.0f);
  particle.remainingLifetime = particle.startLifetime;
  const float speed = startSpeed.Draw(random);
  particle.size = startSize.Draw(random);
  particle.color = startColor;
  // World particles take the object's pose at birth and stop following it; local ones stay
  // relative to it.
  if (simulationSpace == ParticleSimulationSpace::World) {
    const Transform& transform = GetTransform();
    const glm::quat rotation = transform.Rotation();
    particle.position = transform.Position() + rotation * offset;
    particle.velocity = rotation * direction * speed;
  } else {
    particle.position = offset;
    particle.velocity = direction * speed;
  }
  // A particle without lifetime is not stored, though it has used its turn in Emit and its random
  // draws.
  if (particle.remainingLifetime > 0.0f) particles.push_back(particle);
}

void ParticleSystem::RunEmission(float from, float to) {
  // Bursts fire when the cycle passes their time: from < time <= to.
  for (const ParticleBurst& burst : bursts)
    if (burst.time > from && burst.time <= to) Emit(burst.count);
  if (rateOverTime > 0.0f && std::isfinite(rateOverTime)) {
    rateCarry += rateOverTime * (to - from);
    // A particle owed to within rounding of the summed frame times is due now.
    const float whole = std::floor(rateCarry + kRateSlack);
    // The fraction waits for later steps: at 10 per second, steps of 0.05 s emit one particle
    // every second step. With the slack, a carry of 0.9995 emits one and leaves -0.0005, so the
    // total stays right.
    rateCarry -= whole;
    // Capped before the cast so a huge rate cannot overflow the int; the surplus is dropped, not
    // carried over.
    Emit(static_cast<int>(std::min(whole, static_cast<float>(maxParticles))));
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;

  // Age and move what is alive.
  glm::vec3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
  // Local velocities need world down turned into the object's frame; for a unit rotation the
  // conjugate is the inverse.
  if (simulationSpace == ParticleSimulationSpace::Local)
    gravity = glm::conjugate(GetTransform().Rotation()) * gravity;
  for (Particle& particle : particles) {
    particle.remainingLifetime -= seconds;
    // Velocity changes before position, so a particle at rest with modifier 1 moves down 0.0981 in
    // its first 0.1 s.
    particle.velocity += gravity * seconds;
    particle.position += particle.velocity * seconds;
  }
  std::erase_if(particles, [](const Particle& p) { return !(p.remainingLifetime > 0.0f); });

  // Then emit for this stretch of the cycle, wrapping into new cycles when looping.
  if (emitting) {
    const float length = CycleLength(duration);
    float from = cycleTime;
    float to = cycleTime + seconds;
    for (int cycles = 0; cycles < kMaxCyclesPerStep; ++cycles) {
      // With length 1, a step of 0.3 from 0.9 runs 0.9 to 1.0, then wraps and runs 0 to 0.2. The
      // end is included, so a burst timed at the full length still fires.
      RunEmission(from, std::min(to, length));
      if (to < length) {
        cycleTime = to;
        break;
      }
      if (!loop) {
        emitting = false;
        cycleTime = length;
        break;
      }
      to -= length;
      from = 0.0f;
      // Also the value left if the cycle limit ends the loop; the remaining time is then dropped.
      cycleTime = 0.0f;
      for (const ParticleBurst& burst : bursts)
        if (burst.time <= 0.0f) Emit(burst.count);
    }
  }

  // Emission may have ended steps earlier; playing lasts until the final particle dies.
  if (playing && !emitting && particles.empty()) playing = false;
}

void ParticleSystem::SetParticles(std::vector<Particle> replacement) {
  std::erase_if(replacement, [](const Particle& p) { return !(p.remainingLifetime > 0.0f); });
  // Keeps the first ones when there are too many, and treats a negative limit as zero.
  if (replacement.size() > static_cast<size_t>(std::max(maxParticles, 0)))
    replacement.resize(static_cast<size_t>(std::max(maxParticles, 0)));
  particles = std::move(replacement);
}

glm::vec3 ParticleSystem::ToWorld(const Particle& particle) const {
  if (simulationSpace == ParticleSimulationSpace::World) return particle.position;
  return GetTransform().TransformPoint(particle.position);
}

}  // namespace bd
