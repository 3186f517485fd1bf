#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/uikit/Text.h"

namespace bd {

class VehicleTreadmill;

/// The rules around the team match controller: at start it paints every vehicle in its team's
/// material, counts each team's vehicles, and puts them all in the camera's view; each
/// physics step a vehicle that has dropped below the platform leaves play (once); once the
/// match runs, the belt deck carries every vehicle on it towards the drop, harder as time
/// goes on, so a match ends within a minute.
class MatchReferee : public Component {
 public:
  Material teamAMaterial;
  Material teamBMaterial;
  /// A vehicle whose position drops below this height (world Y) has left play.
  float fallHeight = -1.5f;
  /// Fallen vehicles are switched off below this height.
  float discardHeight = -30.0f;

  /// The belt's top surface: its stripes scroll with the belt.
  Ref<MeshRenderer> beltSurface;
  /// Top of the deck (world Y) and its half size in X and Z around `deckCenter`.
  float deckTop = 0.0f;
  glm::vec2 deckCenter{0.0f};
  glm::vec2 deckHalfSize{4.5f, 5.5f};
  /// Unit direction (world XZ) the belt carries bodies.
  glm::vec2 beltDirection{0.0f, -1.0f};
  /// The belt's pull (units per second²) when the match starts and after `beltRampSeconds`.
  float beltStartAcceleration = 0.6f;
  float beltEndAcceleration = 7.0f;
  float beltRampSeconds = 40.0f;
  /// Texture repeats the stripes scroll per unit of belt pull each second.
  float stripeScroll = 0.08f;

  /// Shows the teams' counts ("A 4 : 4 B"), refreshed every frame; optional.
  Ref<Text> scoreText;

  /// Vehicles still in play.
  int VehiclesInPlay() const { return static_cast<int>(inPlay.size()); }
  /// The belt's pull now, units per second² (0 before the match starts).
  float BeltAcceleration() const;
  /// Seconds the match has run (scaled).
  float MatchSeconds() const { return matchSeconds; }

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  bool OnDeck(const glm::vec3& position) const;

  std::vector<Ref<VehicleTreadmill>> inPlay;
  std::vector<Ref<VehicleTreadmill>> fallen;
  float matchSeconds = 0.0f;
  float stripeOffset = 0.0f;
};

}  // namespace bd
