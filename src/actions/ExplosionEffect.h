#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"

namespace bd {

/// The look of an explosion, beside the particle system that is played to set it off: when
/// that system starts playing, the `extra` systems play with it and the `flash` sphere swells
/// from nothing to `flashDiameter` while it fades out over `flashSeconds`. Once every system
/// has died down and the flash is over, the effect destroys its own object.
class ExplosionEffect : public Component {
 public:
  /// A sphere shown only while it flashes; may be empty.
  Ref<MeshRenderer> flash;
  /// World units the flash grows to.
  float flashDiameter = 10.0f;
  /// Seconds the flash lasts, > 0.
  float flashSeconds = 0.35f;
  /// Systems played together with the one on this object (smoke, sparks).
  std::vector<Ref<ParticleSystem>> extra;

  void Awake() override;
  void Update() override;

  /// True once the effect has been set off.
  bool HasStarted() const { return started; }

 private:
  void Begin();

  Ref<ParticleSystem> main;
  glm::vec4 flashColor{1.0f};
  float flashAge = 0.0f;
  bool started = false;
};

}  // namespace bd
