#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace bd {

class Random;

/// A value drawn uniformly from [min, max] for each new particle; a single number converts
/// to a constant range, which draws nothing from the random generator.
struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;

  FloatRange() = default;
  FloatRange(float value) : min(value), max(value) {}  // NOLINT: a constant reads as a number
  FloatRange(float min, float max) : min(min), max(max) {}

  /// `min` when constant, else a draw from `random`.
  float Draw(Random& random) const;
};

/// One live particle. Position and velocity are in the system's simulation space.
struct Particle {
  glm::vec3 position{0.0f};
  /// Units (pixels in screen space) per second.
  glm::vec3 velocity{0.0f};
  /// Seconds left; the particle dies when it reaches 0.
  float remainingLifetime = 0.0f;
  /// Seconds the particle was born with.
  float startLifetime = 0.0f;
  /// Diameter in units (pixels in screen space).
  float size = 1.0f;
  /// RGBA, each 0..1.
  glm::vec4 color{1.0f};
};

/// Emits `count` particles `time` seconds into each emission cycle.
struct ParticleBurst {
  float time = 0.0f;
  int count = 0;
};

/// Where live particles are kept: in the world (they stay put when the system moves) or in
/// the system's own space (they move with it).
enum class ParticleSimulationSpace { World, Local };

/// The directions new particles leave in: within a cone about the system's forward (+Z),
/// or in every direction.
enum class ParticleShape { Cone, Sphere };

/// How `Stop` treats the particles alive at that moment.
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

/// A CPU particle system. While playing it runs emission cycles of `duration` seconds
/// (once, or over and over with `loop`): the bursts fire at their times and `rateOverTime`
/// emits steadily. Every frame (LateUpdate, scaled time) particles age, fall with gravity
/// and move by their velocity; a particle dies when its lifetime runs out. A one-shot
/// system stops playing by itself once its cycle is over and its last particle has died.
/// Random draws come from the engine's shared generator.
///
/// Screen-space systems hold their particles in screen pixels (origin bottom-left); the
/// renderer draws them over the world instead of placing them in it.
class ParticleSystem : public Component {
 public:
  /// Seconds of one emission cycle, > 0.
  float duration = 1.0f;
  /// Starts a new cycle when one ends, until `Stop`.
  bool loop = false;
  /// Starts playing when the object first becomes active.
  bool playOnAwake = false;
  /// Seconds a new particle lives, > 0.
  FloatRange startLifetime = 1.0f;
  /// Units per second a new particle leaves with.
  FloatRange startSpeed = 5.0f;
  /// Diameter of a new particle.
  FloatRange startSize = 1.0f;
  /// Colour of a new particle, RGBA 0..1.
  glm::vec4 startColor{1.0f};
  /// Multiple of 9.81 units/s^2 pulling particles along world -Y (0: no gravity).
  float gravityModifier = 0.0f;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  ParticleShape shape = ParticleShape::Cone;
  /// Half angle of the cone in degrees, 0..90.
  float coneAngle = 25.0f;
  /// New particles start this far from the system's origin (on the cone's base disc, or the
  /// sphere's surface).
  float shapeRadius = 0.0f;
  /// Particles per second emitted while a cycle runs.
  float rateOverTime = 0.0f;
  /// Fired once per cycle each.
  std::vector<ParticleBurst> bursts;
  /// No more particles than this live at once; further emissions are dropped.
  int maxParticles = 1000;
  /// Positions are screen pixels and the system is drawn over the world.
  bool screenSpace = false;

  /// Sets burst `index`, adding empty bursts up to it when needed (index >= 0).
  void SetBurst(int index, ParticleBurst burst);

  /// Starts a cycle at time 0 (the bursts due at 0 fire at once). Does nothing while playing.
  void Play();
  /// Stops emitting; the live particles go on until they die, unless cleared.
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  /// True from `Play` until `Stop`, or until a one-shot cycle is over with no particle left.
  bool IsPlaying() const { return playing; }
  /// Playing, or any particle still alive.
  bool IsAlive() const { return playing || !particles.empty(); }
  /// Removes every live particle (playing goes on).
  void Clear() { particles.clear(); }
  /// Emits `count` particles now, playing or not.
  void Emit(int count);

  /// Advances by `seconds` of scaled time: emission, then aging and motion. LateUpdate
  /// calls it with the frame's duration; tests may call it directly.
  void Simulate(float seconds);

  /// The live particles, oldest first.
  const std::vector<Particle>& GetParticles() const { return particles; }
  int ParticleCount() const { return static_cast<int>(particles.size()); }
  /// Replaces the live particles (steering by game code). Particles with no lifetime left
  /// are dropped; at most `maxParticles` are kept.
  void SetParticles(std::vector<Particle> replacement);
  /// A particle's position in the world (the screen for screen-space systems).
  glm::vec3 ToWorld(const Particle& particle) const;

  /// Seconds into the current emission cycle.
  float CycleTime() const { return cycleTime; }

  void Awake() override;
  void LateUpdate() override;

 private:
  void EmitOne(Random& random);
  void RunEmission(float from, float to);

  std::vector<Particle> particles;
  float cycleTime = 0.0f;
  float rateCarry = 0.0f;  // fractional particles owed by rateOverTime
  bool playing = false;
  bool emitting = false;
};

}  // namespace bd
