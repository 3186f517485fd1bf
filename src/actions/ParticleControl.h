#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/uikit/RectTransform.h"

namespace bd {

class ParticleSystem;

/// One coin effect: sits beside a particle system whose world units are screen pixels (it
/// should simulate in world space, so released coins stay put when the effect moves on). A run releases the
/// coins at a screen point and, a second later, steers every live coin in a straight line to a UI element for
/// about one second.
class ParticleControl : public Component {
 public:
  /// Seconds from the start of a run to the start of steering.
  static constexpr float kReleaseDelaySeconds = 1.0f;
  /// Steering ends once half the summed frame time exceeds this (about 1 s of frames).
  static constexpr float kSteeringSpan = 0.5f;
  /// Pixels: a coin this close to the target (strictly less) has arrived.
  static constexpr float kArrivalDistance = 0.05f;

  /// Played when a run starts; may be empty.
  Ref<AudioSource> releaseCoinsSound;
  /// Played once per run, when the first coin arrives; may be empty.
  Ref<AudioSource> coinSound;
  /// The coin sound has played in this run.
  bool fountainSoundPlayed = false;
  /// Half the frame time summed over the steering frames; 0 between runs.
  float timer = 0.0f;
  /// Seconds of flight: each coin moves at the speed that covers its start-to-target distance
  /// in this time. Non-positive values land a coin at once.
  float pTime = 1.0f;
  /// Coin size in the target's canvas units; the coins are drawn that big on any screen. 0
  /// keeps the particle system's own size in pixels.
  float coinCanvasSize = 0.0f;

  /// Starts a run at screen position `pos` (pixels) that flies `particleCount` coins to
  /// `targetUI`. A run already going on for this effect is replaced by the new one.
  void PlayControlledParticles(glm::vec2 pos, RectTransform& targetUI, int particleCount);

  /// The particle system on this object that carries the coins, or null when there is none.
  ParticleSystem* EffectSystem() const;

  /// The screen position (pixels, origin bottom-left) of `rect`: the centre of its drawn
  /// rect taken through its canvas's scale; canvas units count as pixels without a canvas.
  static glm::vec2 ScreenPositionOf(const RectTransform& rect);

 private:
  // The timed sequence of one run on `system`, steering to the current position of `target`.
  Routine Run(ParticleSystem& system, Ref<RectTransform> target);

  RoutineHandle run = 0;
};

}  // namespace bd
