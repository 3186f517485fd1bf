#pragma once

#include <cstdint>
#include <unordered_map>

namespace bd {

class Engine;

/// Watches how the cars ride, for the run's report: once a second of game time it looks at
/// every car on the belts and keeps the worst it saw. A heap shows as cars above the rails'
/// top, cars drawn inside the top bar's screen area or cars standing on end for long.
class BeltWatch {
 public:
  /// Height of the rails' top above the belt surface, world units.
  static constexpr float kRailsTop = 1.0f;
  /// A car's centre this far above the rails' top rides on other cars.
  static constexpr float kAboveRails = 0.6f;
  /// A car tilted this much (degrees between its up axis and the world's) stands on end.
  static constexpr float kOnEndDegrees = 60.0f;

  /// Looks at the active scene when a second has passed since the last look.
  void Observe(Engine& engine);

  /// The most cars seen at one look: on all belts, above the rails' top, in the top bar.
  int MostCars() const { return mostCars; }
  int MostAboveRails() const { return mostAboveRails; }
  int MostInTopBar() const { return mostInTopBar; }
  /// The highest car centre seen, above the belt surface.
  float HighestCar() const { return highest; }
  /// The longest one car was seen standing on end, seconds.
  double LongestOnEnd() const { return longestOnEnd; }

 private:
  double nextLook = 0.0;
  int mostCars = 0;
  int mostAboveRails = 0;
  int mostInTopBar = 0;
  float highest = 0.0f;
  double longestOnEnd = 0.0;
  std::unordered_map<uint64_t, double> onEndSince;  // car object id, second it was first seen on end
};

}  // namespace bd
